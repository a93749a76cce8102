/*
 * Runs the program's own long operations in a child copy of this executable and kills it with
 * SIGKILL at evenly spread moments, to show that each operation leaves only committed states
 * behind. main picks the side: the child side runs when the scenario variable is set, otherwise
 * the parent side runs the tests. initTestCase builds one data folder with many records and stores
 * its content hash. Each test copies that folder. killAtManyPoints then runs the scenario once to
 * its end to time it, and again killed at six moments measured from the child's START line. After
 * every kill the test compares content hashes and bytes with the allowed states, then opens the
 * folder again under a dialog watcher that fails on any question.
 */
#include "ZvReport/reportpage.h"
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "dialogs/datafoldertransfer.h"
#include "dialogs/edittransaction.h"
#include "editdialogsetup.h"
#include "modalanswerer.h"
#include "print/reportlist.h"
#include "printoutput.h"
#include "registry/exportprofile.h"
#include "registry/xlsxexport.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QtTest>

#include <cstdio>

// The program's own code, run in a child process and killed with SIGKILL at many points of a long
// operation (a backup, a restore, the structure repair at start, template saves, exports, the move of
// the data folder) and while the supplement editor holds unsaved rows (the document editor is killed
// so in its own test). After every kill the database passes integrity_check and holds exactly a state that was
// committed, no older file is lost, and the next start asks nothing.
class CrashSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void backup();
    void restore();
    void structureRepairAtStart();
    void templateSave();
    void exportOverAnOlderFile();
    void dataFolderMove();
    void supplementEditorHoldingUnsavedRows();

private:
    // What one child run leaves behind: the data folder it worked on and all it printed, with
    // stdout and stderr merged.
    struct Kill
    {
        QString dataPath;
        QString output;
    };
    // Runs the scenario on a copy of the folder once to its end, then kills it at evenly spread
    // moments of that run; returns the data folder of every killed run.
    QList<Kill> killAtManyPoints(const QString &scenario, const QString &preparedFolder);
    // Copies the prepared folder into a fresh run folder, starts the child, waits for START and
    // then sleeps killAfterMs before killing it; a negative killAfterMs lets it run to its end,
    // and durationMs, when given, receives the time from START to exit.
    Kill runChild(const QString &scenario, const QString &preparedFolder, int killAfterMs, qint64 *durationMs);
    // Opens the folder as the next start does and fails the test on any question it asks.
    void verifyNextStartAsksNothing(const QString &dataPath);

    // Built once in initTestCase and never changed afterwards; every scenario copies it rather
    // than working on it.
    QString recordsFolder;   // a data folder whose database holds many records
    // Content hash of recordsFolder's database, the committed state that most scenarios must find
    // after every kill.
    QString recordsState;
    // Numbers the run folders run1, run2, ... so that no child reuses another child's files.
    int childCount = 0;
};

namespace {

// Kills per scenario, at 0/6, 1/6, ... 5/6 of the measured run, so the first kill comes right
// after START.
constexpr int killPoints = 6;
// Set only in the child's environment; its presence makes main take the child side and its value
// names the scenario.
const char scenarioVariable[] = "ZV_CRASH_SCENARIO";

// Every row of every table, as text, in a hash: two files with one hash hold the same records.
QString stateOf(const QString &databasePath)
{
    SqlHelpers::SideConnection raw(databasePath);
    if (!raw.isOpen())
        return QStringLiteral("not opened: ") + raw.openError();
    // A damaged file gives one fixed text, so it can never equal a stored hash.
    if (raw.scalar(QStringLiteral("PRAGMA integrity_check")) != QLatin1String("ok"))
        return QStringLiteral("damaged");
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Tables are hashed in name order and rows in rowid order, so the same records give the same
    // hash however the pages are laid out in the file.
    const QList<QVariantList> tables = raw.rows(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    for (const QVariantList &table : tables) {
        const QString name = table.value(0).toString();
        hash.addData(name.toUtf8());
        // Values are compared as text, so 36 stored as an integer and '36' stored as text hash
        // alike; the 0x1f after each value keeps 'ab','c' apart from 'a','bc'.
        for (const QVariantList &row : raw.rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name)))
            for (const QVariant &value : row)
                hash.addData((value.toString() + QLatin1Char('\x1f')).toUtf8());
    }
    return QString::fromLatin1(hash.result().toHex());
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as the bytes "missing", so a vanished file compares
    // unequal to any file with real content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("missing");
}

