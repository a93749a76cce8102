// The registry auto-fill of 50,000 selected records as the list's action runs it (one unit, with
// its progress dialog, then the list read again), against the same statements stepped through
// SQLite's C API in one transaction and the list's rows stepped through once more (the floor:
// statements prepared once, values handed from the SELECT to the UPDATE as SQLite gives them).
// Both commit, on a copy of the generated database. Cold: a fresh copy opened before each run,
// so SQLite's page cache is empty (the system's file cache stays warm).
#include "benchdatabase.h"
#include "listshown.h"

#include "modules/DocumentsTableAbstract/documentstable.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

constexpr int records = 50000;

QList<int> selectedIds()
{
    QList<int> ids;
    for (int id = 1; id <= records; ++id)
        ids << id;
    return ids;
}

sqlite3 *handle()
{
    const QVariant value = QSqlDatabase::database().driver()->handle();
    return *static_cast<sqlite3 *const *>(value.constData());
}

class Statement
{
public:
    Statement(sqlite3 *db, const char *sql)
    {
        sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    }
    ~Statement()
    {
        sqlite3_finalize(statement);
    }
    sqlite3_stmt *statement = nullptr;
};

// 1 male, -1 female, 0 when the patronymic does not tell: its last letter, "а" or "А" in UTF-8.
int sexOf(const unsigned char *text, int bytes)
{
    while (bytes > 0 && text[bytes - 1] == ' ')
        --bytes;
    if (bytes == 0)
        return 0;
    const bool endsInA = bytes >= 2 && text[bytes - 2] == 0xD0 && (text[bytes - 1] == 0xB0 || text[bytes - 1] == 0x90);
    return endsInA ? -1 : 1;
}

bool stepEveryRecord(sqlite3 *db, const QList<int> &ids)
{
    Statement insert(db, "INSERT INTO SpoFrdo (spoId) SELECT ?1 WHERE NOT EXISTS "
                         "(SELECT 1 FROM SpoFrdo WHERE spoId = ?1)");
    Statement select(db, "SELECT d.fio1, d.fio2, d.fio3, d.birthDate, d.issueDate, d.serial, d.number, d.regNumber, "
                         "d.professionCode, d.professionName, d.qual, d.isDuplicate, f.SexIsMale "
                         "FROM SpoDocuments d LEFT JOIN SpoFrdo f ON f.spoId = d.spoId WHERE d.spoId = ?1");
    Statement update(db, "UPDATE SpoFrdo SET BirthDateFrdo=?4,DocNumber=?7,DocSerial=?6,Frdo15=?11,"
                         "IssueDateFrdo=?5,ProfessionCodeFrdo=?9,ProfessionNameFrdo=?10,RegNumberFrdo=?8,"
                         "SexIsMale=?13,StateDuplicate=?12,fio1orig=?1,fio2orig=?2,fio3orig=?3 WHERE spoId=?14");
    for (int id : ids) {
        sqlite3_bind_int(insert.statement, 1, id);
        if (sqlite3_step(insert.statement) != SQLITE_DONE)
            return false;
        sqlite3_reset(insert.statement);
        sqlite3_bind_int(select.statement, 1, id);
        if (sqlite3_step(select.statement) == SQLITE_ROW) {
            for (int column = 0; column < 12; ++column)
                sqlite3_bind_value(update.statement, column + 1, sqlite3_column_value(select.statement, column));
            const int sex = sexOf(sqlite3_column_text(select.statement, 2), sqlite3_column_bytes(select.statement, 2));
            sqlite3_bind_int(update.statement, 13, sex != 0 ? sex : sqlite3_column_int(select.statement, 12));
            sqlite3_bind_int(update.statement, 14, id);
            if (sqlite3_step(update.statement) != SQLITE_DONE)
                return false;
            sqlite3_reset(update.statement);
        }
        sqlite3_reset(select.statement);
    }
    return true;
}

// The rows and columns the list shows, each value read as text.
bool stepTheList(sqlite3 *db)
{
    Statement list(db, "SELECT * FROM ViewSpoDocuments ORDER BY 1 DESC");
    const int columns = sqlite3_column_count(list.statement);
    size_t bytes = 0;
    int step;
    while ((step = sqlite3_step(list.statement)) == SQLITE_ROW)
        for (int column = 0; column < columns; ++column) {
            benchmark::DoNotOptimize(sqlite3_column_text(list.statement, column));
            bytes += size_t(sqlite3_column_bytes(list.statement, column));
        }
    benchmark::DoNotOptimize(bytes);
    return step == SQLITE_DONE;
}

bool fillThroughCApi(const QList<int> &ids)
{
    sqlite3 *db = handle();
    if (sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    bool ok = stepEveryRecord(db, ids);
    ok = sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
    return ok && stepTheList(db);
}

// What the click does after the user said yes.
bool fillAsTheList(DocumentsTable &table, const QList<int> &ids)
{
    const bool ok = table.autoFillFrdoRecords(ids) == DocumentsTableAbstract::AutoFillOutcome::Done;
    table.updateData();
    waitUntilListShown(&table);
    return ok && table.model()->rowCount() == records;
}

template <typename Fill>
double timed(Fill fill, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    *ok = fill();
    return timer.nsecsElapsed() / 1e9;
}

// Both in turns, so a machine busy with other work slows them alike: the ratio is the figure to watch.
void BM_AutoFillAgainstCApi(benchmark::State &state)
{
    const bool cold = state.range(0) != 0;
    if (!BenchDatabase::openCopy(records)) {
        state.SkipWithError("no database");
        return;
    }
    const QList<int> ids = selectedIds();
    double fillSeconds = 0;
    double floorSeconds = 0;
    for (auto _ : state) {
        bool ok = true;
        for (int turn = 0; turn < 2 && ok; ++turn) {
            state.PauseTiming();
            if (cold)
                ok = BenchDatabase::openCopy(records);
            // The list's model is not part of the work: it is there before the user asks.
            auto table = std::make_unique<DocumentsTable>();
            state.ResumeTiming();
            if (!ok)
                break;
            if (turn == 0)
                fillSeconds += timed([&] { return fillAsTheList(*table, ids); }, &ok);
            else
                floorSeconds += timed([&] { return fillThroughCApi(ids); }, &ok);
        }
        if (!ok) {
            state.SkipWithError("the fill failed");
            return;
        }
    }
    const double runs = double(state.iterations());
    state.counters["fill_ms"] = 1000 * fillSeconds / runs;
    state.counters["c_api_ms"] = 1000 * floorSeconds / runs;
    state.counters["ratio"] = fillSeconds / floorSeconds;
}

}

BENCHMARK(BM_AutoFillAgainstCApi)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);
