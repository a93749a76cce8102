/*
 * Builds the About dialog from its form. It fills the current year into a label, loads the release
 * notes from a resource, and sets the banner, the title line and the description. Links in the
 * labels go through openWebLink. The dialog deletes itself when closed. Its geometry is restored
 * at the end of the constructor, after the object name is set, and saved in the destructor.
 */
#include "dialogs/aboutdialog.h"

#include "ui_aboutdialog.h"

#include "core/producttypeinfo.h"
#include "core/widgethelpers.h"
#include "modules/network/weblink.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPixmap>
#include <QSysInfo>
#include <QTextCursor>

AboutDialog::AboutDialog(QWidget *parent) : QDialog(parent), ui(new Ui::AboutDialog)
{
    ui->setupUi(this);
    // The label's form text carries a placeholder, which arg() fills with the current four-digit
    // year.
    ui->progNameLabel_3->setText(
        ui->progNameLabel_3->text().arg(QDate::currentDate().toString(QStringLiteral("yyyy"))));
    QFont detailsFont = QApplication::font();
    detailsFont.setPixelSize(10);
    ui->progNameLabel_3->setFont(detailsFont);

    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("О программе"));

    QFile notes(QStringLiteral(":/whatsnew.txt"));
    if (notes.open(QIODevice::ReadOnly)) {
        QString text = QString::fromUtf8(notes.readAll());
        // A leading byte-order mark survives fromUtf8 as U+FEFF. It is removed so it does not show
        // up as a stray character.
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        ui->plainTextEdit->insertPlainText(text);
    }
    ui->plainTextEdit->setReadOnly(true);
    // Inserting the text leaves the cursor at its end; moving it back makes the notes open at the
    // top.
    ui->plainTextEdit->moveCursor(QTextCursor::Start);

    ui->imgLabel->setPixmap(QPixmap(QStringLiteral(":/icons/banner3.png")));
    ui->progNameLabel->setText(titleLine());
    ui->progNameLabel_4->setText(ProductTypeInfo::description());
    connect(ui->pushButtonAboutQt, &QPushButton::clicked, qApp, &QApplication::aboutQt);
    // The labels' links open through the program's own opener, which tells when no browser opens.
    for (QLabel *label : {ui->progNameLabel, ui->progNameLabel_4, ui->progNameLabel_3})
        connect(label, &QLabel::linkActivated, this,
                [this](const QString &link) { openWebLink(QUrl(link, QUrl::TolerantMode), this); });
    setObjectName(QStringLiteral("AboutDialog"));
    restoreWindowGeometry(this);
}

AboutDialog::~AboutDialog()
{
    saveWindowGeometry(this);
    delete ui;
}

QString AboutDialog::titleLine()
{
    // Produces "<title and version> build <logBuild> <build CPU> running on <current CPU>:". The
    // two architectures differ when, for example, an x86_64 build runs under emulation on arm64.
    return ProductTypeInfo::titleWithVersion() + QStringLiteral(" build ") + QString::number(ProductTypeInfo::logBuild)
           + QStringLiteral(" ") + QSysInfo::buildCpuArchitecture() + QStringLiteral(" running on ")
           + QSysInfo::currentCpuArchitecture() + QStringLiteral(":");
}