bool copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + QLatin1Char('/') + entry.fileName();
        // Recurses into subfolders and stops at the first failure; QFile::copy does not overwrite,
        // so the target must start without these files.
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

QStringList backupsIn(const QString &folder, const QString &pattern)
{
    QStringList paths;
    // Looks only at files directly in folder that match the wildcard pattern, without recursing.
    for (const QFileInfo &file : QDir(folder).entryInfoList({pattern}, QDir::Files))
        paths << file.filePath();
    return paths;
}

// Child side ----------------------------------------------------------------------------------------

void say(const char *word)
{
    // Flushed at once because stdout into a pipe is buffered, and the parent times its kills from
    // the moment it reads this word.
    std::printf("%s\n", word);
    std::fflush(stdout);
}

// A template saved again and again, each time a little different, so a kill meets a save in progress.
void saveTemplateRepeatedly(const QString &path)
{
    ReportPage page;
    QString reason;
    // A template that fails to load ends the scenario before START, and runScenario then prints
    // DONE.
    if (!page.load(path, &reason))
        return;
    say("START");
    for (int round = 1; round <= 200; ++round) {
        // Alternates the page count (round 1 gives 2, round 2 gives 1) so that every save differs
        // from the file on disk; templateSave accepts either count.
        page.setPagesCount(round % 2 + 1);
        if (!page.save(path))
            return;
    }
}

void exportRepeatedly(const QString &target)
{
    ExportProfiles profiles;
    addStandardExportProfiles(profiles);
    QList<int> ids;
    // Every record that is not a template goes into each export.
    for (const QString &id : SqlHelpers::column(QStringLiteral("SELECT spoId FROM SpoDocuments WHERE isTemplate = 0")))
        ids << id.toInt();
    say("START");
    QString error;
    // Five writes over the same target, so the kills meet writes over an existing workbook; any
    // result other than Written ends the loop.
    for (int round = 0; round < 5; ++round)
        if (XlsxExport::write(profiles.value(QStringLiteral("export")), ids, target, QXlsx::Format(), QXlsx::Format(), &error)
            != XlsxExport::Result::Written)
            return;
}

// The preferences' move of the data folder, step by step as its dialog takes them.
void moveDataFolder(const QString &data)
{
    const QString moved = data + QStringLiteral("-moved");
    DataFolderTransfer transfer(data, moved);
    // The new folder must be created and its lock taken before the copy; otherwise nothing is
    // copied and START is never printed.
    if (!QDir().mkpath(moved) || transfer.claimDestination() != WorkLock::Result::Taken)
        return;
    say("START");
    QString failedFile;
    QString reason;
    // The callback answers false for every file it is asked about; a failed copy ends the scenario
    // before the settings change.
    if (!transfer.copyAll([](const QString &) { return false; }, &failedFile, &reason))
        return;
    QSettings *settings = Database::userSettings();
    // Order matters: the copy must be whole, then the settings name the new folder, and only after
    // a successful sync are the sources removed, so the folder the settings name is expected to
    // hold everything at every kill.
    settings->setValue(QStringLiteral("Zvedoc/dataPath"), moved);
    settings->sync();
    if (settings->status() != QSettings::NoError)
        return;
    // The database is closed before the sources it was opened from are removed.
    Database::close();
    transfer.removeCopiedSources();
}

