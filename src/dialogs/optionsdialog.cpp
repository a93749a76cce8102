#include "optionsdialog.h"
#include "ui_optionsdialog.h"

#include "bossguidedialog.h"
#include "core/widgethelpers.h"
#include "database/database.h"

#include <QDateTime>
#include <QLineEdit>
#include <QMessageBox>
#include <QPair>
#include <QSqlDatabase>

OptionsDialog::OptionsDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::OptionsDialog)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Настройки"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), form->lineEditBoss_2, 0);
    loadOptions();
    restoreWindowGeometry(this);
}

OptionsDialog::~OptionsDialog()
{
    saveWindowGeometry(this);
    delete form;
}

void OptionsDialog::loadOptions()
{
    form->lineEditOrgName_1->setText(Database::variable(QStringLiteral("OrgName_1")));
    form->lineEditCity->setText(Database::variable(QStringLiteral("City")));
    form->lineEditDate->setText(Database::variable(QStringLiteral("Date")));
    form->lineEditBoss_1->setText(Database::variable(QStringLiteral("Boss_1")));
    form->lineEditBoss_2->setCurrentText(Database::variable(QStringLiteral("Boss_2")));
    form->lineEditRegionCode->setText(Database::variable(QStringLiteral("RegionCode")));
}

// All six values or none: a half-written set of requisites would print a mixed blank.
bool OptionsDialog::saveOptions()
{
    const QList<QPair<QString, QString>> values{
        {QStringLiteral("OrgName_1"), form->lineEditOrgName_1->text()},
        {QStringLiteral("City"), form->lineEditCity->text()},
        {QStringLiteral("Date"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))},
        {QStringLiteral("Boss_1"), form->lineEditBoss_1->text()},
        {QStringLiteral("Boss_2"), form->lineEditBoss_2->lineEdit()->text()},
        {QStringLiteral("RegionCode"), form->lineEditRegionCode->text()},
    };
    QSqlDatabase db = QSqlDatabase::database();
    const bool ownTransaction = db.transaction();
    bool written = true;
    for (const auto &value : values) {
        written = Database::setVariable(value.first, value.second);
        if (!written)
            break;
    }
    if (!ownTransaction)
        return written;
    if (written)
        return db.commit();
    db.rollback();
    return false;
}

void OptionsDialog::on_pushButtonSave_clicked()
{
    if (!saveOptions()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось сохранить настройки. Подробности записаны в журнал."));
        return;
    }
    emit updateOptions();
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
    const QString chosen = form->lineEditBoss_2->currentText();
    form->lineEditBoss_2->clear();
    fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), form->lineEditBoss_2, 0);
    form->lineEditBoss_2->setCurrentText(chosen);
}

void OptionsDialog::on_pushButtonBossGuide_clicked()
{
    auto *guide = new BossGuideDialog(this);
    connect(guide, &BossGuideDialog::bossesUpdated, guide, [this]() { refillBosses(); }, Qt::DirectConnection);
    connect(guide, &BossGuideDialog::bossSelected, this,
            [this](const QString &bossFio) { form->lineEditBoss_2->setCurrentText(bossFio); });
    guide->show();
}
