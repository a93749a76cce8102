// Opening a database file that does not match the schema: repair, replacement, exit paths.
// The paths that end the program run in a child process: this executable started again
// with ZV_REPAIR_CHILD set to the button it shall press.
#include "database/database.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text of every message passed through captureMessage; init clears it and logLinesContaining
// searches it.
QStringList capturedLog;
// The handler installed before captureMessage, kept so that messages still reach the usual output.
QtMessageHandler previousHandler = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    capturedLog << text;
    previousHandler(type, context, text);
}

// User and group id the child switches to when ZV_CHILD_AS_NOBODY is set.
const uid_t nobodyId = 65534;

QStringList backupsIn(const QString &folder)
{
    // Only .bak files directly in the folder, sorted by name so lists compare in a fixed order.
    return QDir(folder).entryList({"*.bak"}, QDir::Files, QDir::Name);
}

QStringList filesIn(const QString &folder)
{
    // Every file, hidden ones too, so any leftover beside the database makes a comparison fail.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// A box in the test process ends it through exit(0); such an end must not pass for success.
bool testsFinished = false;

// Registered with atexit before the tests run; testsFinished turns true only after runTestObject
// returns, so an exit during a test reaches this function with false.
void failWhenEndedEarly()
{
    if (testsFinished)
        return;
    std::fprintf(stderr, "The test process ended before its tests did\n");
    // _Exit ends at once with code 70, without running the other exit handlers.
    std::_Exit(70);
}

// Bytes written by this process so far.
qint64 bytesWritten()
{
    // Linux only; wchar counts the bytes handed to write calls, whether or not they have reached
    // the disk, and -1 means the file could not be read.
    QFile io("/proc/self/io");
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("wchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// ---- child side ----

ModalAnswerer *childAnswerer = nullptr;

void printSeenBoxes()
{
    // One "BOX title|text" line per box, which the parent's tests search for in the output.
    for (const ModalAnswerer::Seen &seen : childAnswerer->seen())
        std::printf("BOX %s|%s\n", seen.title.toUtf8().constData(), seen.text.toUtf8().constData());
    // Runs from atexit, so the list is printed even when the program ends itself inside
    // Database::init.
    std::fflush(stdout);
}

// Root writes to read-only files and folders all the same: the child then runs as nobody.
void dropRootWhenAsked()
{
    // Only when asked and only when running as root; the group is set before the user, since once
    // root is given up the group can no longer be changed.
    if (qEnvironmentVariableIsSet("ZV_CHILD_AS_NOBODY") && geteuid() == 0
        && (setgid(nobodyId) != 0 || setuid(nobodyId) != 0))
        std::printf("could not become nobody\n");
}

int runChild(int argc, char **argv)
{
    dropRootWhenAsked();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VuDadavaza");
    QCoreApplication::setApplicationName("Zvedoc");
    // A file size limit makes every copy of a larger file fail, as a full disk would.
    const int fileLimit = qEnvironmentVariableIntValue("ZV_FILE_LIMIT");
    // Held for the whole child run, so every write in Database::init is subject to the limit.
    const std::unique_ptr<FileSizeLimit> limit(fileLimit > 0 ? new FileSizeLimit(rlim_t(fileLimit)) : nullptr);
    // Any value other than "Ok" presses Cancel.
    const auto button = qgetenv("ZV_REPAIR_CHILD") == "Ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel;
    // Kept alive past main: the report is printed at exit, also when the program ends itself.
    childAnswerer = new ModalAnswerer;
    // Two warning boxes are expected: the first is answered with the chosen button and a further
    // one with Ok.
    childAnswerer->expectBox("Внимание!", QString(), button);
    childAnswerer->expectBox("Внимание!", QString(), QDialogButtonBox::Ok);
    std::atexit(printSeenBoxes);
    // Exit code 3 shows that init returned; 0 and 255 in the tests come from the program ending
    // itself inside init.
    Database::init();
    Database::release();
    return 3;
}

}

class TestDatabaseRepair : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void soundFileIsLeftAlone();
    void wrongColumnTypeRebuildsTheTableKeepingRows();
    void missingColumnIsAddedWithNulls();
    void missingKeyColumnRebuildsTheTable();
    void missingNotNullColumnGetsANeutralValue_data();
    void missingNotNullColumnGetsANeutralValue();
    void emptyFileGetsAllTablesInRegistryOrder();
    void existingBackupOfTheSameMinuteIsKept();
    void notADatabaseOkKeepsTheBackup();
    void notADatabaseCancelExitsAndTouchesNothing();
    void fileLockedByAnotherProgramIsLeftAlone();
    void withoutSafetyCopyTheFileIsRenamedAside();
    void newFileThatCannotBeCreatedEndsTheProgram();
    void writeLockDuringNeededRepairLeavesTheFileAlone();
    void readOnlyFileOrFolderIsLeftAlone_data();
    void readOnlyFileOrFolderIsLeftAlone();
    void fullDiskLeavesTheFileAlone_data();
    void fullDiskLeavesTheFileAlone();
    void columnNamedInOtherCaseIsFound_data();
    void columnNamedInOtherCaseIsFound();
    void damagedPageIsReportedAndNeverReplaced();
    void cleanCloseSparesTheNextDamageCheckOnce();
    void damageAfterCleanCloseIsStillFound();
    void failedRepairChangesNothingAndKeepsTheCopy();
    void soundStartWritesNoCopy();
    void rebuildWhoseCommitIsRefusedLeavesNoTransaction();

private:
    struct ChildRun
    {
        // Stays -100 when the child crashed or was killed, since only a normal exit copies the
        // real code.
        int exitCode = -100;
        QString output;
    };
    // Starts this executable with ZV_REPAIR_CHILD set to button, optionally with a file size limit
    // or as nobody, and gathers its exit code and output.
    ChildRun runChild(const QString &dataPath, const QString &button, qint64 fileLimit = 0, bool asNobody = false);
    // A fresh file whose CourseworkDetails needs a rebuild, filled with this many courseworks.
    QString fileNeedingRepair(int courseworks = 40);
    // Empty when a start that must refuse did so properly; otherwise a reason followed by the
    // child's output.
    static QString refusalProblem(const ChildRun &run, const QString &headline);
    QString freshFileFromSchema();
    QStringList logLinesContaining(const QString &part) const;

    // A fresh data folder for each test, set in init.
    QString dataPath;
    int childCount = 0;
    // A box in this process would wait for ever: refusing it ends the process at once.
    std::unique_ptr<ModalAnswerer> unexpectedBox;
};

void TestDatabaseRepair::initTestCase()
{
    // Installed once for the whole run; every later message lands in capturedLog as well.
    previousHandler = qInstallMessageHandler(captureMessage);
}

void TestDatabaseRepair::init()
{
    // Each test starts from an empty data folder of its own.
    dataPath = TestEnvironment::instance()->useFreshDataFolder();
    capturedLog.clear();
    unexpectedBox.reset(new ModalAnswerer);
    // Any box in this process is rejected at once, which ends the process and makes
    // failWhenEndedEarly report the early end.
    unexpectedBox->expectAnyAndReject();
}

void TestDatabaseRepair::cleanup()
{
    // Closes the database each test opened, so the next test's fresh folder is used.
    Database::release();
}

QStringList TestDatabaseRepair::logLinesContaining(const QString &part) const
{
    QStringList lines;
    for (const QString &line : capturedLog)
        if (line.contains(part))
            lines << line.section('\t', 1);
    return lines;
}

// A file with every registered table, made by the program itself and then altered by the test.
QString TestDatabaseRepair::freshFileFromSchema()
{
    const QString path = Database::databaseFilePath();
    // An empty error means success; an error is only warned about, and the test fails later on the
    // file.
    const QString error = Database::createDb(path);
    if (!error.isEmpty())
        qWarning() << error;
    return path;
}

TestDatabaseRepair::ChildRun TestDatabaseRepair::runChild(const QString &childDataPath, const QString &button,
                                                          qint64 fileLimit, bool asNobody)
{
    // Children get roots child1, child2, ... below the test root.
    const QString root = TestEnvironment::instance()->root() + QString("/child%1").arg(++childCount);
    QProcessEnvironment env = TestEnvironment::childEnvironment(root, childDataPath);
    env.insert("ZV_REPAIR_CHILD", button);
    if (fileLimit > 0)
        env.insert("ZV_FILE_LIMIT", QString::number(fileLimit));
    if (asNobody) {
        env.insert("ZV_CHILD_AS_NOBODY", "1");
        // The test root is made reachable for others, and the child's root made writable for all,
        // so the child can still work there once it runs as nobody.
        QFile::setPermissions(TestEnvironment::instance()->root(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
        QProcess::execute("chmod", {"-R", "a+rwX", root});
    }
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    ChildRun run;
    // A child that has not ended within a minute is killed.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    // A crash or a kill gives -100; only a normal exit yields the child's own code.
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -100;
    // stdout comes first, and the BOX lines are printed there.
    run.output = QString::fromUtf8(child.readAllStandardOutput() + child.readAllStandardError());
    return run;
}

void TestDatabaseRepair::soundFileIsLeftAlone()
{
    QVERIFY(Database::init());
    Database::release();
    // Cleared so that only the second start's messages are checked.
    capturedLog.clear();

    QVERIFY(Database::init());
    QVERIFY(logLinesContaining("does not exist").isEmpty());
    QVERIFY(logLinesContaining("wrong type").isEmpty());
    // Each stage of the start is logged exactly once.
    QCOMPARE(logLinesContaining("Tables inited"), QStringList("Tables inited"));
    QCOMPARE(logLinesContaining("Database checked"), QStringList("Database checked"));
    QCOMPARE(logLinesContaining("Views updated"), QStringList("Views updated"));
    QVERIFY(backupsIn(dataPath).isEmpty());
}

void TestDatabaseRepair::wrongColumnTypeRebuildsTheTableKeepingRows()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(raw.run("DROP TABLE PracticeDetails"), QString());
        // practiceCount is declared INTEGER, which differs from the INTRGER declared for it by the
        // schema, as the check below shows.
        QCOMPARE(raw.run("CREATE TABLE PracticeDetails (pracId INTEGER PRIMARY KEY AUTOINCREMENT, spoId INTEGER "
                         "NOT NULL, practiceName TEXT, practiceCount INTEGER, practiceRate TEXT)"),
                 QString());
        // '36,5' is not a well-formed number, so INTEGER affinity keeps it as text.
        QCOMPARE(raw.run("INSERT INTO PracticeDetails VALUES (3, 7, 'Учебная', '36,5', 'отлично')"), QString());
        QCOMPARE(raw.run("INSERT INTO PracticeDetails VALUES (9, 7, 'Производственная', 72, NULL)"), QString());
    }
    QVERIFY(Database::init());
    Database::release();

    QCOMPARE(logLinesContaining("wrong type"),
             QStringList("Column 'practiceCount' in table 'PracticeDetails' has wrong type"));
    SqlHelpers::SideConnection raw(path);
    // After the rebuild the column carries the schema's declared type.
    QCOMPARE(raw.rows("SELECT type FROM pragma_table_info('PracticeDetails') WHERE name = 'practiceCount'"),
             QList<QVariantList>({{"INTRGER"}}));
    // Rows and their storage classes survive the rebuild: '36,5' stays text, 72 stays an integer
    // and NULL stays null.
    QCOMPARE(raw.rows("SELECT pracId, spoId, practiceName, practiceCount, typeof(practiceCount), "
                      "typeof(practiceRate) FROM PracticeDetails ORDER BY pracId"),
             QList<QVariantList>({{3, 7, "Учебная", "36,5", "text", "text"},
                                  {9, 7, "Производственная", 72, "integer", "null"}}));
    // No temporary table from the rebuild is left in the file.
    QVERIFY(raw.rows("SELECT name FROM sqlite_master WHERE name LIKE 'tmp_table_%'").isEmpty());
    // The table is recreated from the schema's own quoted CREATE statement.
    QVERIFY(raw.rows("SELECT sql FROM sqlite_master WHERE name = 'PracticeDetails'")
                .value(0).value(0).toString().startsWith("CREATE TABLE 'PracticeDetails' ('pracId' INTEGER PRIMARY KEY"));
    // This rebuild leaves no .bak file in the data folder.
    QVERIFY(backupsIn(dataPath).isEmpty());
}

void TestDatabaseRepair::missingColumnIsAddedWithNulls()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(raw.run("DROP TABLE CourseworkDetails"), QString());
        // Created without cwRate, which the start then adds.
        QCOMPARE(raw.run("CREATE TABLE 'CourseworkDetails' ('cwId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT "
                         "NULL, 'spoId' INTEGER NOT NULL, 'cwName' TEXT )"),
                 QString());
        QCOMPARE(raw.run("INSERT INTO CourseworkDetails VALUES (1, 4, 'Курсовая работа')"), QString());
    }
    QVERIFY(Database::init());
    QCOMPARE(logLinesContaining("does not exist"),
             QStringList("Column 'cwRate' in table 'CourseworkDetails' does not exist"));
    QVERIFY(logLinesContaining("wrong type").isEmpty());
    std::unique_ptr<QSqlQuery> query(Database::query("SELECT cwId, spoId, cwName, cwRate FROM CourseworkDetails"));
    QVERIFY(query->next());
    QCOMPARE(query->value(2).toString(), QString("Курсовая работа"));
    // The added column holds NULL in the row that was already there.
    QVERIFY(query->value(3).isNull());
    QVERIFY(!query->next());
    QVERIFY(backupsIn(dataPath).isEmpty());
}

