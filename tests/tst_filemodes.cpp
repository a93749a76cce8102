// Who may read what the program writes: its folders and files are its user's alone, a folder
// that exists keeps its permissions, and a file the program replaces keeps the replaced mode.
#include "core/logging.h"
#include "core/privatefiles.h"
#include "core/spellchecker.h"
#include "database/database.h"
#include "database/database_files.h"
#include "registry/xlsxdocument.h"
#include "ZvReport/reportpage.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Checks the permission bits on what the program creates, copies and replaces. The helpers at the
// top read a mode through stat, masked to 07777 and -1 when stat fails, set one through chmod, and
// write a report template, a printed sheet or a one-cell workbook to a given path. Each test gets
// a fresh data folder from init, and cleanup releases the spell checker and the database
// afterwards. main calls keepNewFilesPrivate before any test runs.
int modeOf(const QString &path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Modes are compared as octal text, so a failing check prints "640" rather than its decimal value
// 416.
QString octal(int mode)
{
    return QString::number(mode, 8);
}

bool setMode(const QString &path, int mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0;
}

bool writeTemplate(const QString &path)
{
    ReportPage page;
    return page.save(path);
}

// The callback sends every sheet to the same path; success needs both no printer failure and the
// file existing afterwards.
bool printSheet(const QString &path)
{
    ReportPage page;
    page.setSheetOutputFile([path](int) { return path; });
    page.print(true, -1, false, -1);
    return !page.printerFailed() && QFileInfo::exists(path);
}

// Because && short-circuits, saveAs runs only when writing the cell succeeded.
bool writeWorkbook(const QString &path)
{
    QXlsx::Document book;
    return book.writeString(1, 1, QStringLiteral("Иванов")) && book.saveAs(path);
}

}

class TestFileModes : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void programFoldersAndFilesAreTheUsersAlone();
    void existingFolderAndDatabaseKeepTheirModes();
    void copiesAreTheUsersAlone();
    void replacedFilesKeepTheirModes_data();
    void replacedFilesKeepTheirModes();

private:
    QString dataPath;
};

void TestFileModes::init()
{
    dataPath = TestEnvironment::instance()->useFreshDataFolder();
}

void TestFileModes::cleanup()
{
    SpellChecker::release();
    Database::release();
}

void TestFileModes::programFoldersAndFilesAreTheUsersAlone()
{
    // The dictionaries go into the data folder while the settings' dict folder is removed, so the
    // settings dict folder checked below is one created during this run.
    QDir().mkpath(dataPath + "/dict");
    for (const char *file : {"ru_RU.aff", "ru_RU.dic"})
        QVERIFY(QFile::copy(QString("/usr/share/hunspell/") + file, dataPath + "/dict/" + file));
    QDir(Database::settingsPath() + "/dict").removeRecursively();
    setDebugLogPath(Database::settingsPath() + "/debug.txt");
    // Removing any older log means the debug.txt checked below was created in this run.
    QFile::remove(debugLogPath());

    QVERIFY(Database::init());
    QVERIFY(SpellChecker::init());
    QVERIFY(truncateDebugLog());
    Database::release();

    const QString settings = Database::settingsPath();
    for (const QString &folder : {dataPath, settings + "/dict"})
        QVERIFY2(modeOf(folder) == 0700, qPrintable(folder + " " + octal(modeOf(folder))));
    for (const QString &file : {dataPath + "/Zvedoc.db", dataPath + "/settings.ini", settings + "/settings.ini",
                                settings + "/debug.txt", settings + "/dict/user.dic"})
        QVERIFY2(modeOf(file) == 0600, qPrintable(file + " " + octal(modeOf(file))));
}

// An administrator may share the data with a group: the program takes nothing away.
void TestFileModes::existingFolderAndDatabaseKeepTheirModes()
{
    const QString shared = TestEnvironment::instance()->root() + "/shared";
    QVERIFY(QDir().mkpath(shared));
    QVERIFY(setMode(shared, 0770));
    TestEnvironment::instance()->setDataPath(shared);
    // createDb reports success with an empty string.
    QVERIFY(Database::createDb(Database::databaseFilePath()).isEmpty());
    // Both modes are loosened by hand before init, so the checks below show that init leaves 0770
    // and 0660 as they were.
    QVERIFY(setMode(Database::databaseFilePath(), 0660));

    QVERIFY(Database::init());
    Database::release();
    QCOMPARE(octal(modeOf(shared)), octal(0770));
    QCOMPARE(octal(modeOf(Database::databaseFilePath())), octal(0660));
}

// The copies of a database that others could read are still the user's alone.
void TestFileModes::copiesAreTheUsersAlone()
{
    QVERIFY(Database::init());
    // The database is made readable by others, so a backup that copied its mode would fail the
    // 0600 check.
    QVERIFY(setMode(Database::databaseFilePath(), 0644));
    const QString backup = TestEnvironment::instance()->root() + "/backup-new.db";
    QVERIFY(Database::backup(backup));
    QCOMPARE(octal(modeOf(backup)), octal(0600));
    Database::release();

    const QString safetyCopy = uniqueBackupPath(dataPath);
    QVERIFY(copyWhole(Database::databaseFilePath(), safetyCopy));
    QCOMPARE(octal(modeOf(safetyCopy)), octal(0600));

    for (const QString &file : {dataPath + "/new.zvrpt", dataPath + "/new.xlsx", dataPath + "/new.pdf"}) {
        // The suffix picks the writer: .xlsx gives a workbook, .pdf a printed sheet, anything else
        // a template.
        QVERIFY(file.endsWith(".xlsx") ? writeWorkbook(file)
                : file.endsWith(".pdf") ? printSheet(file)
                                        : writeTemplate(file));
        QCOMPARE(octal(modeOf(file)), octal(0600));
    }
}

void TestFileModes::replacedFilesKeepTheirModes_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("template") << "template";
    QTest::newRow("export") << "export";
    QTest::newRow("print to a file") << "print";
}

void TestFileModes::replacedFilesKeepTheirModes()
{
    QFETCH(QString, kind);
    QVERIFY(Database::init());
    const QString root = TestEnvironment::instance()->root();
    QString replaced = root + "/replaced-" + kind;
    // For restore the target is the database itself, and a backup written to replaced-restore
    // serves as the source.
    if (kind == "restore") {
        QVERIFY(Database::backup(replaced));
        // The source gets 0644, unlike the 0640 put on the target, so the check at the end shows
        // the restored database keeps the target's mode, not the source's.
        QVERIFY(setMode(replaced, 0644));
        replaced = Database::databaseFilePath();
    } else {
        QVERIFY(TestFiles::writeFile(replaced, "old contents"));
    }
    // For every kind, the target holds 0640 before being replaced; afterwards its contents must
    // differ from "old contents" and its mode must still read 640.
    QVERIFY(setMode(replaced, 0640));

    bool done = false;
    if (kind == "backup")
        done = Database::backup(replaced);
    else if (kind == "restore")
        done = Database::restore(root + "/replaced-restore");
    else if (kind == "template")
        done = writeTemplate(replaced);
    else if (kind == "print")
        done = printSheet(replaced);
    else
        done = writeWorkbook(replaced);
    QVERIFY(done);
    QVERIFY(TestFiles::readFile(replaced) != "old contents");
    QCOMPARE(octal(modeOf(replaced)), octal(0640));
}

int main(int argc, char **argv)
{
    // Called before the test object runs, so it is in effect for every test.
    keepNewFilesPrivate();
    return runTestObject<TestFileModes>(argc, argv);
}

#include "tst_filemodes.moc"
