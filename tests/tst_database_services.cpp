// Database services: Variables, registry questions, shared models, distinct values,
// backup and restore, the exclusive lock, the update notice and savepoints.
#include "core/logging.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QtTest>

#include <cstdio>

namespace {

// Another program opening the file: prints what SQLite answers.
int runLockProbe(int argc, char **argv)
{
    // Runs only in the child process that fileIsLockedForOthers starts; the child needs its own
    // application object before it opens the file whose path it receives in ZV_LOCK_PROBE.
    QCoreApplication app(argc, argv);
    // FailAtOnceWhenLocked makes a locked file give an error straight away instead of waiting, so
    // the probe ends long before the parent's 30-second wait runs out.
    SqlHelpers::SideConnection db(qEnvironmentVariable("ZV_LOCK_PROBE"),
                                  SqlHelpers::SideConnection::FailAtOnceWhenLocked);
    // The check on the "ERROR " prefix shows that scalar returns either the result or an error
    // text; a successful count gets "READ " in front so the parent can tell a read from a refusal.
    const QString answer = db.scalar("SELECT COUNT(*) FROM SpoDocuments");
    // The parent reads this one line from standard output, trims it and compares it, so the line
    // must hold nothing else.
    std::printf("%s\n", (answer.startsWith("ERROR ") ? answer : "READ " + answer).toUtf8().constData());
    // Always 0: the outcome is carried in the printed text, not in the exit code.
    return 0;
}

// Another program opening the file while this one holds it gets SQLite's "database is locked" at once.
void verifyLockedForOthers()
{
    // A second connection inside this same process, aimed at Database's own file, so the check
    // only means something while Database holds that file open.
    SqlHelpers::SideConnection other(Database::databaseFilePath(), SqlHelpers::SideConnection::FailAtOnceWhenLocked);
    QVERIFY2(other.isOpen(), qPrintable(other.openError()));
    // Reading any table must fail with the lock error; a returned count would mean another program
    // can still read the file.
    QCOMPARE(other.scalar("SELECT COUNT(*) FROM Variables"), QString("ERROR database is locked"));
}

}

// Qt Test object: before each slot, init opens the database in a new data folder, and cleanup
// releases it afterwards, even when the slot has already released it itself.
class TestDatabaseServices : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void variableNeverStoredIsEmpty();
    void setVariableTwiceKeepsOneRow();
    void variableRoundTrip_data();
    void variableRoundTrip();
    void variableKeyIsMatchedWithLike_data();
    void variableKeyIsMatchedWithLike();
    void registryQuestions();
    void columnList_data();
    void columnList();
    void distinctValues_data();
    void distinctValues();
    void tableModelIsSharedAndNotSelected();
    void fileIsLockedForOthers();

    void backupWritesAWholeCopy();
    void backupReplacesAnOlderCopy();
    void failedBackupKeepsThePreviousCopy();
    void backupOnAFullDiskLeavesNothing_data();
    void backupOnAFullDiskLeavesNothing();
    void backupRefusesTheLiveFile_data();
    void backupRefusesTheLiveFile();
    void restoreBringsBackTheCopyAndKeepsTheLiveFile();
    void restoreRefusesBadSources_data();
    void restoreRefusesBadSources();
    void restoreThatCannotCopyKeepsTheLiveDatabase();

    void updateNoticeOnceAfterNewVersion();
    void releaseWritesTheSettings();
    void logLineAfterReleaseSetsUpNothing();

    void savepointThatCannotBeReleasedLeavesNoTransaction();
    void viewsWhoseCommitIsRefusedLeaveNoTransaction();

private:
    // Lists the files of the current data folder sorted by name, so tests can compare the result
    // with a fixed, ordered list.
    QStringList dataFolderFiles() const;
    // The folder returned by init for the current test; the live database file is inside it.
    QString dataPath;
};

void TestDatabaseServices::init()
{
    // A new folder for each test keeps backups and restore leftovers from one test out of the next
    // test's folder listings.
    dataPath = TestEnvironment::instance()->useFreshDataFolder();
    QVERIFY(Database::init());
}