// ALTER TABLE cannot add a NOT NULL key column; the table is rebuilt and its rows get ids.
void TestDatabaseRepair::missingKeyColumnRebuildsTheTable()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(raw.run("DROP TABLE ModuleDetails"), QString());
        // Created without moduleId.
        QCOMPARE(raw.run("CREATE TABLE ModuleDetails (spoId INTEGER NOT NULL, moduleName TEXT, moduleCount "
                         "INTEGER, moduleCountAudit INTEGER, moduleRate TEXT, moduleExamCount INTEGER)"),
                 QString());
        QCOMPARE(raw.run("INSERT INTO ModuleDetails VALUES (4, 'ПМ.01', 150, 120, 'отлично', 6)"), QString());
        QCOMPARE(raw.run("INSERT INTO ModuleDetails VALUES (4, 'ПМ.02', 90, 70, 'хорошо', NULL)"), QString());
    }
    QVERIFY(Database::init());
    QCOMPARE(logLinesContaining("does not exist"),
             QStringList("Column 'moduleId' in table 'ModuleDetails' does not exist"));
    std::unique_ptr<QSqlQuery> query(Database::query("SELECT moduleId, moduleName, moduleExamCount FROM "
                                                     "ModuleDetails ORDER BY moduleId"));
    QVERIFY(query->next());
    QCOMPARE(query->value(1).toString(), QString("ПМ.01"));
    QCOMPARE(query->value(2).toInt(), 6);
    const int firstId = query->value(0).toInt();
    QVERIFY(query->next());
    QCOMPARE(query->value(1).toString(), QString("ПМ.02"));
    // The rows receive ids in ascending order.
    QVERIFY(query->value(0).toInt() > firstId);
    // Database::query hands back a query that the caller owns, so it is deleted here.
    delete Database::query("INSERT INTO ModuleDetails (spoId, moduleName) VALUES (4, 'ПМ.03')");
    std::unique_ptr<QSqlQuery> count(Database::query("SELECT COUNT(DISTINCT moduleId) FROM ModuleDetails"));
    QVERIFY(count->next());
    // The row inserted after the rebuild gets an id that clashes with neither of the older ids.
    QCOMPARE(count->value(0).toInt(), 3);
}

