#include "core/logging.h"
#include "core/privatefiles.h"
#include "core/producttypeinfo.h"
#include "core/singleinstance.h"
#include "core/spellchecker.h"
#include "core/systemdictionary.h"
#include "database/database.h"
#include "database/database_damagewatch.h"
#include "database/database_wholecheck.h"
#include "dialogs/datafoldertransfer.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "print/defaulttemplates.h"
#include "print/reportlist.h"

#include <QApplication>
#include <QDebug>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QPrinterInfo>
#include <QSplashScreen>
#include <QSysInfo>
#include <QTextCodec>
#include <QTimer>
#include <QTranslator>

#include <cstdio>

namespace {

// "MS Shell Dlg 2" is a Windows alias; elsewhere the nearest sans font serves.
QFont applicationFont()
{
    QFont font;
    font.fromString(QStringLiteral("MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0"));
    if (!QFontDatabase().families().contains(QStringLiteral("MS Shell Dlg 2")))
        font.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    return font;
}

void addTimesNewRomanWhenMissing()
{
    if (QFontDatabase().families().contains(QStringLiteral("Times New Roman")))
        return;
    qDebug() << "Need to add Times New Roman font family from resources";
    for (const char *file : {":/fonts/times.ttf", ":/fonts/timesi.ttf", ":/fonts/timesbd.ttf", ":/fonts/timesbi.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    // The embedded files are Liberation Serif: let the template's family name find them.
    QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
}

QString versionLine()
{
    return ProductTypeInfo::appName() + QStringLiteral(" ") + ProductTypeInfo::versionString()
           + QStringLiteral(" build ") + QString::number(ProductTypeInfo::logBuild) + QStringLiteral(" ")
           + QSysInfo::buildCpuArchitecture() + QStringLiteral(" running on ")
           + QSysInfo::currentCpuArchitecture();
}

void showSplashMessage(QSplashScreen &splash, const QString &text)
{
    splash.showMessage(text, Qt::AlignBottom | Qt::AlignHCenter, Qt::black);
}

// The seconds show that the start is alive while the file is read whole.
QString wholeCheckLine(int secondsPassed)
{
    const QString line = QStringLiteral("Проверка базы данных на повреждения...");
    return secondsPassed < 1 ? line : line + QStringLiteral(" %1 с").arg(secondsPassed);
}

}

int main(int argc, char *argv[])
{
    keepNewFilesPrivate();
    if (!watchForDatabaseDamage())
        std::fprintf(stderr, "SQLite error log not available: damage found while running goes unnoticed\n");
    ProductTypeInfo::setCurrentType(ProductTypeInfo::Spo);
    if (ProductTypeInfo::currentType() == ProductTypeInfo::Undefined) {
        qDebug() << "UndefinedProductType! Program aborted.";
        return -1;
    }
    ReportList::init();

#ifdef Q_OS_WIN
    // Elsewhere file names must stay UTF-8; the log and word list name their codec themselves.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("CP1251"));
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("vudadavaza.ru"));
    QCoreApplication::setApplicationName(ProductTypeInfo::appName());

    QApplication app(argc, argv);
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/default.png")));

    QTranslator qtTranslator;
    qtTranslator.load(QStringLiteral("qt_ru"), QLibraryInfo::location(QLibraryInfo::TranslationsPath));
    app.installTranslator(&qtTranslator);

    QApplication::setFont(applicationFont());

    SingleInstance instance(Database::dataPath());
    if (!instance.tryLock()) {
        SingleInstance::showAlreadyRunning();
        return 1;
    }

    setDebugLogPath(Database::settingsPath() + QStringLiteral("//debug.txt"));
    truncateDebugLog();
    qInstallMessageHandler(messageHandler);
    qDebug() << versionLine();
    // Holding the data folder proves that no move of a running copy writes into it any more.
    DataFolderTransfer::removeWhatKilledTransfersLeft(instance.holdsDataFolder());

    // Over a check of the whole file after a crash, which can take a while.
    QSplashScreen splash(QPixmap(QStringLiteral(":/icons/banner2.png")));
    splash.show();
    app.processEvents();
    showSplashMessage(splash, QStringLiteral("Загрузка..."));

    setWholeCheckProgress([&splash](int secondsPassed) { showSplashMessage(splash, wholeCheckLine(secondsPassed)); });
    Database::init();
    setWholeCheckProgress(nullptr);
    showSplashMessage(splash, QStringLiteral("Загрузка..."));
    // A new data folder can print and check spelling at once; nothing the user has is replaced.
    copyMissingDefaultTemplates(installedDefaultReportsFolder(), Database::dataPath());
    copySystemDictionaryWhenMissing(systemDictionaryFolder(), Database::dataPath());

    // The window shows itself with the records as soon as it is built. What only printing, the
    // log and the editors need comes behind it, before the first event the user can send.
    MainWindow mainWindow;
    qDebug() << "AvailablePrinters:" << QPrinterInfo::availablePrinterNames();
    addTimesNewRomanWhenMissing();
    qDebug() << "SpellChecker::init(): " << SpellChecker::init();
    // The splash stays over the main window until its timer closes it, also without a window manager.
    splash.raise();

    QTimer::singleShot(3000, &splash, &QSplashScreen::close);
    QTimer::singleShot(3000, &mainWindow, &QMainWindow::show);

    const int result = app.exec();
    return result;
}