void TestDatabaseServices::cleanup()
{
    // Several tests release the database themselves, so this call must also work on a database
    // that is already released.
    Database::release();
}

// The journal that SQLite keeps beside a file in exclusive mode is left out.
QStringList TestDatabaseServices::dataFolderFiles() const
{
    QStringList files = QDir(dataPath).entryList(QDir::Files, QDir::Name);
    files.removeAll("Zvedoc.db-journal");
    return files;
}

void TestDatabaseServices::variableNeverStoredIsEmpty()
{
    // A key that was never set gives an empty string, not an error.
    const QString value = Database::variable("RegionCode");
    QVERIFY(value.isEmpty());
}

void TestDatabaseServices::setVariableTwiceKeepsOneRow()
{
    QVERIFY(Database::setVariable("City", "Тула"));
    QVERIFY(Database::setVariable("City", "Орёл"));
    QCOMPARE(Database::variable("City"), QString("Орёл"));
    // The count of 1 shows that the second set updated the existing row instead of adding one.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Variables"), QString("1"));
}

void TestDatabaseServices::variableRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    // Apostrophes and a complete SQL statement in the value: if the value were pasted into the SQL
    // text, the statement would break or run.
    QTest::newRow("apostrophes") << "OrgName_1" << "ГБПОУ 'Колледж им. О'Нила'";
    QTest::newRow("statement in the value") << "OrgName_1" << "x'); DELETE FROM Variables; --";
    QTest::newRow("quotes and backslash") << "Boss_2" << "\"Иванов\" \\ И.И.";
    // Checks the same for the key side of the write and the read.
    QTest::newRow("apostrophe in the key") << "Boss'1" << "Петров";
    QTest::newRow("empty value") << "Date" << "";
}

void TestDatabaseServices::variableRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    // Two other variables are stored first so that any damage from the row's value, such as the
    // DELETE, would show up as lost or changed rows.
    QVERIFY(Database::setVariable("City", "Тула"));
    QVERIFY(Database::setVariable("RegionCode", "71"));
    QVERIFY(Database::setVariable(name, value));
    QCOMPARE(Database::variable(name), value);
    QCOMPARE(Database::variable("City"), QString("Тула"));
    QCOMPARE(Database::variable("RegionCode"), QString("71"));
    // The rows never use City or RegionCode as their key, so exactly three rows prove that nothing
    // was deleted or added twice.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Variables"), QString("3"));
}

void TestDatabaseServices::variableKeyIsMatchedWithLike_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same key") << "OrgName_1" << "Колледж";
    // SQLite's LIKE ignores case only for ASCII letters, so the lowercase key still finds
    // OrgName_1.
    QTest::newRow("Latin case ignored") << "orgname_1" << "Колледж";
    // The empty result shows that the looked-up key is the LIKE pattern: "OrgName11" has no
    // wildcard and does not match the stored "OrgName_1".
    QTest::newRow("underscore is any one character") << "OrgName11" << "";
    // A quoted condition inside the key must not make the lookup match every row.
    QTest::newRow("statement in the key") << "x' OR '1'='1" << "";
    QTest::newRow("other key") << "City" << "Тула";
}

void TestDatabaseServices::variableKeyIsMatchedWithLike()
{
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(Database::setVariable("City", "Тула"));
    QVERIFY(Database::setVariable("OrgName_1", "Колледж"));
    QCOMPARE(Database::variable(key), expected);
}

void TestDatabaseServices::registryQuestions()
{
    QCOMPARE(Database::mainTable(), QString("SpoDocuments"));
    QCOMPARE(Database::mainPrimaryKeyName(), QString("spoId"));
    // Compared as an ordered list, so the order is checked too; ModuleDetails has a column list
    // below but is not in this list.
    QCOMPARE(Database::additionalTables(),
             QStringList({"AttestationDetails", "CourseworkDetails", "DisciplineDetails", "PracticeDetails",
                          "ProductionPracticeDetails", "SpoFrdo", "StudyPracticeDetails"}));
}