// A NOT NULL column cannot come by ALTER TABLE; the rebuilt table takes the rows with a neutral value in it.
void TestDatabaseRepair::missingNotNullColumnGetsANeutralValue_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("missingColumn");
    QTest::addColumn<QStringList>("oldTable");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QList<QVariantList>>("rows");

    // Both old rows get 0, stored as an integer, in the missing NOT NULL moduleId.
    QTest::newRow("DMDetails without moduleId")
        << "DMDetails" << "moduleId"
        << QStringList{"CREATE TABLE DMDetails (dmId INTEGER PRIMARY KEY AUTOINCREMENT, spoId INTEGER NOT NULL, "
                       "dmName TEXT, dmCount INTEGER, dmCountAudit INTEGER, dmRate TEXT)",
                       "INSERT INTO DMDetails VALUES (5, 4, 'МДК.01.01', 80, 60, 'отлично')",
                       "INSERT INTO DMDetails VALUES (8, 4, 'МДК.01.02', 40, NULL, 'зачтено')"}
        << "SELECT dmId, spoId, moduleId, typeof(moduleId), dmName, dmCount, dmRate FROM DMDetails ORDER BY dmId"
        << QList<QVariantList>{{5, 4, 0, "integer", "МДК.01.01", 80, "отлично"},
                               {8, 4, 0, "integer", "МДК.01.02", 40, "зачтено"}};
    // practiceCount is declared INTRGER here, as the schema declares it, so only the missing spoId
    // needs repair.
    QTest::newRow("PracticeDetails without spoId")
        << "PracticeDetails" << "spoId"
        << QStringList{"CREATE TABLE PracticeDetails (pracId INTEGER PRIMARY KEY AUTOINCREMENT, practiceName TEXT, "
                       "practiceCount INTRGER, practiceRate TEXT)",
                       "INSERT INTO PracticeDetails VALUES (2, 'Учебная', 36, 'хорошо')"}
        << "SELECT pracId, spoId, practiceName, practiceCount, practiceRate FROM PracticeDetails"
        << QList<QVariantList>{{2, 0, "Учебная", 36, "хорошо"}};
}

