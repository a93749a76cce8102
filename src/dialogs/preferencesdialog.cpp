/*
 * Edits program settings kept in two QSettings stores. The proxy, date display and combo order
 * live in Database::dataSettings; spell checking and the data folder live in
 * Database::userSettings. The constructor loads the options and then reads the stored data path
 * into dataPath, falling back to the default folder. Saving writes both stores, syncs them and
 * checks their status. Only on success are the proxy applied and updateOptions emitted.
 */
#include "dialogs/preferencesdialog.h"
#include "ui_preferencesdialog.h"

#include "core/producttypeinfo.h"
#include "core/spellchecker.h"
#include "database/database.h"
#include "dialogs/proxysettings.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>

PreferencesDialog::PreferencesDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::PreferencesDialog)
    , passwordKey(proxyPasswordKey())
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Настройки программы"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // The group boxes follow their check boxes from now on. loadOptions also sets them directly,
    // because setChecked emits toggled only when the state actually changes.
    connect(form->checkBoxUseProxy, &QCheckBox::toggled, form->groupBoxProxy, &QWidget::setEnabled);
    connect(form->checkBoxSpellChecking, &QCheckBox::toggled, form->groupBoxAddWord, &QWidget::setEnabled);
    loadOptions();

    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    const QString stored = settings->value(QStringLiteral("dataPath"), QString()).toString();
    settings->endGroup();
    form->lineEditDataPath->setText(stored);
    // The field shows what is stored, even when that is empty, while dataPath always names a real
    // folder, the default one when nothing is stored.
    dataPath = stored.isEmpty() ? defaultDataPath() : stored;
    form->tabWidget->setCurrentIndex(0);
}

PreferencesDialog::~PreferencesDialog()
{
    delete form;
}

void PreferencesDialog::loadOptions()
{
    QSettings *data = Database::dataSettings();
    form->checkBoxUseProxy->setChecked(data->value(QStringLiteral("Proxy/enabled"), false).toBool());
    form->lineEditHost->setText(data->value(QStringLiteral("Proxy/hostName")).toString());
    const QVariant port = data->value(QStringLiteral("Proxy/port"), 0);
    form->spinBoxPort->setValue(port.toInt());
    // The port read here is remembered so that saveOptions can pass it through loaded.toWrite with
    // the spin box value.
    loaded.remember(form->spinBoxPort, port);
    form->lineEditUser->setText(data->value(QStringLiteral("Proxy/user")).toString());
    form->lineEditPass->setText(revealPassword(data->value(QStringLiteral("Proxy/password")).toString(), passwordKey));
    form->checkBoxHideZeroInDate->setChecked(data->value(QStringLiteral("HideZeroInDate"), false).toBool());
    const bool alphabetical = data->value(QStringLiteral("orderComboAlphabetically"), false).toBool();
    form->radioButtonSortAlphabetically->setChecked(alphabetical);
    // Both buttons are set explicitly, so exactly one of them is checked whatever the form's
    // defaults are.
    form->radioButtonSortByCount->setChecked(!alphabetical);
    form->checkBoxSpellChecking->setChecked(
        Database::userSettings()->value(QStringLiteral("SpellChecker/enabled"), true).toBool());

    form->groupBoxProxy->setEnabled(form->checkBoxUseProxy->isChecked());
    form->groupBoxAddWord->setEnabled(form->checkBoxSpellChecking->isChecked());
    // Runs after the enabling above and overrides it: without a spell checker, both the check box
    // and the word list stay disabled.
    if (!SpellChecker::instance()) {
        form->groupBoxAddWord->setEnabled(false);
        form->checkBoxSpellChecking->setEnabled(false);
        form->labelSpellCheckerState->setText(QStringLiteral(
            "Не удалось найти словари для проверки орфографии, обновите или переустановите программу."));
        form->labelSpellCheckerState->setStyleSheet(QStringLiteral("color: red;"));
    }
}

bool PreferencesDialog::saveOptions()
{
    QSettings *data = Database::dataSettings();
    data->setValue(QStringLiteral("Proxy/enabled"), form->checkBoxUseProxy->isChecked());
    data->setValue(QStringLiteral("Proxy/hostName"), form->lineEditHost->text());
    data->setValue(QStringLiteral("Proxy/port"), loaded.toWrite(form->spinBoxPort, form->spinBoxPort->value()));
    data->setValue(QStringLiteral("Proxy/user"), form->lineEditUser->text());
    // Stored as hex mixed with passwordKey, the same key loadOptions reveals it with.
    data->setValue(QStringLiteral("Proxy/password"), obscurePassword(form->lineEditPass->text(), passwordKey));
    data->setValue(QStringLiteral("HideZeroInDate"), form->checkBoxHideZeroInDate->isChecked());
    data->setValue(QStringLiteral("orderComboAlphabetically"), form->radioButtonSortAlphabetically->isChecked());
    QSettings *user = Database::userSettings();
    user->setValue(QStringLiteral("SpellChecker/enabled"), form->checkBoxSpellChecking->isChecked());
    // sync comes before the status checks, since write failures are only reported once the files
    // are actually written.
    data->sync();
    user->sync();
    return data->status() == QSettings::NoError && user->status() == QSettings::NoError;
}

void PreferencesDialog::on_pushButtonSave_clicked()
{
    if (!saveOptions()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось сохранить настройки в файлы\n%1\n%2")
                                  .arg(Database::dataSettings()->fileName(), Database::userSettings()->fileName()));
        return;
    }
    // applyProxySettings reads dataSettings, so it can only run after the save has succeeded.
    applyProxySettings();
    emit updateOptions();
    hide();
    deleteLater();
}

void PreferencesDialog::on_pushButtonCancel_clicked()
{
    deleteLater();
    hide();
}

// An empty line would end the word list when it is read at the next start.
void PreferencesDialog::on_pushButtonAddWord_clicked()
{
    const QString word = form->lineEditUserWord->text().trimmed();
    // The field is emptied even when the word is skipped.
    form->lineEditUserWord->clear();
    if (word.isEmpty() || !SpellChecker::instance())
        return;
    SpellChecker::instance()->addToUserWordlist(word);
}

void PreferencesDialog::on_pushButtonBrowse_clicked()
{
    const QString typed = form->lineEditDataPath->text().trimmed();
    // The dialog starts in the typed folder, or in the default one when the field is empty.
    QFileDialog dialog(nullptr, QStringLiteral("Каталог данных"), typed.isEmpty() ? defaultDataPath() : typed);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The field changes only when the user accepted and at least one folder was selected.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        form->lineEditDataPath->setText(dialog.selectedFiles().first());
}