void TestDatabaseServices::columnList_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("all");
    QTest::addColumn<QString>("expected");
    // With all false, the first two columns, moduleId and spoId, are left out, and the other five
    // stay in table order.
    QTest::newRow("module, copied only") << "ModuleDetails" << false
        << "moduleName, moduleCount, moduleCountAudit, moduleRate, moduleExamCount";
    QTest::newRow("module, all") << "ModuleDetails" << true
        << "moduleId, spoId, moduleName, moduleCount, moduleCountAudit, moduleRate, moduleExamCount";
    QTest::newRow("variables, copied only") << "Variables" << false << "Name, Value";
    // A name that is not registered, here a view, gives an empty string even with all true.
    QTest::newRow("not registered") << "ViewSpoDetails" << true << "";
}

void TestDatabaseServices::columnList()
{
    QFETCH(QString, table);
    QFETCH(bool, all);
    QFETCH(QString, expected);
    QCOMPARE(Database::columnList(table, all), expected);
}

void TestDatabaseServices::distinctValues_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("limit");
    QTest::addColumn<bool>("alphabetical");
    QTest::addColumn<QStringList>("expected");

    // Counts: "b" twice, "a" once, "B" once; matching is case-sensitive, so "B" and "b" are
    // separate values. By use, "b" comes first and the tie between "a" and "B" goes by code order
    // ("B" < "a"). Alphabetically, case is ignored, so "a" comes first, and the tie between "B"
    // and "b" again goes by code order.
    const QStringList mixed{"b", "a", "B", "b"};
    QTest::newRow("by use") << mixed << 0 << false << QStringList({"b", "B", "a"});
    QTest::newRow("alphabetical, ties keep code order") << mixed << 0 << true << QStringList({"a", "B", "b"});
    // Counts are л 3, м 2 and к 1, so the order by use is л, м, к.
    QTest::newRow("most used first") << QStringList({"к", "м", "м", "л", "л", "л"}) << 0 << false
                                     << QStringList({"л", "м", "к"});
    // " Тула " is trimmed and merges with "Тула", and the empty and all-space values are dropped,
    // which leaves Орёл and Тула.
    QTest::newRow("trimmed, blanks skipped") << QStringList({" Тула ", "Тула", "", "   ", "Орёл"}) << 0 << true
                                            << QStringList({"Орёл", "Тула"});
    QStringList many;
    QStringList firstTen;
    // Two-digit zero padding makes text order match number order ("Значение 09" comes before
    // "Значение 10"), so the first ten in alphabetical order are the first ten made here.
    for (int i = 0; i < 25; ++i)
        many << QString("Значение %1").arg(i, 2, 10, QChar('0'));
    firstTen = many.mid(0, 10);
    QTest::newRow("limit 10 of 25") << many << 10 << true << firstTen;
    // A limit of 0 means no limit: all 25 values come back.
    QTest::newRow("limit 0 gives all") << many << 0 << true << many;
    // The table only gets the NULL row added in distinctValues, so even with limit 5 the result is
    // empty.
    QTest::newRow("empty table") << QStringList() << 5 << false << QStringList();
}

void TestDatabaseServices::distinctValues()
{
    QFETCH(QStringList, stored);
    QFETCH(int, limit);
    QFETCH(bool, alphabetical);
    QFETCH(QStringList, expected);
    for (const QString &value : stored) {
        // Each value is bound, not pasted into SQL, so blanks and spaces reach the table
        // unchanged.
        QSqlQuery insert;
        insert.prepare("INSERT INTO Bosses (bossFio) VALUES (?)");
        insert.addBindValue(value);
        QVERIFY(Database::exec(insert));
    }
    // Every row also gets one NULL value, which must never appear in the result; the test deletes
    // the returned query, so the caller owns it.
    delete Database::query("INSERT INTO Bosses (bossFio) VALUES (NULL)");
    QCOMPARE(Database::distinctValues("Bosses", "bossFio", limit, alphabetical), expected);
}