void TestDatabaseRepair::missingNotNullColumnGetsANeutralValue()
{
    QFETCH(QString, table);
    QFETCH(QString, missingColumn);
    QFETCH(QStringList, oldTable);
    QFETCH(QString, select);
    QFETCH(QList<QVariantList>, rows);

    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(raw.run("DROP TABLE " + table), QString());
        for (const QString &sql : oldTable)
            QCOMPARE(raw.run(sql), QString());
    }
    QVERIFY(Database::init());
    Database::release();

    QCOMPARE(logLinesContaining("does not exist"),
             QStringList(QString("Column '%1' in table '%2' does not exist").arg(missingColumn, table)));
    SqlHelpers::SideConnection raw(path);
    QCOMPARE(raw.rows(select), rows);
    // The column ends up NOT NULL; "notnull" is quoted because it is a keyword.
    QCOMPARE(raw.rows(QString("SELECT \"notnull\" FROM pragma_table_info('%1') WHERE name = '%2'")
                          .arg(table, missingColumn)),
             QList<QVariantList>({{1}}));
    QVERIFY(raw.rows("SELECT name FROM sqlite_master WHERE name LIKE 'tmp_table_%'").isEmpty());
    QVERIFY(backupsIn(dataPath).isEmpty());
}

void TestDatabaseRepair::emptyFileGetsAllTablesInRegistryOrder()
{
    // A zero-byte file has no tables, so every registered table is reported missing and then
    // created.
    QVERIFY(TestFiles::writeFile(Database::databaseFilePath(), QByteArray()));
    QVERIFY(Database::init());
    QStringList created;
    for (const QString &line : logLinesContaining("does not exist"))
        created << line.section('\'', 1, 1);
    // The tables are created in the order of Database::tables().keys().
    QCOMPARE(created, Database::tables().keys());
    QCOMPARE(Database::tables().size(), 12);
    std::unique_ptr<QSqlQuery> query(Database::query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite_%'"));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toInt(), 12);
    QVERIFY(backupsIn(dataPath).isEmpty());
    // Creating tables in an empty file needs no safety copy.
    QVERIFY(logLinesContaining("Safety copy").isEmpty());
}

// The safety copy takes a name of its own and never removes a .bak that was already there.
void TestDatabaseRepair::existingBackupOfTheSameMinuteIsKept()
{
    QVERIFY(Database::init());
    Database::release();
    // Files are placed for this minute and the next, so a copy named by time would hit one of them
    // even if the minute turns during the test.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList precious;
    for (const QDateTime &minute : {now, now.addSecs(60)}) {
        // The name pattern is "_hh-mm_dd-MM-yyyy" on a "Zvedoc" base with a .bak suffix.
        precious << "Zvedoc" + minute.toString("_hh-mm_dd-MM-yyyy") + ".bak";
        QVERIFY(TestFiles::writeFile(dataPath + "/" + precious.last(), "copy the user made"));
    }
    {
        SqlHelpers::SideConnection raw(Database::databaseFilePath());
        QCOMPARE(raw.run("DROP TABLE Bosses"), QString());
        // bossFio declared VARCHAR differs from the schema, so the start rebuilds Bosses.
        QCOMPARE(raw.run("CREATE TABLE Bosses (bossId INTEGER PRIMARY KEY, bossFio VARCHAR)"), QString());
    }
    QVERIFY(Database::init());
    QCOMPARE(logLinesContaining("wrong type"), QStringList("Column 'bossFio' in table 'Bosses' has wrong type"));
    // The only .bak files are the two placed here, and their bytes are unchanged.
    QCOMPARE(backupsIn(dataPath), precious);
    for (const QString &name : precious)
        QCOMPARE(TestFiles::readFile(dataPath + "/" + name), QByteArray("copy the user made"));
}

void TestDatabaseRepair::notADatabaseOkKeepsTheBackup()
{
    // 40 repetitions of a text line, which is not a database file.
    const QByteArray garbage = QByteArray("This is not an SQLite file at all.\n").repeated(40);
    QVERIFY(TestFiles::writeFile(Database::databaseFilePath(), garbage));
    const ChildRun run = runChild(dataPath, "Ok");
    // Exit 3: init returned after Ok, so the program went on with a new file.
    QVERIFY2(run.exitCode == 3, qPrintable(run.output));

    const QStringList backups = backupsIn(dataPath);
    QCOMPARE(backups.size(), 1);
    // The backup holds the garbage exactly.
    QCOMPARE(TestFiles::readFile(dataPath + "/" + backups.first()), garbage);
    QVERIFY2(run.output.contains("BOX Внимание!|Неверный формат базы данных. Исправить не удалось.\nОшибка: "),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(".\nБэкап сохранён:\n" + dataPath + "/" + backups.first()
                                 + "\nБудет создана пустая база данных верного формата взамен текущей"),
             qPrintable(run.output));

    // In this process the next start finds a fresh file with all 12 tables.
    QVERIFY(Database::init());
    std::unique_ptr<QSqlQuery> query(Database::query("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                                     "AND name NOT LIKE 'sqlite_%'"));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toInt(), 12);
}

void TestDatabaseRepair::notADatabaseCancelExitsAndTouchesNothing()
{
    const QByteArray garbage = QByteArray("Not a database, but the user's only copy.\n").repeated(40);
    QVERIFY(TestFiles::writeFile(Database::databaseFilePath(), garbage));
    const ChildRun run = runChild(dataPath, "Cancel");
    // 255 is the program's own exit after Cancel.
    QVERIFY2(run.exitCode == 255, qPrintable(run.output));
    QVERIFY(run.output.contains("Неверный формат базы данных"));
    // The file is left as it was, and the backup written before the box is still there beside it.
    QCOMPARE(TestFiles::readFile(Database::databaseFilePath()), garbage);
    const QStringList backups = backupsIn(dataPath);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(TestFiles::readFile(dataPath + "/" + backups.first()), garbage);
}

// Another program holding the file: every query answers "database is locked", which says nothing
// about the contents. The program must end without repairing or replacing the file.
void TestDatabaseRepair::fileLockedByAnotherProgramIsLeftAlone()
{
    const QString path = freshFileFromSchema();
    QByteArray before;
    ChildRun run;
    {
        SqlHelpers::SideConnection holder(path);
        // Committed before the lock, so it must survive.
        QCOMPARE(holder.run("INSERT INTO Variables (Name, Value) VALUES ('City', 'Тула')"), QString());
        // Read before the lock: closing any descriptor of the file would drop this process's locks on it.
        before = TestFiles::readFile(path);
        // Exclusive locking mode keeps the lock taken by BEGIN EXCLUSIVE for the whole of the
        // child's run.
        QCOMPARE(holder.run("PRAGMA locking_mode = EXCLUSIVE"), QString());
        QCOMPARE(holder.run("BEGIN EXCLUSIVE"), QString());
        // Never committed: the rollback below drops it.
        QCOMPARE(holder.run("INSERT INTO Variables (Name, Value) VALUES ('Region', 'не записано')"), QString());
        run = runChild(dataPath, "Ok");
        QCOMPARE(holder.run("ROLLBACK"), QString());
    }
    // Exit 0: the program ends itself after its single box.
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    QVERIFY2(run.output.contains("BOX Внимание!|База данных используется другой программой:\n" + path
                                 + "\nЗакройте ту программу и запустите эту снова.\nОшибка: "),
             qPrintable(run.output));
    QVERIFY2(run.output.contains(QRegularExpression("Ошибка: [^\n]*database is locked[^\n]*\nФайл базы данных не изменён\\.\nПрограмма будет закрыта\\.")),
             qPrintable(run.output));
    QVERIFY2(!run.output.contains("Неверный формат"), qPrintable(run.output));
    QCOMPARE(run.output.count("BOX "), 1);
    // The child changed no byte of the file.
    QCOMPARE(TestFiles::readFile(path), before);
    QVERIFY(backupsIn(dataPath).isEmpty());

    QVERIFY(Database::init());
    QCOMPARE(Database::variable("City"), QString("Тула"));
    // After the rollback the uncommitted row is gone.
    QCOMPARE(Database::variable("Region"), QString());
}

// A copy that cannot be written (here: a file size limit) must not cost the original.
void TestDatabaseRepair::withoutSafetyCopyTheFileIsRenamedAside()
{
    // 256 KiB of garbage against a 160 KiB limit: the copy cannot be written, so the file itself
    // becomes the .bak.
    const QByteArray garbage = QByteArray(256 * 1024, 'z');
    QVERIFY(TestFiles::writeFile(Database::databaseFilePath(), garbage));
    const ChildRun run = runChild(dataPath, "Ok", 160 * 1024);
    QVERIFY2(run.exitCode == 3, qPrintable(run.output));
    QVERIFY2(run.output.contains("Safety copy"), qPrintable(run.output));
    const QStringList backups = backupsIn(dataPath);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(TestFiles::readFile(dataPath + "/" + backups.first()), garbage);
    // The box names the renamed file as the backup.
    QVERIFY(run.output.contains("Бэкап сохранён:\n" + dataPath + "/" + backups.first()));
    // A new SQLite file now stands in the original's place.
    QVERIFY(TestFiles::readFile(Database::databaseFilePath()).startsWith("SQLite format 3"));
}

void TestDatabaseRepair::newFileThatCannotBeCreatedEndsTheProgram()
{
    // A regular file stands where the data folder's parent should be, so the folder can never be
    // created.
    const QString blocker = TestEnvironment::instance()->root() + "/not-a-folder";
    QVERIFY(TestFiles::writeFile(blocker, "a file where the data folder should be"));
    const ChildRun run = runChild(blocker + "/data", "Ok");
    QVERIFY2(run.exitCode == 0, qPrintable(run.output));
    // The box text is checked exactly as the program prints it.
    QVERIFY2(run.output.contains("BOX Внимание!|Не удалось создать новую базу данных\nCant opeb db: "),
             qPrintable(run.output));
}

// A file whose CourseworkDetails.cwRate has a type the registry does not know, so the start must
// rebuild that table; it holds rows of its own and a Variables row.
QString TestDatabaseRepair::fileNeedingRepair(int courseworks)
{
    const QString path = freshFileFromSchema();
    SqlHelpers::SideConnection raw(path);
    QStringList errors;
    errors << raw.run("DROP TABLE CourseworkDetails");
    errors << raw.run("CREATE TABLE CourseworkDetails (cwId INTEGER PRIMARY KEY AUTOINCREMENT, spoId INTEGER NOT NULL, "
                      "cwName TEXT, cwRate VARCHAR)");
    errors << SqlHelpers::fillCourseworks(raw, courseworks);
    errors << raw.run("INSERT INTO Variables (Name, Value) VALUES ('City', 'Тула')");
    // run returns an empty string on success, so only real errors remain to be warned about.
    errors.removeAll(QString());
    if (!errors.isEmpty())
        qWarning() << errors;
    return path;
}

// What is wrong with a start that must end with the file untouched and one box whose text begins
// with the headline; empty when nothing is.
QString TestDatabaseRepair::refusalProblem(const ChildRun &run, const QString &headline)
{
    // Checks run in order and only the first one that fails is reported.
    QString problem;
    if (run.exitCode != 0)
        problem = QString("exit code %1").arg(run.exitCode);
    else if (!run.output.contains("BOX Внимание!|" + headline))
        problem = "no box beginning with: " + headline;
    else if (!run.output.contains("\nФайл базы данных не изменён.\nПрограмма будет закрыта."))
        problem = "the box does not say that the file is untouched";
    else if (run.output.count("BOX ") != 1)
        problem = "more than one box";
    // Empty result when all is well; otherwise the reason plus the child's whole output.
    return problem.isEmpty() ? problem : problem + "\n" + run.output;
}

// Another program in the middle of a write transaction: reading works, changing does not. The start
// must say so and leave every row, the other program's included, where it is.
void TestDatabaseRepair::writeLockDuringNeededRepairLeavesTheFileAlone()
{
    const QString path = fileNeedingRepair();
    // Rows read before the lock, to compare with after the child has run.
    const QList<QVariantList> courseworks =
        SqlHelpers::SideConnection(path).rows("SELECT * FROM CourseworkDetails ORDER BY cwId");
    ChildRun run;
    {
        SqlHelpers::SideConnection holder(path);
        // BEGIN IMMEDIATE takes the write lock while still letting readers read.
        QCOMPARE(holder.run("BEGIN IMMEDIATE"), QString());
        QCOMPARE(holder.run("INSERT INTO Variables (Name, Value) VALUES ('Region', 'другая программа')"), QString());
        run = runChild(dataPath, "Ok");
        // Committed only after the child has ended, so the child meets the lock throughout.
        QCOMPARE(holder.run("COMMIT"), QString());
    }
    const QString problem = refusalProblem(run, "База данных используется другой программой:\n" + path + "\n");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QVERIFY2(run.output.contains("database is locked"), qPrintable(run.output));

    SqlHelpers::SideConnection raw(path);
    QCOMPARE(raw.rows("SELECT * FROM CourseworkDetails ORDER BY cwId"), courseworks);
    QCOMPARE(raw.rows("SELECT Name, Value FROM Variables ORDER BY Name"),
             QList<QVariantList>({{"City", "Тула"}, {"Region", "другая программа"}}));
    // The wrong type is still there: no repair ran.
    QCOMPARE(raw.scalar("SELECT type FROM pragma_table_info('CourseworkDetails') WHERE name = 'cwRate'"),
             QString("VARCHAR"));
    // No backup and no other file appeared.
    QCOMPARE(filesIn(dataPath), QStringList("Zvedoc.db"));
}

void TestDatabaseRepair::readOnlyFileOrFolderIsLeftAlone_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("folderMode");
    QTest::addColumn<bool>("repairNeeded");
    // The modes are octal: 0444 is read-only for all and 0555 is a folder that can be read and
    // entered but not written.
    QTest::newRow("read-only file") << 0444 << 0777 << true;
    QTest::newRow("read-only folder") << 0666 << 0555 << true;
    // The repair is done first in this process, so the child has nothing to change and still has
    // to refuse the read-only folder.
    QTest::newRow("read-only folder, nothing to repair") << 0666 << 0555 << false;
}

void TestDatabaseRepair::readOnlyFileOrFolderIsLeftAlone()
{
    QFETCH(int, fileMode);
    QFETCH(int, folderMode);
    QFETCH(bool, repairNeeded);
    const QString path = fileNeedingRepair();
    if (!repairNeeded) {
        QVERIFY(Database::init());
        Database::release();
    }
    const QByteArray before = TestFiles::readFile(path);
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(fileMode)), 0);
    QCOMPARE(::chmod(QFile::encodeName(dataPath).constData(), mode_t(folderMode)), 0);
    // The child runs as nobody, since root would write despite the modes.
    const ChildRun run = runChild(dataPath, "Ok", 0, true);
    ::chmod(QFile::encodeName(dataPath).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);

    const QString problem = refusalProblem(run, "Нет права на запись в файл базы данных или в его папку (они "
                                                "доступны только для чтения):\n" + path + "\nОшибка: ");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(TestFiles::readFile(path), before);
    // A clean close in this process left the data settings file beside the database.
    const QStringList expected = repairNeeded ? QStringList("Zvedoc.db") : QStringList({"Zvedoc.db", "settings.ini"});
    // With nothing to repair, the earlier start in this process left settings.ini beside the file.
    QCOMPARE(filesIn(dataPath), expected);
}

