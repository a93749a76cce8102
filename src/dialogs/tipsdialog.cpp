/*
 * Shows tips from a resource text one at a time and keeps the start-up check box in the user
 * settings. The constructor reads the setting, loads the tips and shows the first one. The
 * destructor writes the check box back, so a changed setting is stored only when the dialog is
 * destroyed. Closing the dialog schedules that deletion.
 */
#include "dialogs/tipsdialog.h"

#include "ui_tipsdialog.h"

#include "core/producttypeinfo.h"
#include "database/database.h"

#include <QFile>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSettings>
#include <QTextCursor>

namespace {
const char *const startupKey = "showTipsOnStartup";
}

TipsDialog::TipsDialog(QWidget *parent) : QDialog(parent), ui(new Ui::TipsDialog)
{
    ui->setupUi(this);
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    // With no stored value the default is true, so tips show at start-up until the user clears the
    // box.
    ui->checkBox->setChecked(settings->value(QLatin1String(startupKey), true).toBool());
    settings->endGroup();
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Совет дня"));
    ui->textEdit->setReadOnly(true);
    ui->imgLabel->setPixmap(QPixmap(QStringLiteral(":/icons/tips_logo.png")));
    ui->textEdit->moveCursor(QTextCursor::Start);
    loadTips();
    showNextTip();
}

TipsDialog::~TipsDialog()
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    settings->setValue(QLatin1String(startupKey), ui->checkBox->isChecked());
    settings->endGroup();
    delete ui;
}

QStringList TipsDialog::splitTips(const QString &text)
{
    // Empty parts are kept, so text that starts with "**" gives an empty first tip.
    QStringList parts = text.split(QStringLiteral("**"), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // Only one leading line feed goes, the one that follows the separator line.
    for (QString &tip : parts)
        if (tip.startsWith(QLatin1Char('\n')))
            tip.remove(0, 1);
    return parts;
}

void TipsDialog::loadTips()
{
    QFile file(QStringLiteral(":/common_tips.txt"));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        tips = splitTips(QString::fromUtf8(file.readAll()));
    // An unreadable or empty resource still leaves one tip, so the modulo in showNextTip never
    // divides by zero.
    if (tips.isEmpty())
        tips << QStringLiteral("Ни одного совета не найдено =(");
    // A new start every opening; the C library's rand() is never seeded and would repeat one tip.
    index = int(QRandomGenerator::global()->bounded(quint32(tips.size())));
}

void TipsDialog::showNextTip()
{
    if (tips.isEmpty())
        return;
    // The step comes before the display, so the first tip shown is the one after the random pick:
    // with 5 tips and index 4, tip 0 shows.
    index = (index + 1) % tips.size();
    ui->textEdit->setText(tips.at(index));
}

void TipsDialog::on_pushButtonClose_clicked()
{
    deleteLater();
}

void TipsDialog::on_pushButtonNext_clicked()
{
    showNextTip();
}
