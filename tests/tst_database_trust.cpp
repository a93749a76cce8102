// How far a start trusts the clean-close stamp, and damage met after the start-up check.
#include "database/database.h"
#include "database/database_closestamp.h"
#include "database/database_damagewatch.h"
#include "database/database_wholecheck.h"
#include "modalanswerer.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QDir>
#include <QSettings>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// Every message since the last clear; startTrustedTheStamp searches it.
QStringList capturedLog;
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedLog << text;
    // Passes each message on, so the normal output still appears.
    previousHandler(type, context, text);
}

bool startTrustedTheStamp()
{
    // A start counts as trusting the stamp when any logged line contains "no damage check".
    for (const QString &line : capturedLog)
        if (line.contains("no damage check"))
            return true;
    return false;
}

// One start and clean close; whether the start skipped the whole check.
bool startAndClose()
{
    capturedLog.clear();
    // The result of init is not checked; only the logged lines decide the answer.
    Database::init();
    const bool trusted = startTrustedTheStamp();
    // The clean close happens after the log is read; the stamp it writes is what the next start
    // looks at.
    Database::release();
    return trusted;
}

const QString stampKey = "Database/closedStamp";

}

class TestDatabaseTrust : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void historyAllowsSkip_data();
    void historyAllowsSkip();
    void everyTenthStartChecksWhole();
    void weekOldCheckIsRepeated_data();
    void weekOldCheckIsRepeated();
    void damageMetWhileRunningIsReportedAndNeverStamped();
    void damagedRestoreSourceIsNoDamageOfTheDatabase();
    void wholeCheckLeavesTheMainThreadFree_data();
    void wholeCheckLeavesTheMainThreadFree();

private:
    QString fileWithCourseworks();

    QString dataPath;
    // Made new for each test, so expected and seen boxes do not carry over from one test to the
    // next.
    std::unique_ptr<ModalAnswerer> answerer;
};

void TestDatabaseTrust::initTestCase()
{
    // Installed once, so every start in every test is captured.
    previousHandler = qInstallMessageHandler(captureMessage);
}

void TestDatabaseTrust::init()
{
    dataPath = TestEnvironment::instance()->useFreshDataFolder();
    capturedLog.clear();
    answerer.reset(new ModalAnswerer);
}

void TestDatabaseTrust::cleanup()
{
    // Clears the progress callback, which captures a test's local variables, in case the test
    // stopped before clearing it itself.
    setWholeCheckProgress(nullptr);
    Database::release();
    // Any box that no test expected fails the test.
    QVERIFY2(answerer->unexpected().isEmpty(), qPrintable(answerer->unexpected().join("\n")));
    answerer.reset();
}

// A file a few hundred kilobytes large, with pages that no structure query reads.
QString TestDatabaseTrust::fileWithCourseworks()
{
    const QString path = Database::databaseFilePath();
    // createDb returns an error text, which is empty on success; an empty return from this
    // function means failure.
    if (!Database::createDb(path).isEmpty())
        return QString();
    SqlHelpers::SideConnection raw(path);
    return SqlHelpers::fillCourseworks(raw, 1500).isEmpty() ? path : QString();
}

void TestDatabaseTrust::historyAllowsSkip_data()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // maxTrustedDays in milliseconds, for comparison with the lastCheck values below.
    const qint64 week = qint64(WholeCheckHistory::maxTrustedDays) * 24 * 3600 * 1000;
    QTest::addColumn<QDateTime>("lastCheck");
    QTest::addColumn<int>("trustedStarts");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("checked just now") << now << 0 << now << true;
    QTest::newRow("eighth trusted start") << now.addSecs(-60) << 8 << now << true;
    // With nine trusted starts already done, no further skip is allowed, while eight still allow
    // one.
    QTest::newRow("ninth trusted start done") << now.addSecs(-60) << 9 << now << false;
    QTest::newRow("a week less a second") << now.addMSecs(-week + 1000) << 0 << now << true;
    // Exactly the limit is too old; one second less is still trusted.
    QTest::newRow("a week") << now.addMSecs(-week) << 0 << now << false;
    // A last check set in the future, as happens when the clock is set back, is not trusted.
    QTest::newRow("clock set back") << now.addSecs(3600) << 0 << now << false;
    QTest::newRow("never checked") << QDateTime() << 0 << now << false;
}

void TestDatabaseTrust::historyAllowsSkip()
{
    QFETCH(QDateTime, lastCheck);
    QFETCH(int, trustedStarts);
    QFETCH(QDateTime, now);
    QFETCH(bool, allowed);
    WholeCheckHistory history;
    history.lastCheck = lastCheck;
    history.trustedStarts = trustedStarts;
    QCOMPARE(history.allowsSkipAt(now), allowed);
}

void TestDatabaseTrust::everyTenthStartChecksWhole()
{
    QList<bool> trusted;
    for (int start = 0; start < 21; ++start)
        trusted << startAndClose();
    QList<bool> expected;
    for (int start = 0; start < 21; ++start)
        expected << (start % 10 != 0);
    QCOMPARE(trusted, expected);
}

void TestDatabaseTrust::weekOldCheckIsRepeated_data()
{
    QTest::addColumn<int>("daysSinceCheck");
    QTest::addColumn<bool>("trusted");
    QTest::newRow("six days") << 6 << true;
    QTest::newRow("eight days") << 8 << false;
}

// The history stored at close is what the next start goes by.
void TestDatabaseTrust::weekOldCheckIsRepeated()
{
    QFETCH(int, daysSinceCheck);
    QFETCH(bool, trusted);
    startAndClose();
    WholeCheckHistory history;
    // Writes a history as if the last whole check was this many days ago, over the one stored by
    // the clean close above.
    history.lastCheck = QDateTime::currentDateTimeUtc().addDays(-daysSinceCheck);
    rememberCleanClose(Database::databaseFilePath(), history);
    Database::releaseSettings();
    QCOMPARE(startAndClose(), trusted);
}

