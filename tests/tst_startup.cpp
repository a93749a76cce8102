// Runs the real program in child processes on a display of the test's own.
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "virtualdisplay.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <signal.h>

// Each test launches ZV_PROGRAM_PATH as a child process. root holds the data, settings and log
// folders that all tests share, the display is started once, and first is the long-running copy
// that cleanup kills.
class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void firstStartWritesTheLogAndTheDatabase();
    void secondInstanceIsRefusedAndLeavesTheLog_data();
    void secondInstanceIsRefusedAndLeavesTheLog();
    void startWorksAfterTheFirstInstanceWasKilled();
    void lockFileNoLiveProcessHoldsIsTakenOver_data();
    void lockFileNoLiveProcessHoldsIsTakenOver();
    void lockFileThatCannotBeMadeLetsTheDatabaseSpeak();
    void logIsUtf8UnderTheCLocale();
    void partialCopiesOfAKilledMoveGoAtStart();

private:
    QProcessEnvironment environment(const QString &tempFolder = QString()) const;
    void writeLog(const QByteArray &content) const;
    QByteArray readLog() const;
    bool waitForLogLine(const QByteArray &part, int timeoutMs = 20000) const;
    void startProgram(QProcess &process, const QString &tempFolder = QString());
    void startProgram(QProcess &process, const QProcessEnvironment &env);

    QTemporaryDir root;
    VirtualDisplay display;
    QProcess first;
};

void TestStartup::initTestCase()
{
    // Without these tools the whole test case is skipped.
    if (!VirtualDisplay::toolsAvailable())
        QSKIP("Xvfb and xdotool are needed to answer the program's own message boxes");
    QVERIFY(display.start());
    QDir().mkpath(root.path() + "/data/dict");
    for (const char *file : {"ru_RU.aff", "ru_RU.dic"})
        QFile::copy(QString("/usr/share/hunspell/") + file, root.path() + "/data/dict/" + file);
}

void TestStartup::cleanup()
{
    if (first.state() != QProcess::NotRunning) {
        // Kills any copy a test left running, so that copy cannot hold the lock or keep writing to
        // the next test's log.
        first.kill();
        first.waitForFinished(5000);
    }
    // Deletes the log so that waitForLogLine cannot match lines from an earlier run.
    QFile::remove(root.path() + "/cfg/VuDadavaza/debug.txt");
}

QProcessEnvironment TestStartup::environment(const QString &tempFolder) const
{
    QProcessEnvironment env = TestEnvironment::childEnvironment(root.path(), root.path() + "/data");
    TestEnvironment::keepServersLocal(root.path() + "/data");
    // An empty name keeps whatever TMPDIR childEnvironment set; any other name gives the child its
    // own temp folder under root.
    if (!tempFolder.isEmpty()) {
        QDir().mkpath(root.path() + "/" + tempFolder);
        env.insert("TMPDIR", root.path() + "/" + tempFolder);
    }
    // The xcb platform on the private display makes message boxes real windows that xdotool can
    // press.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display.display());
    return env;
}

