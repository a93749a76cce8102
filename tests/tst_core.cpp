// Product identity, the folders the program works in, what a saved file may replace, and the refusal of a
// second copy.
#include "core/producttypeinfo.h"
#include "core/savetarget.h"
#include "core/singleinstance.h"
#include "database/database.h"
#include "modalanswerer.h"
#include "targetkinds.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>

// The slots run in the order they are declared, and Qt Test calls cleanup after each test function
// and after each data row, so every test starts from the default system folder and data path.
class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void titles();
    void fileExistsOnlyForRegularFiles();
    void savedFileTargets_data();
    void savedFileTargets();
    void dataPathFromUserSettingWinsAndIsCreated();
    void emptyDataPathTakesTheMachineWideFolder();
    void unwritableMachineWideFolderFallsBackToTheUsersDataFolder();
    void refusalBoxText();

private:
    void useSystemFolder(const QString &path);
};

void TestCore::cleanup()
{
    // This puts back the system-scope folder and the data path that a test may have moved, such as
    // the blocker folder or an empty data path, so neither setting carries over into the next
    // test.
    useSystemFolder(TestEnvironment::instance()->root() + "/system");
    TestEnvironment::instance()->setDataPath(TestEnvironment::instance()->root() + "/data");
}

void TestCore::useSystemFolder(const QString &path)
{
    // QSettings::setPath sets, for the whole process, where system-scope INI files are looked up,
    // which is the machine-wide folder that the Database fallback tests read.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, path);
}

void TestCore::titles()
{
    const QString title = "Велакс для документов о среднем профессиональном образовании";
    QCOMPARE(ProductTypeInfo::appName(), QString("Zvedoc"));
    QCOMPARE(ProductTypeInfo::title(), title);
    QCOMPARE(ProductTypeInfo::versionString(), QString("0.8.0"));
    QCOMPARE(ProductTypeInfo::titleWithVersion(), title + " v0.8.0");
    QCOMPARE(ProductTypeInfo::titleWithBuild(), title + " v0.8.0 build 1212");
}

void TestCore::fileExistsOnlyForRegularFiles()
{
    const QString root = TestEnvironment::instance()->root();
    QFile file(root + "/a file.txt");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // fileExists holds only for an existing regular file, so the root directory and a missing path
    // must both give false.
    QVERIFY(fileExists(file.fileName()));
    QVERIFY(!fileExists(root));
    QVERIFY(!fileExists(root + "/missing.txt"));
}

void TestCore::savedFileTargets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // An empty kind creates nothing, so the target is absent and must raise no problem. In the
    // expected messages, %1 is filled with the row's path, and in the device-link row both %1 take
    // the same path.
    QTest::newRow("nothing yet") << "" << "";
    QTest::newRow("regular file") << "file" << "";
    QTest::newRow("link to a file") << "file link" << "";
    QTest::newRow("named pipe") << "fifo" << "«%1» — не обычный файл (именованный канал)";
    QTest::newRow("link to a device") << "device link"
                                      << "«%1» — ссылка на «%1.node», а это не обычный файл (символьное устройство)";
    QTest::newRow("socket") << "socket" << "«%1» — не обычный файл (сокет)";
    QTest::newRow("folder") << "folder" << "«%1» — не обычный файл (папка)";
    QTest::newRow("read-only file") << "read-only" << "«%1» — файл, защищённый от записи";
}

void TestCore::savedFileTargets()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    // The data tag serves as the file name, so each row works on its own path under targets.
    const QString path = TestEnvironment::instance()->root() + "/targets/" + QTest::currentDataTag();
    QString skipReason;
    if (kind == "file")
        QVERIFY(TestFiles::writeFile(path, "bytes"));
    else if (!kind.isEmpty() && !TargetKinds::make(kind, path, &skipReason)) {
        QVERIFY2(!skipReason.isEmpty(), qPrintable(path));
        QSKIP(qPrintable(skipReason));
    }
    const QString told = writableTargetProblem(path);
    // startsWith lets the reported message carry more text after the expected prefix.
    QVERIFY2(problem.isEmpty() ? told.isEmpty() : told.startsWith(problem.arg(path)), qPrintable(told));
    // Only the not-a-regular-file rows expect notAFileProblem to report something. The read-only
    // row expects a problem from writableTargetProblem but none from notAFileProblem.
    const bool noFile = problem.contains("не обычный файл");
    QCOMPARE(notAFileProblem(path).isEmpty(), !noFile);
}

void TestCore::dataPathFromUserSettingWinsAndIsCreated()
{
    const QString chosen = TestEnvironment::instance()->root() + "/выбранная папка/данные";
    TestEnvironment::instance()->setDataPath(chosen);
    QCOMPARE(Database::dataPath(), chosen);
    // Asking for dataPath must also create the chosen folder, including the missing parent.
    QVERIFY(QFileInfo(chosen).isDir());
    QCOMPARE(QFileInfo(Database::dataSettings()->fileName()).absoluteFilePath(), chosen + "/settings.ini");
    QCOMPARE(Database::databaseFilePath(), chosen + "/Zvedoc.db");
}

void TestCore::emptyDataPathTakesTheMachineWideFolder()
{
    TestEnvironment::instance()->setDataPath(QString());
    // With no user setting, the data path falls back to the environment's machine-wide folder.
    QCOMPARE(Database::dataPath(), TestEnvironment::instance()->systemPath());
    QCOMPARE(Database::settingsPath(), TestEnvironment::instance()->settingsPath());
}

void TestCore::unwritableMachineWideFolderFallsBackToTheUsersDataFolder()
{
    // A folder below a regular file can never be created, even by root.
    const QString blocker = TestEnvironment::instance()->root() + "/blocker";
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The system folder now sits below a regular file, so it can never be created. The data path
    // must then fall back to share/VuDadavaza under the test root, and that folder must exist.
    useSystemFolder(blocker + "/xdg");
    TestEnvironment::instance()->setDataPath(QString());
    QCOMPARE(Database::dataPath(), TestEnvironment::instance()->root() + "/share/VuDadavaza");
    QVERIFY(QFileInfo(Database::dataPath()).isDir());
}

void TestCore::refusalBoxText()
{
    ModalAnswerer answerer;
    // showAlreadyRunning must raise exactly one box, and its full text is checked below.
    answerer.expectBox(QString(), "Приложение уже запущено");
    SingleInstance::showAlreadyRunning();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text,
             QString("Приложение уже запущено на этом компьютере!\n"
                     "Одновременный запуск нескольких копий приложения запрещён."));
}

// The .moc include after this line is needed because the Q_OBJECT class is declared inside this
// .cpp file.
ZV_TEST_MAIN(TestCore)
#include "tst_core.moc"