void TestDatabaseServices::tableModelIsSharedAndNotSelected()
{
    delete Database::query("INSERT INTO Bosses (bossFio) VALUES ('Иванов И.И.')");
    QSqlTableModel *model = Database::tableModel("Bosses");
    QVERIFY(model);
    // A second request for the same table returns the same pointer, while another table gets a
    // different one: models are kept per table name.
    QCOMPARE(Database::tableModel("Bosses"), model);
    QVERIFY(Database::tableModel("ModuleDetails") != model);
    QCOMPARE(model->tableName(), QString("Bosses"));
    // The inserted row is not counted yet, so tableModel does not run select; the caller has to
    // call select before reading rows.
    QCOMPARE(model->rowCount(), 0);
    QVERIFY(model->select());
    QCOMPARE(model->rowCount(), 1);
}

void TestDatabaseServices::fileIsLockedForOthers()
{
    // A write comes first: in SQLite's exclusive locking mode, the lock that keeps readers out is
    // taken on the first write and then held.
    QVERIFY(Database::setVariable("City", "Тула"));
    verifyLockedForOthers();

    // The same check, repeated from a separate process.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ZV_LOCK_PROBE", Database::databaseFilePath());
    probe.setProcessEnvironment(env);
    // Starts this same test program; main sees ZV_LOCK_PROBE and runs the probe instead of the
    // tests.
    probe.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(probe.waitForFinished(30000));
    QCOMPARE(QString::fromUtf8(probe.readAllStandardOutput()).trimmed(), QString("ERROR database is locked"));

    Database::release();
    // After release the lock is gone, and a new connection reads the value written before, so
    // release kept the committed data.
    QCOMPARE(SqlHelpers::scalarInFile(Database::databaseFilePath(), "SELECT value FROM Variables"), QString("Тула"));
}

void TestDatabaseServices::backupWritesAWholeCopy()
{
    QVERIFY(Database::setVariable("OrgName_1", "Колледж"));
    const QString target = dataPath + "/Zvedoc-backup-2026-01-15";
    QString error;
    QVERIFY2(Database::backup(target, &error), qPrintable(error));
    // integrity_check returning "ok" shows the copy is a complete database, not part of one.
    QCOMPARE(SqlHelpers::scalarInFile(target, "PRAGMA integrity_check"), QString("ok"));
    QCOMPARE(SqlHelpers::scalarInFile(target, "SELECT value FROM Variables WHERE name = 'OrgName_1'"), QString("Колледж"));
    // Only the copy and the live file are in the folder, so the backup leaves no temporary file
    // behind.
    QCOMPARE(dataFolderFiles(), QStringList({"Zvedoc-backup-2026-01-15", "Zvedoc.db"}));
    // The live database still answers after the backup.
    QCOMPARE(Database::variable("OrgName_1"), QString("Колледж"));
}

void TestDatabaseServices::backupReplacesAnOlderCopy()
{
    const QString target = dataPath + "/copy.db";
    // Plain text at the target path: the backup must replace it with a real database.
    QVERIFY(TestFiles::writeFile(target, "an older copy"));
    QVERIFY(Database::setVariable("City", "Тула"));
    QVERIFY(Database::backup(target));
    QCOMPARE(SqlHelpers::scalarInFile(target, "SELECT value FROM Variables WHERE name = 'City'"), QString("Тула"));
    QCOMPARE(dataFolderFiles(), QStringList({"Zvedoc.db", "copy.db"}));
}

