// Start-up, each case printed above its floor (see withfloor.h). The database phase alone: safety
// copy, structure check and repair, views; and the real program in a fresh process until its window
// is shown with every record in the list, beside a bare window over the raw list of the same file.
// The start after a clean close trusts the file's stamp; after anything touched the file, after a
// run that did not close, and on the tenth start or a week after the last check (the periodic
// turn), the start reads the file whole (PRAGMA quick_check) first, and its floor runs the same
// quick_check. The database phase is measured warm (the file in the system's cache) and cold (its
// cached pages dropped first); the program's start warm.
#include "benchdatabase.h"
#include "programrun.h"
#include "withfloor.h"

#include "database/database.h"
#include "database/database_closestamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

namespace {

// How the last run left the file, the second argument of the start-up benchmarks.
enum class LastRun {
    TouchedOrKilled = 0, // the start checks the file whole
    ClosedCleanly = 1, // the start trusts the stamp
    ClosedOnCheckTurn = 2, // closed cleanly, but this start is the periodic whole check
};

LastRun lastRunOf(const benchmark::State &state)
{
    return LastRun(state.range(1));
}

bool checksWhole(LastRun run)
{
    return run != LastRun::ClosedCleanly;
}

QString databaseFile(int records)
{
    return BenchDatabase::folderFor(records) + QStringLiteral("/Zvedoc.db");
}

// The file's pages leave the system's cache, as after a reboot.
void dropCachedPages(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The file's pages read into the system's cache, as for a file opened every day. A warm start
// then begins alike whatever the case before it left cached: a case that reads the file whole
// must not be timed from a cold disk while its floor runs warm right after it.
void warmCachedPages(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.read(1 << 20).isEmpty()) {
    }
}

void settleCache(const QString &path, bool cold)
{
    if (cold)
        dropCachedPages(path);
    else
        warmCachedPages(path);
}

// Another modification time than the one stamped at the last clean close: the next start does not
// trust the stamp and checks the file whole, as when another program touched the file.
bool touch(const QString &path, int run)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)).addSecs(run), QFileDevice::FileModificationTime);
}

// The file as the program leaves it when it closes: opened (checked whole when its stamp asks for
// it) and closed cleanly; on the check's turn, the stamp then says nine starts trusted it since.
bool closeAs(LastRun lastRun, int records)
{
    if (!BenchDatabase::open(records))
        return false;
    BenchDatabase::close();
    if (lastRun == LastRun::ClosedOnCheckTurn)
        rememberCleanClose(databaseFile(records), WholeCheckHistory{QDateTime::currentDateTimeUtc().addSecs(-3600),
                                                                   WholeCheckHistory::maxTrustedStarts});
    return true;
}

// Before one start: the file left as `lastRun` says.
bool prepareStart(LastRun lastRun, int records, int run)
{
    if (lastRun == LastRun::TouchedOrKilled)
        return touch(databaseFile(records), run);
    return closeAs(lastRun, records);
}

// Arguments: records, LastRun, cold (1) or warm (0).
void BM_StartupDatabasePhase(benchmark::State &state)
{
    const int records = int(state.range(0));
    const LastRun lastRun = lastRunOf(state);
    const bool cold = state.range(2) != 0;
    if (BenchDatabase::ensure(records).isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    const QString path = databaseFile(records);
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!prepareStart(lastRun, records, ++run)) {
            state.SkipWithError("cannot prepare the file");
            return;
        }
        settleCache(path, cold);
        state.ResumeTiming();
        if (!BenchDatabase::open(records)) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        BenchDatabase::close();
        state.ResumeTiming();
    }
}

bool stepAll(sqlite3 *db, const char *sql)
{
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK)
        return false;
    int step;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW)
        benchmark::DoNotOptimize(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    return step == SQLITE_DONE;
}

// The same file opened through SQLite's C API, its schema read and, for a whole check, the same
// quick_check run.
void BM_StartupDatabasePhaseFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool wholeCheck = checksWhole(lastRunOf(state));
    const bool cold = state.range(2) != 0;
    if (BenchDatabase::ensure(records).isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    const QByteArray path = QFile::encodeName(databaseFile(records));
    for (auto _ : state) {
        state.PauseTiming();
        settleCache(databaseFile(records), cold);
        state.ResumeTiming();
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK
                  && stepAll(db, "SELECT sql FROM sqlite_master") && (!wholeCheck || stepAll(db, "PRAGMA quick_check"));
        sqlite3_close(db);
        if (!ok) {
            state.SkipWithError("the floor failed");
            return;
        }
    }
}