// The file size limit stands in for a full disk: once where the safety copy cannot be written,
// once where the copy fits but the rebuilt table does not.
void TestDatabaseRepair::fullDiskLeavesTheFileAlone_data()
{
    QTest::addColumn<bool>("copyFits");
    QTest::newRow("at the safety copy") << false;
    QTest::newRow("during the repair") << true;
}

void TestDatabaseRepair::fullDiskLeavesTheFileAlone()
{
    QFETCH(bool, copyFits);
    // 1500 courseworks make the file large enough for the limit to fall between the copy and the
    // rebuild.
    const QString path = fileNeedingRepair(1500);
    const QByteArray before = TestFiles::readFile(path);
    // Example: for a 400000-byte file, copyFits gives a 404096-byte limit, so the copy fits but
    // the rebuilt table does not; otherwise 200000 bytes, so even the copy fails.
    const qint64 limit = copyFits ? before.size() + 4096 : before.size() / 2;
    const ChildRun run = runChild(dataPath, "Ok", limit);

    const QString problem = refusalProblem(run, "Недостаточно места на диске для работы с базой данных:\n" + path + "\n");
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(TestFiles::readFile(path), before);
    // Neither a partial copy nor a backup is left behind.
    QCOMPARE(filesIn(dataPath), QStringList("Zvedoc.db"));
}