void TestDatabaseServices::failedBackupKeepsThePreviousCopy()
{
    const QString target = dataPath + "/copy.db";
    QVERIFY(TestFiles::writeFile(target, "the previous copy"));
    // 200000 characters make the copy much larger than the 64 KiB limit below, so writing it must
    // fail.
    QString blob(200000, QChar('z'));
    QVERIFY(Database::setVariable("Blob", blob));
    bool ok = true;
    QString error;
    {
        // The limit exists only inside this block, so it covers the backup call alone and not the
        // checks that follow.
        FileSizeLimit limit(64 * 1024);
        ok = Database::backup(target, &error);
    }
    QVERIFY(!ok);
    QVERIFY2(error.startsWith("Не удалось записать резервную копию"), qPrintable(error));
    // The earlier file is unchanged byte for byte, and no extra file appears, so a failed backup
    // neither damages nor replaces the old copy.
    QCOMPARE(TestFiles::readFile(target), QByteArray("the previous copy"));
    QCOMPARE(dataFolderFiles(), QStringList({"Zvedoc.db", "copy.db"}));
    QCOMPARE(Database::variable("Blob"), blob);

    QString missingFolderError;
    // A target inside a folder that does not exist fails and sets an error text.
    QVERIFY(!Database::backup(dataPath + "/no/such/folder/copy.db", &missingFolderError));
    QVERIFY(!missingFolderError.isEmpty());
}

// Wherever the disk fills up, neither the partial copy nor its journal stays behind.
void TestDatabaseServices::backupOnAFullDiskLeavesNothing_data()
{
    QTest::addColumn<int>("limit");
    // Limits from 0 up to 200000 make the write fail at different points, from the first byte to
    // late in the copy.
    for (int limit : {0, 512, 4096, 8192, 12288, 65536, 200000})
        QTest::newRow(qPrintable(QString("%1 bytes").arg(limit))) << limit;
}

void TestDatabaseServices::backupOnAFullDiskLeavesNothing()
{
    QFETCH(int, limit);
    QVERIFY(Database::setVariable("Blob", QString(120000, QChar('z'))));
    // A separate new folder, listed below with QDir::Hidden, so any partial copy, journal or
    // hidden temporary file would show up.
    const QString folder = TestEnvironment::instance()->root() + "/backups";
    QVERIFY(QDir().mkpath(folder));
    bool ok = true;
    QString error;
    {
        FileSizeLimit sizeLimit(rlim_t(limit + 1));
        ok = Database::backup(folder + "/copy.db", &error);
    }
    QVERIFY(!ok);
    QVERIFY2(error.startsWith("Не удалось записать резервную копию"), qPrintable(error));
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    // Removed so the next data row starts without this folder.
    QVERIFY(QDir(folder).removeRecursively());
}

void TestDatabaseServices::backupRefusesTheLiveFile_data()
{
    QTest::addColumn<bool>("roundabout");
    QTest::newRow("same path") << false;
    QTest::newRow("other spelling") << true;
}

void TestDatabaseServices::backupRefusesTheLiveFile()
{
    QFETCH(bool, roundabout);
    // The roundabout path goes into the data folder, up to its parent and back in by name, so
    // "/p/d/./../d/x" names the same file as "/p/d/x"; the backup has to compare resolved paths,
    // not text.
    const QString target = roundabout ? dataPath + "/./../" + QFileInfo(dataPath).fileName() + "/Zvedoc.db"
                                      : Database::databaseFilePath();
    QVERIFY(Database::setVariable("City", "Тула"));
    QString error;
    QVERIFY(!Database::backup(target, &error));
    QVERIFY2(error.contains("рабочей базы данных"), qPrintable(error));
    QCOMPARE(Database::variable("City"), QString("Тула"));
    // After the refusal the live file is still the only file and still holds its data.
    QCOMPARE(dataFolderFiles(), QStringList({"Zvedoc.db"}));
}