// The supplement editor of a record with an edited row and more new rows than SQLite's page cache
// holds, so the database file itself is written before any commit; killed while it holds them.
int holdUnsavedSupplementRows()
{
    // Editor for record 1, made non-modal so that exec below runs the event loop while the window
    // stays open.
    auto *dialog = new AdditionalEditDialog(nullptr);
    dialog->loadSql(1);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    // Exit codes 4 and 5 tell the set-up failures apart in the child's output.
    if (!waitForEditDialogSetUp(dialog))
        return 4;
    auto *disciplines = dialog->findChild<QTableView *>(QStringLiteral("tableViewDisciplines"));
    // Edits column 2 of the first discipline row; the editor must then have an open edit
    // transaction, or the scenario would not be holding unsaved rows.
    if (!disciplines || !disciplines->model()->setData(disciplines->model()->index(0, 2), QStringLiteral("НЕСОХРАНЕНО"))
        || !EditTransaction::isOpen())
        return 5;
    // 20000 rows, each with more than 80 hex characters drawn from 40 random bytes, are more than
    // the page cache holds.
    SqlHelpers::run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                   "INSERT INTO DisciplineDetails (spoId, disciplineName) "
                                   "SELECT 1, 'Несохранённая ' || i || hex(randomblob(40)) FROM n"));
    say("START");
    // Runs until killed; supplementEditorHoldingUnsavedRows kills it as soon as START arrives.
    return QApplication::exec();
}

int runScenario(const QString &scenario)
{
    const QString data = Database::dataPath();
    // For repair, START comes before Database::init, because the structure repair runs inside init
    // and is the part that gets killed.
    if (scenario == QLatin1String("repair"))
        say("START");
    if (!Database::init())
        return 1;
    if (scenario == QLatin1String("backup")) {
        say("START");
        // Three backups to the same path, each one written over the last.
        for (int round = 0; round < 3; ++round)
            Database::backup(data + QStringLiteral("/copy.bak"));
    } else if (scenario == QLatin1String("restore")) {
        say("START");
        Database::restore(data + QStringLiteral("/source/restore.db"));
    } else if (scenario == QLatin1String("template")) {
        saveTemplateRepeatedly(data + QStringLiteral("/reports/id120.zvrpt"));
    } else if (scenario == QLatin1String("export")) {
        exportRepeatedly(data + QStringLiteral("/export.xlsx"));
    } else if (scenario == QLatin1String("move")) {
        moveDataFolder(data);
    } else if (scenario == QLatin1String("supplement")) {
        return holdUnsavedSupplementRows();
    }
    say("DONE");
    return 0;
}

int runChildScenario(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The program's own organization and application names, so settings and folders resolve as the
    // program would resolve them.
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
    ReportList::init();
    return runScenario(qEnvironmentVariable(scenarioVariable));
}

}

// Parent side ---------------------------------------------------------------------------------------

namespace {

// The next start of the program itself on the folder its settings name, ended once its log says
// the start is over (the spelling dictionary is the last thing it loads).
bool startAgain(const QString &root, const QString &dataPath)
{
    // Environment for a start rooted at root whose settings name dataPath.
    const QProcessEnvironment env = TestEnvironment::childEnvironment(root, dataPath);
    TestEnvironment::keepServersLocal(dataPath);
    const QString logPath = root + QStringLiteral("/cfg/VuDadavaza/debug.txt");
    // Removed first, so the marker searched for below can only come from this start.
    QFile::remove(logPath);
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(ZV_PROGRAM_PATH), QStringList());
    program.waitForStarted();
    bool started = false;
    QElapsedTimer clock;
    clock.start();
    // Polls every 50 ms for up to 60 s until the log shows the spell checker's init, and stops
    // early if the program exits on its own.
    while (!started && program.state() == QProcess::Running && clock.elapsed() < 60000) {
        program.waitForFinished(50);
        started = fileBytes(logPath).contains("SpellChecker::init()");
    }
    // Killed once started: only the clearing work done at start matters here, not a clean exit.
    program.kill();
    program.waitForFinished();
    if (!started)
        qWarning().noquote() << "the program did not start:" << program.errorString() << fileBytes(logPath)
                             << program.readAll();
    return started;
}