// Damage that keeps size, time and header: the trusting start shows the records; the first read
// of the damaged page takes the road of a damaged start, and no stamp spares the next start.
void TestDatabaseTrust::damageMetWhileRunningIsReportedAndNeverStamped()
{
    const QString path = fileWithCourseworks();
    QVERIFY(!path.isEmpty());
    startAndClose();
    const QByteArray damaged = TestFiles::damageMiddlePage(path, true);
    QVERIFY(!damaged.isEmpty());

    capturedLog.clear();
    answerer->expectBox("Внимание!", "База данных повреждена:\n" + path + "\nОшибка: PRAGMA quick_check: ");
    Database::init();
    // The start trusted the stamp even though the file is damaged, because size, time and header
    // are unchanged.
    QVERIFY(startTrustedTheStamp());
    QSqlQuery *all = Database::query("SELECT cwId, cwName FROM CourseworkDetails");
    int rows = 0;
    // Reading every row reaches the damaged page.
    while (all->next())
        ++rows;
    delete all;
    // QTRY keeps the event loop running until the report appears.
    QTRY_COMPARE(answerer->seen().size(), 1);

    const QStringList copies = QDir(dataPath).entryList({"Zvedoc_damaged_*.bak"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QByteArray copy = TestFiles::readFile(dataPath + "/" + copies.first());
    // The start rebuilt the views, so only the header and the schema pages differ from the damage.
    QCOMPARE(copy.size(), damaged.size());
    // Compares the middle 4096-byte block; for example, a 409600-byte file has 100 blocks, so the
    // block at offset 204800 is compared.
    QCOMPARE(copy.mid(damaged.size() / 4096 / 2 * 4096, 4096), damaged.mid(damaged.size() / 4096 / 2 * 4096, 4096));
    QVERIFY2(answerer->seen().first().text.contains("\nКопия файла в том виде, в каком он был, сохранена:\n"
                                                    + dataPath + "/" + copies.first() + "\n"),
             qPrintable(answerer->seen().first().text));
    Database::release();
    QVERIFY(!Database::dataSettings()->contains(stampKey));
    // After release the live file is the same as the saved copy.
    QCOMPARE(TestFiles::readFile(path), copy);
}

void TestDatabaseTrust::damagedRestoreSourceIsNoDamageOfTheDatabase()
{
    const QString source = fileWithCourseworks();
    QVERIFY(!source.isEmpty());
    // Moving the file away takes it out of the live path, so startAndClose makes a new database
    // and stamps it.
    QVERIFY(QFile::rename(source, dataPath + "/damaged-source.db"));
    QVERIFY(!TestFiles::damageMiddlePage(dataPath + "/damaged-source.db").isEmpty());
    startAndClose();

    Database::init();
    QString error;
    QVERIFY(!Database::restore(dataPath + "/damaged-source.db", &error));
    QVERIFY2(error.contains("повреждён"), qPrintable(error));
    // Gives a report that might arrive late the chance to show up before the check.
    QTest::qWait(100);
    QVERIFY(answerer->seen().isEmpty());
    Database::release();
    // The stamp is still written: damage in a restore source does not count as damage to the
    // database.
    QVERIFY(Database::dataSettings()->contains(stampKey));
}

void TestDatabaseTrust::wholeCheckLeavesTheMainThreadFree_data()
{
    QTest::addColumn<bool>("stamped");
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file, no stamp") << false << false;
    QTest::newRow("damaged file") << false << true;
    QTest::newRow("stamped file: no whole check") << true << false;
}

// While the file is read whole, the main thread is told how long it has waited and handles the
// events already due (the splash's painting among them); the check still finds damage.
void TestDatabaseTrust::wholeCheckLeavesTheMainThreadFree()
{
    QFETCH(bool, stamped);
    QFETCH(bool, damaged);
    const QString path = fileWithCourseworks();
    QVERIFY(!path.isEmpty());
    if (stamped)
        startAndClose();
    if (damaged) {
        QVERIFY(!TestFiles::damageMiddlePage(path).isEmpty());
        answerer->expectBox("Внимание!", "База данных повреждена:\n" + path + "\nОшибка: PRAGMA quick_check: ");
    }
    QList<int> told;
    bool toldOnMainThread = true;
    // Records each report and whether every report came on the main thread.
    setWholeCheckProgress([&told, &toldOnMainThread](int secondsPassed) {
        told << secondsPassed;
        toldOnMainThread = toldOnMainThread && QThread::currentThread() == qApp->thread();
    });
    bool firedDuringCheck = false;
    // A zero-delay timer only fires when events are handled, so firing during init with no modal
    // box open shows the whole check let the main thread handle events.
    QTimer::singleShot(0, this, [&firedDuringCheck] {
        firedDuringCheck = Database::instance() && !QApplication::activeModalWidget();
    });

    capturedLog.clear();
    Database::init();
    setWholeCheckProgress(nullptr);
    QCOMPARE(startTrustedTheStamp(), stamped);
    QCOMPARE(firedDuringCheck, !stamped);
    QCOMPARE(told.isEmpty(), stamped);
    // The first report says 0 seconds.
    if (!stamped)
        QCOMPARE(told.first(), 0);
    QVERIFY(toldOnMainThread);
    QCOMPARE(answerer->seen().size(), damaged ? 1 : 0);
}

int main(int argc, char **argv)
{
    // Set up before any test runs, so damage found while reading is reported.
    watchForDatabaseDamage();
    return runTestObject<TestDatabaseTrust>(argc, argv);
}

#include "tst_database_trust.moc"