void TestDatabaseServices::restoreBringsBackTheCopyAndKeepsTheLiveFile()
{
    QVERIFY(Database::setVariable("City", "Тула"));
    // The copy is made outside the data folder, so the folder listings below only show what
    // restore created.
    const QString copy = TestEnvironment::instance()->root() + "/restore-source.db";
    QVERIFY(Database::backup(copy));
    QVERIFY(Database::setVariable("City", "Орёл"));
    // A model taken before restore, so the test can check how restore treats models handed out
    // earlier.
    QSqlTableModel *before = Database::tableModel("Variables");

    QString error;
    QString previous;
    QVERIFY2(Database::restore(copy, &error, &previous), qPrintable(error));
    QCOMPARE(Database::variable("City"), QString("Тула"));
    // After restore, tableModel gives a new model, and the old pointer can still select without
    // failing.
    QVERIFY(Database::tableModel("Variables") != before);
    QVERIFY(before->select());
    // The restored database has its six views again.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'"), QString("6"));

    // Named apart from the safety copies of the start-up.
    const QStringList kept = QDir(dataPath).entryList({"Zvedoc_before-restore_*.bak"}, QDir::Files);
    // Exactly one copy of the replaced database is kept.
    QCOMPARE(kept.size(), 1);
    // previous reports the full path of that kept copy.
    QCOMPARE(previous, dataPath + "/" + kept.first());
    // The kept copy holds the value from just before the restore, Орёл, not the restored Тула.
    QCOMPARE(SqlHelpers::scalarInFile(dataPath + "/" + kept.first(), "SELECT value FROM Variables WHERE name = 'City'"),
             QString("Орёл"));
    QCOMPARE(dataFolderFiles(), QStringList({"Zvedoc.db", kept.first()}));

    // The restored file is locked against other programs again.
    verifyLockedForOthers();
}

void TestDatabaseServices::restoreRefusesBadSources_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("errorStart");
    // %1 in each expected error is filled with the source path, and the whole error text must
    // match.
    QTest::newRow("missing") << "missing" << "Файл '%1' не найден";
    QTest::newRow("the live file") << "live" << "Нельзя восстановить базу данных из её собственного файла '%1'";
    QTest::newRow("text file") << "text" << "Файл '%1' повреждён или не является базой данных";
    QTest::newRow("damaged database") << "damaged" << "Файл '%1' повреждён или не является базой данных";
    QTest::newRow("empty file") << "empty" << "Файл '%1' не является базой данных документов";
    QTest::newRow("other database") << "other" << "Файл '%1' не является базой данных документов";
}

void TestDatabaseServices::restoreRefusesBadSources()
{
    QFETCH(QString, kind);
    QFETCH(QString, errorStart);
    const QString root = TestEnvironment::instance()->root();
    QString source = root + "/source-" + kind + ".db";
    // Clears a file left by an earlier run, so "missing" is truly missing and "other" starts from
    // a new file.
    QFile::remove(source);
    if (kind == "live") {
        source = dataPath + "/../" + QFileInfo(dataPath).fileName() + "/Zvedoc.db";
    } else if (kind == "text") {
        QVERIFY(TestFiles::writeFile(source, QByteArray("Это не база данных.\n").repeated(100)));
    } else if (kind == "empty") {
        QVERIFY(TestFiles::writeFile(source, QByteArray()));
    } else if (kind == "other") {
        // Opening a path that does not exist creates a database with one unrelated table; an empty
        // result means the statement succeeded.
        QCOMPARE(SqlHelpers::scalarInFile(source, "CREATE TABLE Something (x)"), QString());
    } else if (kind == "damaged") {
        QVERIFY(Database::setVariable("Blob", QString(20000, QChar('z'))));
        QVERIFY(Database::backup(source));
        QByteArray bytes = TestFiles::readFile(source);
        // The first 4096 bytes are left as they are, so the start of the file still looks like a
        // database, and every seventh byte after that is overwritten.
        for (int i = 4096; i < bytes.size(); i += 7)
            bytes[i] = char(0xA5);
        QVERIFY(TestFiles::writeFile(source, bytes));
    }
    // Set after the source is prepared, so the checks below can show that the live data survived
    // the refused restore.
    QVERIFY(Database::setVariable("City", "Тула"));
    const QStringList filesBefore = dataFolderFiles();

    QString error;
    QVERIFY(!Database::restore(source, &error));
    QCOMPARE(error, errorStart.arg(source));
    QCOMPARE(Database::variable("City"), QString("Тула"));
    // The live database can still be written after the refusal.
    QVERIFY(Database::setVariable("City", "Орёл"));
    QCOMPARE(dataFolderFiles(), filesBefore);
}