// SQLite's names do not depend on case; a wipe box here would end the test process.
void TestDatabaseRepair::columnNamedInOtherCaseIsFound_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("storedName");
    QTest::newRow("SpoDocuments.fio1") << "SpoDocuments" << "fio1" << "FIO1";
    QTest::newRow("CourseworkDetails.cwRate") << "CourseworkDetails" << "cwRate" << "CwRate";
}

void TestDatabaseRepair::columnNamedInOtherCaseIsFound()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, storedName);
    const QString path = freshFileFromSchema();
    QList<QVariantList> courseworks;
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(SqlHelpers::fillCourseworks(raw, 20), QString());
        // Renames the column to the same name in another case.
        QCOMPARE(raw.run(QString("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, column, storedName)), QString());
        courseworks = raw.rows("SELECT * FROM CourseworkDetails ORDER BY cwId");
    }
    QVERIFY(Database::init());
    Database::release();

    QVERIFY(logLinesContaining("does not exist").isEmpty());
    QVERIFY(logLinesContaining("wrong type").isEmpty());
    SqlHelpers::SideConnection raw(path);
    QCOMPARE(raw.rows("SELECT * FROM CourseworkDetails ORDER BY cwId"), courseworks);
    // The stored name keeps its own case; the start does not rename it.
    QCOMPARE(raw.scalar(QString("SELECT name FROM pragma_table_info('%1') WHERE name = '%2' COLLATE NOCASE")
                            .arg(table, column)),
             storedName);
    QVERIFY(backupsIn(dataPath).isEmpty());
}

// A page of random bytes that the structure queries never read: the user is told, the file stays as
// it is and a copy of it is kept; no offer to replace it.
void TestDatabaseRepair::cleanCloseSparesTheNextDamageCheckOnce()
{
    QVERIFY(Database::init());
    Database::release();
    capturedLog.clear();

    QVERIFY(Database::init());
    // A clean close lets the next start skip the damage check once.
    QCOMPARE(logLinesContaining("no damage check").size(), 1);
    // Used up at start: a run killed from here on is followed by a full check.
    QVERIFY(!Database::dataSettings()->contains("Database/closedStamp"));
}

void TestDatabaseRepair::damageAfterCleanCloseIsStillFound()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(SqlHelpers::fillCourseworks(raw, 1500), QString());
    }
    QVERIFY(Database::init());
    Database::release();
    // Lets time pass between the clean close and the damage.
    QThread::msleep(20);
    // The damaged bytes of the whole file; empty when the damage could not be written.
    const QByteArray bytes = TestFiles::damageMiddlePage(path);
    QVERIFY(!bytes.isEmpty());

    const ChildRun run = runChild(dataPath, "Ok");
    QVERIFY2(run.exitCode == 3, qPrintable(run.output));
    QVERIFY2(run.output.contains("BOX Внимание!|База данных повреждена:\n" + path), qPrintable(run.output));
    // Even right after a clean close the damage is found and the file is left as it is.
    QCOMPARE(TestFiles::readFile(path), bytes);
}