// Copies in the making ("Zvedoc.db.part1") anywhere below folder.
QStringList partialCopiesIn(const QString &folder)
{
    // Matches names such as "x.db.part12"; a bare ".part" without digits does not match.
    const QRegularExpression partial(QStringLiteral("\\.part\\d+$"));
    QStringList found;
    // Hidden files are included and every subfolder is searched.
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext())
        if (partial.match(files.next()).hasMatch())
            found << files.filePath();
    return found;
}

}

void CrashSafetyTest::initTestCase()
{
    ReportList::init();
    QVERIFY(Database::init());
    QString error;
    // The print fixture's records are loaded before the bulk records below.
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/print_documents.sql"), &error), qPrintable(error));
    // Enough records that every operation below takes a while.
    QCOMPARE(SqlHelpers::run(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                 "INSERT INTO SpoDocuments (isTemplate, fio1, fio2, fio3, regNumber) "
                 "SELECT 0, 'Фамилия' || i, 'Имя', 'Отчество', i FROM n")),
             QString());
    // Five discipline rows for every record, which comes to about a hundred thousand rows, so the
    // repair's rebuild of this table takes a while.
    QCOMPARE(SqlHelpers::run(QStringLiteral(
                 "INSERT INTO DisciplineDetails (spoId, disciplineName, disciplineCount, disciplineRate) "
                 "SELECT d.spoId, 'Дисциплина ' || k.i, 36, 'отлично' FROM SpoDocuments d, "
                 "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) SELECT i FROM n) k")),
             QString());
    recordsFolder = TestEnvironment::instance()->dataPath();
    QString failed;
    // Default templates are installed so that the reports folder holds files for templateSave and
    // dataFolderMove.
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
    // Released so the file is closed before it is hashed and before the tests copy the folder.
    Database::release();
    recordsState = stateOf(recordsFolder + QStringLiteral("/Zvedoc.db"));
}

CrashSafetyTest::Kill CrashSafetyTest::runChild(const QString &scenario, const QString &preparedFolder,
                                                int killAfterMs, qint64 *durationMs)
{
    // Each child gets its own root; its data folder lies in "data" beneath it, and dataFolderMove
    // reads the child's settings from that root.
    const QString root = TestEnvironment::instance()->root() + QStringLiteral("/run%1").arg(++childCount);
    Kill run{root + QStringLiteral("/data"), QString()};
    if (!copyFolder(preparedFolder, run.dataPath))
        return run;
    QProcessEnvironment env = TestEnvironment::childEnvironment(root, run.dataPath);
    env.insert(QLatin1String(scenarioVariable), scenario);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // This same executable; the scenario variable in env makes its main take the child side.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QByteArray output;
    // Reads until START appears, until 60 s pass without output, or until the child ends.
    while (!output.contains("START") && child.waitForReadyRead(60000))
        output += child.readAll();
    // The clock starts after START, so the measured duration and the kill delays cover only the
    // operation and not the program's start.
    QElapsedTimer clock;
    clock.start();
    // A negative delay means no kill: the child runs to its end.
    if (killAfterMs >= 0) {
        QThread::msleep(ulong(killAfterMs));
        child.kill();
    }
    // A child that has not ended within a minute is killed, so a hung run cannot stall the test.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
    }
    if (durationMs)
        *durationMs = clock.elapsed();
    // Output read before START and after it are joined, so both START and DONE can be found.
    run.output = QString::fromUtf8(output + child.readAll());
    return run;
}

