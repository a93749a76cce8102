/*
 * Edits the organisation's requisites stored as Database variables. loadOptions fills the fields
 * and records in loaded what each remembered field held. saveOptions turns each field into the
 * text to write through loaded.toWrite, stamps Date with the current time, and writes every value
 * inside EditTransaction::writeAndCommit. On success the dialog emits updateOptions and deletes
 * itself. The Boss_2 combo lists the bossFio column of Bosses and can be refilled from
 * BossGuideDialog.
 */
#include "optionsdialog.h"
#include "ui_optionsdialog.h"

#include "bossguidedialog.h"
#include "core/textinput.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "dialogs/edittransaction.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPair>

OptionsDialog::OptionsDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::OptionsDialog)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Настройки"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // The combo's list is filled before loadOptions, which then puts the stored Boss_2 text into
    // its edit field.
    fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), form->lineEditBoss_2, 0);
    loadOptions();
    keepForbiddenCharactersOut(this);
    restoreWindowGeometry(this);
}

OptionsDialog::~OptionsDialog()
{
    // The destructor runs on every way out (WA_DeleteOnClose or deleteLater), so the geometry is
    // saved whichever button closes the dialog.
    saveWindowGeometry(this);
    delete form;
}

void OptionsDialog::loadOptions()
{
    // Cleared first, so a second load does not keep values remembered by an earlier one.
    loaded.clear();
    const auto show = [this](QLineEdit *edit, const QString &key) {
        const QString value = Database::variable(key);
        edit->setText(value);
        loaded.remember(edit, value);
    };
    show(form->lineEditOrgName_1, QStringLiteral("OrgName_1"));
    show(form->lineEditCity, QStringLiteral("City"));
    // Date is shown but not remembered: saveOptions never reads this field and always writes the
    // current time.
    form->lineEditDate->setText(Database::variable(QStringLiteral("Date")));
    show(form->lineEditBoss_1, QStringLiteral("Boss_1"));
    form->lineEditBoss_2->setCurrentText(Database::variable(QStringLiteral("Boss_2")));
    // The combo's line edit is what gets remembered, because saveOptions looks the value up by
    // that same widget pointer.
    loaded.remember(form->lineEditBoss_2->lineEdit(), Database::variable(QStringLiteral("Boss_2")));
    show(form->lineEditRegionCode, QStringLiteral("RegionCode"));
}

// All six values or none: a half-written set of requisites would print a mixed blank. A value
// not changed here is written back as it is stored, however long.
bool OptionsDialog::saveOptions()
{
    const auto typed = [this](QLineEdit *edit) { return loaded.toWrite(edit, edit->text()).toString(); };
    // Pairs are written in this order, and the loop in the transaction stops at the first one that
    // fails.
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("OrgName_1"), typed(form->lineEditOrgName_1)},
        {QStringLiteral("City"), typed(form->lineEditCity)},
        {QStringLiteral("Date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("Boss_1"), typed(form->lineEditBoss_1)},
        {QStringLiteral("Boss_2"), typed(form->lineEditBoss_2->lineEdit())},
        {QStringLiteral("RegionCode"), typed(form->lineEditRegionCode)},
    };
    // Returning false from the lambda at the first failed setVariable ends the write, and
    // saveError receives the text that on_pushButtonSave_clicked shows.
    return EditTransaction::writeAndCommit(
        [&values]() {
            for (const auto &value : values) {
                if (!Database::setVariable(value.first, value.second))
                    return false;
            }
            return true;
        },
        &saveError);
}

void OptionsDialog::on_pushButtonSave_clicked()
{
    if (!saveOptions()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось сохранить настройки.\n") + saveError.trimmed());
        return;
    }
    // Emitted before the dialog is scheduled for deletion, so receivers can still reread the
    // variables while it exists.
    emit updateOptions();
    // The dialog is only deleted once control is back in the event loop, so hide() below is still
    // safe to call.
    deleteLater();
    hide();
}

void OptionsDialog::on_pushButtonCancel_clicked()
{
    deleteLater();
    hide();
}

void OptionsDialog::refillBosses()
{
    // clear() drops the current text together with the items, so the chosen name is kept and put
    // back after the refill.
    const QString chosen = form->lineEditBoss_2->currentText();
    form->lineEditBoss_2->clear();
    fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), form->lineEditBoss_2, 0);
    form->lineEditBoss_2->setCurrentText(chosen);
}

void OptionsDialog::on_pushButtonBossGuide_clicked()
{
    auto *guide = new BossGuideDialog(this);
    // A direct connection with guide as context runs the refill at once when the signal fires. The
    // connection ends when the guide is destroyed.
    connect(guide, &BossGuideDialog::bossesUpdated, guide, [this]() { refillBosses(); }, Qt::DirectConnection);
    connect(guide, &BossGuideDialog::bossSelected, this,
            [this](const QString &bossFio) { form->lineEditBoss_2->setCurrentText(bossFio); });
    guide->show();
}