void TestDatabaseServices::restoreThatCannotCopyKeepsTheLiveDatabase()
{
    // The blob makes the restore source larger than the 64 KiB limit used below.
    QVERIFY(Database::setVariable("Blob", QString(200000, QChar('z'))));
    const QString source = TestEnvironment::instance()->root() + "/large-source.db";
    QFile::remove(source);
    QVERIFY(Database::backup(source));
    QVERIFY(Database::setVariable("City", "Тула"));
    const QStringList filesBefore = dataFolderFiles();

    bool ok = true;
    QString error;
    {
        FileSizeLimit limit(64 * 1024);
        ok = Database::restore(source, &error);
    }
    QVERIFY(!ok);
    // The error names both the source and the live file path.
    QCOMPARE(error, QString("Не удалось скопировать '%1' в '%2'").arg(source, Database::databaseFilePath()));
    QCOMPARE(Database::variable("City"), QString("Тула"));
    QVERIFY(Database::setVariable("City", "Орёл"));
    // The failed copy leaves no extra or partial file in the data folder.
    QCOMPARE(dataFolderFiles(), filesBefore);
}

void TestDatabaseServices::updateNoticeOnceAfterNewVersion()
{
    QSettings *settings = Database::userSettings();
    // An older version number is stored, so the next check must see a version change.
    settings->setValue("Zvedoc/last_started_version", "0.7.9");
    ModalAnswerer answerer;
    answerer.expectBox("Внимание!", "Похоже, что вы установили новую версию программы");
    Database::checkLastStartedVersion();
    QVERIFY(answerer.allAnswered());
    QVERIFY(answerer.seen().first().text.endsWith(
        "Инструменты - Настройки программы -  Расположение файлов и нажать на кнопку "
        "'Восстановит шаблоны по умолчанию'"));
    // Once the notice has been shown, the stored number becomes the current version, so the notice
    // is not shown at the next start.
    QCOMPARE(settings->value("Zvedoc/last_started_version").toString(), QString("0.8.0"));

    // Any box would be rejected now; one expectation still pending and one box seen in total show
    // that the second check showed nothing.
    answerer.expectAnyAndReject();
    Database::checkLastStartedVersion();
    QCOMPARE(answerer.pending(), 1);
    QCOMPARE(answerer.seen().size(), 1);
}

void TestDatabaseServices::releaseWritesTheSettings()
{
    Database::userSettings()->setValue("Zvedoc/showBanner", false);
    Database::dataSettings()->setValue("HideZeroInDate", true);
    // The file names are taken before release, so the files can be read afterwards without going
    // through Database.
    const QString userFile = Database::userSettings()->fileName();
    const QString dataFile = Database::dataSettings()->fileName();
    Database::release();
    // Fresh QSettings objects read from disk, so a match proves release wrote the values to the
    // files; booleans come back as the text "false" and "true".
    QCOMPARE(QSettings(userFile, QSettings::IniFormat).value("Zvedoc/showBanner").toString(), QString("false"));
    QCOMPARE(QSettings(dataFile, QSettings::IniFormat).value("HideZeroInDate").toString(), QString("true"));
}

// The log writes to the file it was given; after release it must not set up the folders again.
void TestDatabaseServices::logLineAfterReleaseSetsUpNothing()
{
    // The log file is in the settings path, which the data folder removal below does not touch.
    const QString logPath = Database::settingsPath() + "/debug.txt";
    setDebugLogPath(logPath);
    Database::release();
    QVERIFY(QDir(dataPath).removeRecursively());
    // Calls the message handler directly, as a logging call after release would.
    messageHandler(QtDebugMsg, QMessageLogContext(), "после закрытия базы");
    // The data folder is still missing, so writing a log line did not create it again.
    QVERIFY(!QFileInfo::exists(dataPath));
    QFile log(logPath);
    QVERIFY(log.open(QIODevice::ReadOnly));
    QVERIFY(log.readAll().endsWith(QString("после закрытия базы\n").toUtf8()));
}