QList<CrashSafetyTest::Kill> CrashSafetyTest::killAtManyPoints(const QString &scenario, const QString &preparedFolder)
{
    qint64 duration = 0;
    const Kill whole = runChild(scenario, preparedFolder, -1, &duration);
    // The full run must reach DONE, or the kill moments would be measured against a run that
    // failed; the failure is recorded and the kills still run.
    if (!whole.output.contains(QLatin1String("DONE")))
        QTest::qFail(qPrintable(QStringLiteral("the run without a kill did not finish: ") + whole.output), __FILE__,
                     __LINE__);
    qInfo() << scenario << "runs" << duration << "ms";
    QList<Kill> kills;
    for (int point = 0; point < killPoints; ++point)
        kills << runChild(scenario, preparedFolder, int(duration * point / killPoints), nullptr);
    return kills;
}

void CrashSafetyTest::verifyNextStartAsksNothing(const QString &dataPath)
{
    // The next Database::init opens this folder, as the next start would.
    TestEnvironment::instance()->setDataPath(dataPath);
    // Watches the dialogs opened during init; any dialog it did not expect ends up in
    // unexpected().
    ModalAnswerer answerer;
    const bool opened = Database::init();
    // Released before the checks so that a failure leaves no database open.
    Database::release();
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join(QLatin1Char('\n'))));
    QVERIFY(opened);
}

void CrashSafetyTest::backup()
{
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-backup");
    QVERIFY(copyFolder(recordsFolder, prepared));
    // An older backup in the place of the new one.
    QVERIFY(QFile::copy(recordsFolder + QStringLiteral("/Zvedoc.db"), prepared + QStringLiteral("/copy.bak")));
    const QByteArray olderBackup = fileBytes(prepared + QStringLiteral("/copy.bak"));

    // After each kill the live database is untouched and the backup file is either the older one
    // byte for byte or a whole new copy.
    for (const Kill &kill : killAtManyPoints(QStringLiteral("backup"), prepared)) {
        QCOMPARE(stateOf(kill.dataPath + QStringLiteral("/Zvedoc.db")), recordsState);
        const QString copy = kill.dataPath + QStringLiteral("/copy.bak");
        // A partly written backup would match neither test.
        QVERIFY2(fileBytes(copy) == olderBackup || stateOf(copy) == recordsState, qPrintable(kill.output));
        verifyNextStartAsksNothing(kill.dataPath);
    }
}

void CrashSafetyTest::restore()
{
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-restore");
    // The restore source lives in the run's data folder under "source", so every run copies it
    // along.
    QVERIFY(copyFolder(recordsFolder, prepared + QStringLiteral("/source")));
    QVERIFY(QFile::rename(prepared + QStringLiteral("/source/Zvedoc.db"), prepared + QStringLiteral("/source/restore.db")));
    // The live database differs from the copy being restored by one record.
    QVERIFY(QFile::copy(recordsFolder + QStringLiteral("/Zvedoc.db"), prepared + QStringLiteral("/Zvedoc.db")));
    {
        SqlHelpers::SideConnection raw(prepared + QStringLiteral("/Zvedoc.db"));
        QCOMPARE(raw.run(QStringLiteral("INSERT INTO SpoDocuments (isTemplate, fio1) VALUES (0, 'Живая')")), QString());
    }
    // The live file differs from the restore source by its one extra record.
    const QString liveState = stateOf(prepared + QStringLiteral("/Zvedoc.db"));

    for (const Kill &kill : killAtManyPoints(QStringLiteral("restore"), prepared)) {
        const QString state = stateOf(kill.dataPath + QStringLiteral("/Zvedoc.db"));
        // Only two states are allowed: the live database as it was, or the restored one.
        QVERIFY2(state == liveState || state == recordsState, qPrintable(kill.output));
        // The restore source is never changed, whatever moment the kill came.
        QCOMPARE(stateOf(kill.dataPath + QStringLiteral("/source/restore.db")), recordsState);
        // Once the restore has taken place, some "*before-restore*" file must hold the database it
        // replaced.
        if (state == recordsState) {
            QStringList kept;
            for (const QString &bak : backupsIn(kill.dataPath, QStringLiteral("*before-restore*")))
                kept << stateOf(bak);
            QVERIFY2(kept.contains(liveState), "the replaced database is kept");
        }
        verifyNextStartAsksNothing(kill.dataPath);
    }
}