// Runs a fresh process until its output shows the window; the milliseconds from the start to the
// window and to `ready`, or -1 when the window never showed. The process is killed (SIGKILL)
// afterwards, as a power cut or a killed session would end it.
struct StartTimes
{
    double windowMs = -1;
    double readyMs = -1;
};

StartTimes timeStart(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                     const std::function<QByteArray()> &output, const QByteArray &shown, const QByteArray &ready)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    StartTimes times;
    while (times.readyMs < 0 && clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        const QByteArray text = output ? output() : (process.waitForReadyRead(1), process.peek(1 << 16));
        const double now = double(clock.nsecsElapsed()) / 1e6;
        if (times.windowMs < 0 && text.contains(shown))
            times.windowMs = now;
        if (times.windowMs >= 0 && text.contains(ready))
            times.readyMs = now;
        else
            QThread::usleep(200);
    }
    process.kill();
    process.waitForFinished(5000);
    return times;
}

// The real program, until its debug log says the window is shown with the records in it, and
// until the dictionary is loaded behind it.
void BM_ProgramStartup(benchmark::State &state)
{
    const int records = int(state.range(0));
    const LastRun lastRun = lastRunOf(state);
    const QString folder = BenchDatabase::ensure(records);
    if (folder.isEmpty() || !ProgramRun::provideDictionary(folder)) {
        state.SkipWithError("no database or no dictionary");
        return;
    }
    BenchDatabase::close();
    const QString root = QDir::tempPath() + QStringLiteral("/program-startup");
    const QProcessEnvironment environment = ProgramRun::prepare(root, folder);
    const auto readLog = [root] { return ProgramRun::readLog(root); };
    double readySum = 0;
    int wholeChecks = 0;
    int run = 0;
    for (auto _ : state) {
        if (!prepareStart(lastRun, records, ++run)) {
            state.SkipWithError("cannot prepare the file");
            return;
        }
        ProgramRun::removeLog(root);
        warmCachedPages(databaseFile(records));
        const StartTimes times = timeStart(QStringLiteral(ZV_PROGRAM_PATH), QStringList(), environment, readLog,
                                           "Main window shown with", "SpellChecker::init():  true");
        if (times.readyMs < 0) {
            state.SkipWithError("the window never showed, or the dictionary never loaded");
            return;
        }
        state.SetIterationTime(times.windowMs / 1000);
        readySum += times.readyMs;
        if (!ProgramRun::readLog(root).contains("Unchanged since it was closed"))
            ++wholeChecks;
    }
    // Until the dictionary is loaded behind the shown window and the program takes input.
    state.counters["ready_ms"] = benchmark::Counter(readySum, benchmark::Counter::kAvgIterations);
    // The starts that read the file whole, to show each case met the check it stands for.
    state.counters["whole_checks"] = wholeChecks;
}

// A fresh process with a bare window over the raw list of the same file, after the same
// quick_check when the program's start checks the file whole.
void BM_ProgramStartupFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool wholeCheck = checksWhole(lastRunOf(state));
    const QString folder = BenchDatabase::ensure(records);
    if (folder.isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QStringList arguments{folder + QStringLiteral("/Zvedoc.db")};
    if (wholeCheck)
        arguments << QStringLiteral("--quick-check");
    for (auto _ : state) {
        warmCachedPages(databaseFile(records));
        const StartTimes times
            = timeStart(QStringLiteral(ZV_BARE_LIST_PATH), arguments, environment, nullptr, "shown", "shown");
        if (times.windowMs < 0) {
            state.SkipWithError("the bare window never showed");
            return;
        }
        state.SetIterationTime(times.windowMs / 1000);
    }
}

void threeRuns(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(3);
}

void fiveStarts(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

const bool registered
    = registerWithFloor("BM_StartupDatabasePhase", BM_StartupDatabasePhase, BM_StartupDatabasePhaseFloor,
                        {{100, 1, 0},
                         {50000, 1, 0},
                         {50000, 1, 1},
                         {50000, 0, 0},
                         {50000, 0, 1},
                         {50000, 2, 0},
                         {200000, 1, 0},
                         {200000, 1, 1},
                         {200000, 0, 0},
                         {200000, 2, 0},
                         {200000, 2, 1}},
                        threeRuns)
      && registerWithFloor("BM_ProgramStartup", BM_ProgramStartup, BM_ProgramStartupFloor,
                           {{50000, 1}, {50000, 0}, {50000, 2}, {200000, 1}, {200000, 0}, {200000, 2}}, fiveStarts);

}