void TestDatabaseRepair::damagedPageIsReportedAndNeverReplaced()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(SqlHelpers::fillCourseworks(raw, 1500), QString());
    }
    const QByteArray bytes = TestFiles::damageMiddlePage(path);
    QVERIFY(!bytes.isEmpty());

    const ChildRun run = runChild(dataPath, "Ok");
    QVERIFY2(run.exitCode == 3, qPrintable(run.output));
    // One copy whose name marks it as damaged.
    const QStringList copies = QDir(dataPath).entryList({"Zvedoc_damaged_*.bak"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    const QString copy = dataPath + "/" + copies.first();
    QVERIFY2(run.output.contains("BOX Внимание!|База данных повреждена:\n" + path + "\nОшибка: PRAGMA quick_check: "),
             qPrintable(run.output));
    QVERIFY2(run.output.contains("\nКопия файла в том виде, в каком он был, сохранена:\n" + copy
                                 + "\nВерните данные из резервной копии: \"Инструменты\" → \"Восстановить из "
                                   "резервной копии\"."),
             qPrintable(run.output));
    QCOMPARE(run.output.count("BOX "), 1);
    // The file and its copy both hold the damaged bytes unchanged.
    QCOMPARE(TestFiles::readFile(path), bytes);
    QCOMPARE(TestFiles::readFile(copy), bytes);
    // Only the file and its copy are in the folder.
    QCOMPARE(filesIn(dataPath), QStringList({"Zvedoc.db", copies.first()}));
}

// The repair of CourseworkDetails succeeds, the one of PracticeDetails cannot (a NULL where the
// schema wants NOT NULL): all of it is undone, and the safety copy holds the file as it was.
void TestDatabaseRepair::failedRepairChangesNothingAndKeepsTheCopy()
{
    const QString path = fileNeedingRepair();
    QList<QVariantList> courseworks;
    {
        SqlHelpers::SideConnection raw(path);
        QCOMPARE(raw.run("DROP TABLE PracticeDetails"), QString());
        // spoId without NOT NULL, so the row below can hold a NULL there.
        QCOMPARE(raw.run("CREATE TABLE PracticeDetails (pracId INTEGER PRIMARY KEY AUTOINCREMENT, spoId INTEGER, "
                         "practiceName TEXT, practiceCount INTEGER, practiceRate TEXT)"),
                 QString());
        QCOMPARE(raw.run("INSERT INTO PracticeDetails VALUES (1, NULL, 'Учебная', 36, 'хорошо')"), QString());
        courseworks = raw.rows("SELECT * FROM CourseworkDetails ORDER BY cwId");
    }
    const QByteArray before = TestFiles::readFile(path);
    // Cancel is pressed, which ends the program with 255.
    const ChildRun run = runChild(dataPath, "Cancel");
    QVERIFY2(run.exitCode == 255, qPrintable(run.output));

    const QStringList backups = backupsIn(dataPath);
    QCOMPARE(backups.size(), 1);
    QVERIFY2(run.output.contains("BOX Внимание!|Неверный формат базы данных. Исправить не удалось.\nОшибка: "
                                 "Database::changeColumnType INSERT: NOT NULL constraint failed"),
             qPrintable(run.output));
    QVERIFY2(run.output.contains("Бэкап сохранён:\n" + dataPath + "/" + backups.first() + "\n"), qPrintable(run.output));
    // The CourseworkDetails repair that succeeded was undone as well.
    QCOMPARE(TestFiles::readFile(path), before);
    SqlHelpers::SideConnection copy(dataPath + "/" + backups.first());
    QCOMPARE(copy.rows("SELECT * FROM CourseworkDetails ORDER BY cwId"), courseworks);
    QCOMPARE(copy.rows("SELECT pracId, typeof(spoId), practiceName, practiceCount, practiceRate FROM PracticeDetails"),
             QList<QVariantList>({{1, "null", "Учебная", 36, "хорошо"}}));
    // The safety copy is a whole database holding both tables as they were.
    QCOMPARE(copy.scalar("PRAGMA integrity_check"), QString("ok"));
}

// Nothing to change: no copy of the file is written, so nothing can be left behind by a kill either.
void TestDatabaseRepair::soundStartWritesNoCopy()
{
    const QString path = freshFileFromSchema();
    {
        SqlHelpers::SideConnection raw(path);
        // 3000 courseworks make the file larger than 500 KiB.
        QCOMPARE(SqlHelpers::fillCourseworks(raw, 3000), QString());
    }
    // The first start builds what the program adds at every opening (views, indexes).
    QVERIFY(Database::init());
    Database::release();
    const qint64 size = QFileInfo(path).size();
    // A full copy of a file this size would write more than the quarter allowed below.
    QVERIFY(size > 500 * 1024);
    const qint64 before = bytesWritten();
    QVERIFY(Database::init());
    const qint64 written = bytesWritten() - before;
    // Example: for a 600 KiB file, under 150 KiB may be written, which leaves no room for a full
    // copy.
    QVERIFY2(written >= 0 && written < size / 4, qPrintable(QString("%1 bytes written for a file of %2").arg(written).arg(size)));
    QVERIFY(backupsIn(dataPath).isEmpty());
}

// On its own the rebuild is a transaction of its own: a commit that another connection refuses
// (SQLITE_BUSY, the transaction kept) must not leave it open.
void TestDatabaseRepair::rebuildWhoseCommitIsRefusedLeavesNoTransaction()
{
    const QString path = freshFileFromSchema();
    // Busy timeout 0, so a refused commit fails at once instead of waiting.
    NamedConnection own(QStringLiteral("rebuild"), path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY(own.open());
    QCOMPARE(SqlHelpers::run("INSERT INTO PracticeDetails (spoId, practiceName) VALUES (1, 'Учебная')", own.db()),
             QString());
    SqlHelpers::SideConnection reader(path, SqlHelpers::SideConnection::FailAtOnceWhenLocked);
    // The reader's open read transaction keeps the writer from committing.
    QCOMPARE(reader.run("BEGIN"), QString());
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM PracticeDetails"), QString("1"));

    // Rebuilds PracticeDetails on this connection alone; its COMMIT is refused while the reader
    // holds its transaction.
    const QString error = Database::changeColumnType(own.db(), QStringLiteral("PracticeDetails"));
    QVERIFY2(error.startsWith("Database::changeColumnType COMMIT: "), qPrintable(error));
    // The failed commit must not leave a transaction open on the connection.
    QVERIFY(!transactionIsOpen(own.db()));
    QCOMPARE(reader.run("COMMIT"), QString());
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'tmp_table_%'"), QString("0"));
    // Once the reader is done, no temporary table remains and the row is still there, so the
    // rebuild was rolled back.
    QCOMPARE(reader.scalar("SELECT practiceName FROM PracticeDetails"), QString("Учебная"));
}

int main(int argc, char **argv)
{
    // Set only for a child started by runChild, so a direct run takes the test side.
    if (qEnvironmentVariableIsSet("ZV_REPAIR_CHILD"))
        return runChild(argc, argv);
    // Registered before the tests, so an exit from inside a test is caught.
    std::atexit(failWhenEndedEarly);
    const int result = runTestObject<TestDatabaseRepair>(argc, argv);
    // Set only after every test has run.
    testsFinished = true;
    return result;
}

#include "tst_database_repair.moc"