QByteArray TestStartup::readLog() const
{
    QFile log(root.path() + "/cfg/VuDadavaza/debug.txt");
    // A missing log reads as empty, so a waiter keeps polling instead of failing.
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

bool TestStartup::waitForLogLine(const QByteArray &part, int timeoutMs) const
{
    QElapsedTimer clock;
    clock.start();
    // Rereads the whole log every 100 ms until the text appears or timeoutMs passes (20 s by
    // default); qWait keeps processing events while it waits.
    while (clock.elapsed() < timeoutMs) {
        if (readLog().contains(part))
            return true;
        QTest::qWait(100);
    }
    return false;
}

void TestStartup::writeLog(const QByteArray &content) const
{
    QDir().mkpath(root.path() + "/cfg/VuDadavaza");
    QFile log(root.path() + "/cfg/VuDadavaza/debug.txt");
    // WriteOnly truncates any existing log before the content is written.
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(content);
}

void TestStartup::startProgram(QProcess &process, const QString &tempFolder)
{
    startProgram(process, environment(tempFolder));
}

void TestStartup::startProgram(QProcess &process, const QProcessEnvironment &env)
{
    process.setProcessEnvironment(env);
    process.setProgram(ZV_PROGRAM_PATH);
    process.start();
    // Fails the calling test when the program has not started within 5 s.
    QVERIFY(process.waitForStarted(5000));
}

void TestStartup::firstStartWritesTheLogAndTheDatabase()
{
    writeLog("a line of the previous run\n");
    startProgram(first);
    // "SpellChecker::init()" is the last expected record, so waiting for it means all the others
    // have been written; stderr is shown on failure.
    QVERIFY2(waitForLogLine("SpellChecker::init()"), first.readAllStandardError().constData());

    const QList<QByteArray> lines = readLog().split('\n');
    const QByteArray versionLine = "\"Zvedoc 0.8.0 build 1216 " + QSysInfo::buildCpuArchitecture().toLatin1()
                                   + " running on " + QSysInfo::currentCpuArchitecture().toLatin1() + "\"";
    QCOMPARE(lines.value(0), versionLine);
    QString printersLine;
    // Built with QDebug the way the program logs it, then trimmed of the spaces QDebug adds.
    QDebug(&printersLine) << "AvailablePrinters:" << QPrinterInfo::availablePrinterNames();

    // The window shows its records first; the printer line and the dictionary come behind it.
    int previous = 0;
    for (const QByteArray &expected : {QByteArray("Tables inited"), QByteArray("Database checked"),
                                       QByteArray("Views updated"), QByteArray("Main window shown with"),
                                       printersLine.trimmed().toUtf8(), QByteArray("SpellChecker::init():  true")}) {
        int found = -1;
        for (int i = previous + 1; i < lines.size() && found < 0; ++i)
            if (lines[i].contains(expected))
                found = i;
        QVERIFY2(found > previous, expected.constData());
        previous = found;
    }
    QVERIFY(QFile::exists(root.path() + "/data/Zvedoc.db"));
    // Saves a picture of the display to root for inspection.
    QVERIFY(display.screenshot(root.path() + "/first-start.png"));
}

void TestStartup::secondInstanceIsRefusedAndLeavesTheLog_data()
{
    QTest::addColumn<QString>("secondTempFolder");
    QTest::newRow("same temp folder") << QString();
    QTest::newRow("other temp folder") << QString("tmp-second");
}

void TestStartup::secondInstanceIsRefusedAndLeavesTheLog()
{
    QFETCH(QString, secondTempFolder);
    startProgram(first);
    QVERIFY2(waitForLogLine("SpellChecker::init()"), first.readAllStandardError().constData());
    // A snapshot taken once the first copy is fully up.
    const QByteArray logBefore = readLog();

    QProcess second;
    startProgram(second, secondTempFolder);
    // The second copy shows a message box, and Return dismisses it.
    QVERIFY(display.pressKeyInWindowOf(second.processId(), "Return"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    // Exit code 1 marks the refused start.
    QCOMPARE(second.exitCode(), 1);
    // The first copy goes on logging; the second neither empties the log nor writes to it.
    const QByteArray logAfter = readLog();
    QVERIFY(logAfter.startsWith(logBefore));
    // Only one version line exists, so the refused copy wrote none.
    QCOMPARE(logAfter.count("running on"), 1);
    QCOMPARE(first.state(), QProcess::Running);
}

void TestStartup::startWorksAfterTheFirstInstanceWasKilled()
{
    startProgram(first);
    QVERIFY2(waitForLogLine("SpellChecker::init()"), first.readAllStandardError().constData());
    ::kill(pid_t(first.processId()), SIGKILL);
    QVERIFY(first.waitForFinished(5000));

    // Deletes the log so "Views updated" cannot match the killed run's line.
    QFile::remove(root.path() + "/cfg/VuDadavaza/debug.txt");
    QProcess next;
    startProgram(next);
    const bool started = waitForLogLine("Views updated");
    // Killed before the check because next is local and cleanup only handles first.
    next.kill();
    next.waitForFinished(5000);
    QVERIFY2(started, (readLog() + next.readAllStandardError()).constData());
}

// Left by a killed process, by a power cut (empty), damaged, or a folder in its place: no live
// process of this computer holds it, so the start goes on.
void TestStartup::lockFileNoLiveProcessHoldsIsTakenOver_data()
{
    QProcess ended;
    // Running "true" to completion yields the pid of a process that has already ended.
    ended.start("true", QStringList());
    QVERIFY(ended.waitForFinished(5000));
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("empty") << QByteArray();
    // The explicit length of 20 keeps the zero byte and everything after it in the array.
    QTest::newRow("garbage") << QByteArray("\x01\xff не замок\n\n\x7f\x00", 20);
    QTest::newRow("ended process") << QString("%1\nZvedoc\n%2\n").arg(ended.processId()).arg(QSysInfo::machineHostName()).toUtf8();
    // A sentinel value: the test makes a directory at the lock's path instead of writing a file.
    QTest::newRow("folder") << QByteArray("folder");
}

void TestStartup::lockFileNoLiveProcessHoldsIsTakenOver()
{
    QFETCH(QByteArray, content);
    const QString lock = root.path() + "/data/Zvedoc.lock";
    if (content == "folder")
        QVERIFY(QDir().mkpath(lock + "/inside"));
    else
        QVERIFY(TestFiles::writeFile(lock, content));
    startProgram(first);
    const bool started = waitForLogLine("Views updated");
    // The program and both forms of the lock are removed before the check, so a failure does not
    // leave them for later tests.
    first.kill();
    first.waitForFinished(5000);
    QDir(lock).removeRecursively();
    QFile::remove(lock);
    QVERIFY2(started, first.readAllStandardError().constData());
}

// dataPath below a regular file: neither the lock file nor the database can be made there, and the
// database's own message says so, not "already running".
void TestStartup::lockFileThatCannotBeMadeLetsTheDatabaseSpeak()
{
    const QString blocker = root.path() + "/blocker";
    QVERIFY(TestFiles::writeFile(blocker, "a file where the data folder should be"));
    QProcessEnvironment env = environment();
    TestEnvironment::childEnvironment(root.path(), blocker + "/data");
    QProcess program;
    startProgram(program, env);
    // Matched literally, the way the program logs it.
    const bool told = waitForLogLine("Cant opeb db");
    // Presses Return until the program exits, answering every message box it shows.
    const bool ended = display.pressKeyUntilEnded(program, "Return");
    TestEnvironment::childEnvironment(root.path(), root.path() + "/data");
    QVERIFY2(told, readLog().constData());
    QVERIFY(ended);
    // Exit code 0, unlike the 1 of a refused second copy.
    QCOMPARE(program.exitCode(), 0);
}

// Qt's own network errors come in Russian (the program loads Qt's Russian translation); the log
// keeps them readable as UTF-8 whatever the locale says.
void TestStartup::logIsUtf8UnderTheCLocale()
{
    QProcessEnvironment env = environment();
    env.insert("LC_ALL", "C");
    env.insert("LANG", "C");
    // Removed so that no inherited value chooses a language for the child.
    env.remove("LANGUAGE");
    startProgram(first, env);
    QVERIFY2(waitForLogLine("update check failed"), readLog().constData());

    const QByteArray log = readLog();
    QTextCodec::ConverterState state;
    // The converter state counts bytes that are not valid UTF-8, and the check requires none.
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(log.constData(), log.size(), &state);
    QCOMPARE(state.invalidChars, 0);
    // The rest of the line after the first "update check failed": the error text.
    const QString failure = text.section("update check failed", 1).section('\n', 0, 0);
    // Four Cyrillic letters in a row show that the Russian text survived.
    QVERIFY2(failure.contains(QRegularExpression("[А-Яа-я]{4}")), qPrintable(failure));
}

// A move killed while it copied into this folder left its copies in the making; the start that
// holds the folder removes them and nothing else.
void TestStartup::partialCopiesOfAKilledMoveGoAtStart()
{
    const QString data = root.path() + "/data";
    // The program only runs here when no earlier test has created the database.
    if (!QFileInfo::exists(data + "/Zvedoc.db")) {
        startProgram(first);
        QVERIFY2(waitForLogLine("Views updated"), first.readAllStandardError().constData());
        first.kill();
        first.waitForFinished(5000);
    }
    {
        // Closed at the end of this scope, before the program starts.
        SqlHelpers::SideConnection database(data + "/Zvedoc.db");
        // run returns the error text, which is empty on success.
        QCOMPARE(database.run("INSERT INTO SpoDocuments (fio1) VALUES ('Иванова'), ('Петров')"), QString());
    }
    // Ordered by spoId so the same rows give the same string before and after the start.
    const QString documentsSql = "SELECT group_concat(fio1, ',') FROM (SELECT fio1 FROM SpoDocuments ORDER BY spoId)";
    const QString documents = SqlHelpers::scalarInFile(data + "/Zvedoc.db", documentsSql);
    QVERIFY(documents.contains("Иванова,Петров"));
    // A real copy of the database, so its removal can be told apart from damage to the database
    // itself.
    QVERIFY(QFile::copy(data + "/Zvedoc.db", data + "/Zvedoc.db.part1"));
    QVERIFY(TestFiles::writeFile(data + "/Zvedoc.db.part2", "begun"));
    QVERIFY(TestFiles::writeFile(data + "/reports/id120.zvrpt.part1", "{\"begun"));
    QVERIFY(TestFiles::writeFile(data + "/settings.ini.part3", "[Proxy]"));
    QVERIFY(TestFiles::writeFile(data + "/notes.part1", "the user's own"));
    QVERIFY(TestFiles::writeFile(data + "/Zvedoc.db.part1.bak", "the user's own"));

    QFile::remove(root.path() + "/cfg/VuDadavaza/debug.txt");
    startProgram(first);
    const bool started = waitForLogLine("Views updated");
    first.kill();
    first.waitForFinished(5000);
    QVERIFY2(started, first.readAllStandardError().constData());
    // Lists files matching "*.part*" in both the data folder and its reports folder.
    const QStringList left = QDir(data).entryList({"*.part*"}, QDir::Files)
                             + QDir(data + "/reports").entryList({"*.part*"}, QDir::Files);
    // The two expected survivors are removed before the comparison, so a failure does not leave
    // them behind.
    QFile::remove(data + "/notes.part1");
    QFile::remove(data + "/Zvedoc.db.part1.bak");
    QCOMPARE(left, QStringList({"notes.part1", "Zvedoc.db.part1.bak"}));
    // The database's content is unchanged by the start that removed its partial copies.
    QCOMPARE(SqlHelpers::scalarInFile(data + "/Zvedoc.db", documentsSql), documents);
}

ZV_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