void CrashSafetyTest::structureRepairAtStart()
{
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-repair");
    QVERIFY(copyFolder(recordsFolder, prepared));
    {
        // A column of the wrong type: the table with its hundred thousand rows is rebuilt at start.
        SqlHelpers::SideConnection raw(prepared + QStringLiteral("/Zvedoc.db"));
        // The table's CREATE statement as stored, to be reused with one column's type changed.
        const QString create = raw.scalar(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'DisciplineDetails'"));
        QVERIFY(create.contains(QLatin1String("disciplineCount")));
        // The views keep naming the table by its own name.
        QCOMPARE(raw.run(QStringLiteral("PRAGMA legacy_alter_table = ON")), QString());
        // With legacy_alter_table on, the rename does not rewrite the views, so they go on naming
        // DisciplineDetails.
        QCOMPARE(raw.run(QStringLiteral("ALTER TABLE DisciplineDetails RENAME TO OldDetails")), QString());
        // Recreates the table under its own name with disciplineCount as TEXT in place of the
        // declared INTRGER, so that init finds a wrong type and rebuilds the table.
        QCOMPARE(raw.run(QString(create).replace(QStringLiteral("'disciplineCount' INTRGER"),
                                                 QStringLiteral("'disciplineCount' TEXT"))),
                 QString());
        QCOMPARE(raw.run(QStringLiteral("INSERT INTO DisciplineDetails SELECT * FROM OldDetails")), QString());
        QCOMPARE(raw.run(QStringLiteral("DROP TABLE OldDetails")), QString());
        // Confirms the replace matched; otherwise the table would stay as it was and no repair
        // would run.
        QVERIFY(!raw.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'DisciplineDetails'"))
                     .contains(QLatin1String("'disciplineCount' INTRGER")));
    }
    // The repair may change a type but no content, so every kill, whether before, during or after
    // it, must leave this hash.
    const QString before = stateOf(prepared + QStringLiteral("/Zvedoc.db"));

    for (const Kill &kill : killAtManyPoints(QStringLiteral("repair"), prepared)) {
        QCOMPARE(stateOf(kill.dataPath + QStringLiteral("/Zvedoc.db")), before);
        verifyNextStartAsksNothing(kill.dataPath);
    }
}

void CrashSafetyTest::templateSave()
{
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-template");
    QVERIFY(copyFolder(recordsFolder, prepared));
    // Each save is whole: the template loads, has fields and holds one of the two page counts
    // written.
    for (const Kill &kill : killAtManyPoints(QStringLiteral("template"), prepared)) {
        ReportPage page;
        QString reason;
        QVERIFY2(page.load(kill.dataPath + QStringLiteral("/reports/id120.zvrpt"), &reason), qPrintable(reason));
        QVERIFY(!page.fields().isEmpty());
        QVERIFY(page.pagesCount() == 1 || page.pagesCount() == 2);
    }
}

void CrashSafetyTest::exportOverAnOlderFile()
{
    // The check reads the workbooks back with python3's zipfile module; without it the test is
    // skipped.
    if (QStandardPaths::findExecutable(QStringLiteral("python3"), {"/usr/bin"}).isEmpty())
        QSKIP("python3 reads the workbooks back");
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-export");
    QVERIFY(copyFolder(recordsFolder, prepared));
    // Any older file that is not a workbook stands at the target, so it can be told apart from a
    // finished export.
    QVERIFY(QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/README.md"), prepared + QStringLiteral("/export.xlsx")));
    const QByteArray older = fileBytes(prepared + QStringLiteral("/export.xlsx"));
    for (const Kill &kill : killAtManyPoints(QStringLiteral("export"), prepared)) {
        const QString target = kill.dataPath + QStringLiteral("/export.xlsx");
        // The older file left as it was is allowed.
        if (fileBytes(target) == older)
            continue;
        QProcess zipTest;
        // The zipfile module is asked to test the file as an archive; a zero exit code counts as a
        // whole workbook.
        zipTest.start(QStringLiteral("/usr/bin/python3"), {"-m", "zipfile", "-t", target});
        QVERIFY(zipTest.waitForFinished(60000));
        QVERIFY2(zipTest.exitCode() == 0, "a workbook in place of the older file is whole");
    }
}

void CrashSafetyTest::dataFolderMove()
{
    const QString prepared = TestEnvironment::instance()->root() + QStringLiteral("/prepared-move");
    QVERIFY(copyFolder(recordsFolder, prepared));
    // Names of the template files, which the folder that the settings name must list again after
    // every kill.
    const QStringList templates = QDir(prepared + QStringLiteral("/reports")).entryList(QDir::Files);
    QVERIFY(!templates.isEmpty());
    // Counts the kills that left a partial copy, to show the start's clean-up was really
    // exercised.
    int killsInTheCopy = 0;
    for (const Kill &kill : killAtManyPoints(QStringLiteral("move"), prepared)) {
        // The folder the settings name holds everything, whichever moment the kill came.
        const QString root = kill.dataPath.section(QLatin1Char('/'), 0, -2);
        QSettings settings(root + QStringLiteral("/cfg/VuDadavaza/settings.ini"), QSettings::IniFormat);
        const QString named = settings.value(QStringLiteral("Zvedoc/dataPath")).toString();
        // The settings name either the original folder or the "-moved" one from moveDataFolder,
        // nothing else.
        QVERIFY2(named == kill.dataPath || named == kill.dataPath + QStringLiteral("-moved"), qPrintable(named));
        QCOMPARE(stateOf(named + QStringLiteral("/Zvedoc.db")), recordsState);
        QCOMPARE(QDir(named + QStringLiteral("/reports")).entryList(QDir::Files), templates);
        // A copy killed in the making is gone after the next start, wherever the settings point.
        if (!(partialCopiesIn(kill.dataPath) + partialCopiesIn(kill.dataPath + QStringLiteral("-moved"))).isEmpty())
            ++killsInTheCopy;
        // The program itself is started on the folder the settings name; its start must clear the
        // partial copies.
        QVERIFY(startAgain(root, named));
        const QStringList left =
            partialCopiesIn(kill.dataPath) + partialCopiesIn(kill.dataPath + QStringLiteral("-moved"));
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char(' '))));
        // sync reloads the settings file that the program's start may have written.
        settings.sync();
        QVERIFY(!settings.contains(QStringLiteral("Zvedoc/unfinishedDataTransfer")));
        verifyNextStartAsksNothing(named);
    }
    // The copy takes most of the move, so kills meet copies in the making for the start to clear.
    QVERIFY(killsInTheCopy > 0);
}

void CrashSafetyTest::supplementEditorHoldingUnsavedRows()
{
    // Kill delay 0: the child is killed as soon as START is read, while the editor still holds its
    // edit and the 20000 rows.
    const Kill kill = runChild(QStringLiteral("supplement"), recordsFolder, 0, nullptr);
    QVERIFY2(kill.output.contains(QLatin1String("START")), qPrintable(kill.output));
    // Neither the edited row nor any of the new rows reached the committed state.
    QCOMPARE(stateOf(kill.dataPath + QStringLiteral("/Zvedoc.db")), recordsState);
    verifyNextStartAsksNothing(kill.dataPath);
    // Neither the kill nor the next start left a .bak file in the data folder.
    QVERIFY(QDir(kill.dataPath).entryList({"*.bak"}).isEmpty());
}

int main(int argc, char **argv)
{
    // The scenario variable is set only by runChild, so a direct run takes the test side.
    if (qEnvironmentVariableIsSet(scenarioVariable))
        return runChildScenario(argc, argv);
    return runTestObject<CrashSafetyTest>(argc, argv);
}

#include "tst_crashsafety.moc"
