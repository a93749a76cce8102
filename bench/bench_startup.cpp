// The database phase of start-up: safety copy, structure check and repair, views. A start after a
// clean close trusts the file's stamp; every tenth start, a week after the last check, or after
// anything touched the file, the start reads the file whole (PRAGMA quick_check) first. Both are
// measured warm (the file in the system's cache) and cold (its cached pages dropped first), beside
// a floor that opens the same file through SQLite's C API, reads its schema and, for the whole
// check, runs the same quick_check.
#include "benchdatabase.h"

#include "database/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

// Another modification time than the one stamped at the last clean close: the next start does not
// trust the stamp and checks the file whole, as when another program touched the file.
bool touch(const QString &path, int run)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
           && file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)).addSecs(run), QFileDevice::FileModificationTime);
}

// Arguments: records, whole check (1) or trusted stamp (0), cold (1) or warm (0).
void BM_StartupDatabasePhase(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool wholeCheck = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    if (BenchDatabase::ensure(records).isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    const QString path = databaseFile(records);
    int run = 0;
    // A start that checked the file whole and a clean close: the next few starts trust the stamp.
    if (!wholeCheck && (!touch(path, ++run) || !BenchDatabase::open(records))) {
        state.SkipWithError("open failed");
        return;
    }
    BenchDatabase::close();
    for (auto _ : state) {
        state.PauseTiming();
        if (wholeCheck && !touch(path, ++run)) {
            state.SkipWithError("cannot touch the file");
            return;
        }
        if (cold)
            dropCachedPages(path);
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

void BM_StartupDatabasePhaseFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool wholeCheck = state.range(1) != 0;
    const bool cold = state.range(2) != 0;
    if (BenchDatabase::ensure(records).isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    const QByteArray path = QFile::encodeName(databaseFile(records));
    for (auto _ : state) {
        state.PauseTiming();
        if (cold)
            dropCachedPages(databaseFile(records));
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

}

BENCHMARK(BM_StartupDatabasePhase)
    ->Args({100, 0, 0})
    ->Args({50000, 0, 0})
    ->Args({50000, 0, 1})
    ->Args({50000, 1, 0})
    ->Args({50000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_StartupDatabasePhaseFloor)
    ->Args({50000, 0, 0})
    ->Args({50000, 0, 1})
    ->Args({50000, 1, 0})
    ->Args({50000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