// Without the program's exclusive lock a reader on another connection can refuse the commit
// (SQLITE_BUSY), and SQLite then keeps the transaction open: the savepoint must end it itself.
void TestDatabaseServices::savepointThatCannotBeReleasedLeavesNoTransaction()
{
    // Releases Database so this test can open its own connection under the default name; the
    // helpers and SqlSavepoint below take no connection, so they act on this file.
    Database::release();
    const QString path = dataPath + QStringLiteral("/savepoint.db");
    NamedConnection program(QLatin1String(QSqlDatabase::defaultConnection), path,
                            QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    QVERIFY(program.open());
    QCOMPARE(SqlHelpers::run("CREATE TABLE Kept (value INTEGER)"), QString());
    SqlHelpers::SideConnection reader(path, SqlHelpers::SideConnection::FailAtOnceWhenLocked);
    QCOMPARE(reader.run("BEGIN"), QString());
    // The reader's open transaction and read keep a shared lock until its COMMIT, which makes the
    // savepoint's commit fail.
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM Kept"), QString("0"));
    {
        SqlSavepoint refused(QStringLiteral("refused"));
        QVERIFY(refused.isOpen());
        QCOMPARE(SqlHelpers::run("INSERT INTO Kept VALUES (1)"), QString());
        // The commit is refused, and no transaction is left open on the program's connection.
        QVERIFY(!refused.commit());
        QVERIFY(!transactionIsOpen(program.db()));
        QVERIFY2(refused.errorText().contains(QStringLiteral("занят другой программой")),
                 qPrintable(refused.errorText()));
    }
    // Ending the savepoint's scope after the refused commit does not start or leave a transaction
    // either.
    QVERIFY(!transactionIsOpen(program.db()));
    QCOMPARE(reader.run("COMMIT"), QString());

    SqlSavepoint later(QStringLiteral("later"));
    QCOMPARE(SqlHelpers::run("INSERT INTO Kept VALUES (2)"), QString());
    QVERIFY(later.commit());
    QVERIFY(!transactionIsOpen(program.db()));
    // The reader sees only 2: the refused insert of 1 was rolled back, and the later savepoint
    // committed normally.
    QCOMPARE(reader.scalar("SELECT group_concat(value) FROM Kept"), QString("2"));
}

// Run at every opening: a transaction it left open would be joined by the first edit dialog.
void TestDatabaseServices::viewsWhoseCommitIsRefusedLeaveNoTransaction()
{
    QSqlDatabase program = QSqlDatabase::database();
    // Without the exclusive lock another connection can read the file and so refuse the commit.
    QCOMPARE(SqlHelpers::run("PRAGMA locking_mode = NORMAL"), QString());
    QCOMPARE(SqlHelpers::run("PRAGMA busy_timeout = 0"), QString());
    // This read runs while normal locking mode is already set.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Variables"), QString("0"));
    SqlHelpers::SideConnection reader(Database::databaseFilePath(), SqlHelpers::SideConnection::FailAtOnceWhenLocked);
    QCOMPARE(reader.run("BEGIN"), QString());
    QCOMPARE(reader.scalar("SELECT COUNT(*) FROM Variables"), QString("0"));

    // Runs while the reader's transaction holds its shared lock, so the commit of the views is
    // refused.
    Database::updateViews();
    QVERIFY(!transactionIsOpen(program));
    QCOMPARE(reader.run("COMMIT"), QString());
    QVERIFY(Database::setVariable(QStringLiteral("City"), QStringLiteral("Тула")));
    // After the reader commits, the program's write goes through and the reader sees it, so
    // nothing was left holding the file.
    QCOMPARE(reader.scalar("SELECT Value FROM Variables WHERE Name = 'City'"), QString("Тула"));
}

int main(int argc, char **argv)
{
    // The environment variable is set only in the child started by fileIsLockedForOthers.
    if (qEnvironmentVariableIsSet("ZV_LOCK_PROBE"))
        return runLockProbe(argc, argv);
    return runTestObject<TestDatabaseServices>(argc, argv);
}

#include "tst_database_services.moc"
