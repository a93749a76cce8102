// The two views the print feed and the supplement read for one record, against a hand-written
// query returning the same rows (the floor).
#include "benchdatabase.h"

#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// The same rows as the view, its two sums of hours included, read for the one record.
const char *const detailsFloor =
    "SELECT spoId, col1, col2, col3 FROM (SELECT DISTINCT * FROM ("
    " SELECT spoId, disciplineName AS col1, disciplineCount AS col2, disciplineRate AS col3,"
    "  1 AS order1, discId AS order2, 0 AS order3 FROM DisciplineDetails WHERE spoId = :id"
    " UNION ALL SELECT spoId, moduleName, moduleCount, moduleRate, 2, moduleId, -2 FROM ModuleDetails WHERE spoId = :id"
    " UNION ALL SELECT spoId, char(32, 32, 32) || dmName, dmCount, dmRate, 2, moduleId, dmId FROM DMDetails"
    "  WHERE spoId = :id"
    " UNION ALL SELECT spoId, 'ВСЕГО часов теоретического обучения:', CASE WHEN IFNULL(customTotals, 0) = 0 THEN"
    "  IFNULL((SELECT SUM(IFNULL(replace(disciplineCount, ',', '.'), 0)) FROM DisciplineDetails WHERE spoId = :id), 0)"
    "  + IFNULL((SELECT SUM(IFNULL(replace(moduleCount, ',', '.'), 0)) FROM ModuleDetails WHERE spoId = :id), 0)"
    "  ELSE replace(customTotalCount, ',', '.') END, 'х', 8, 0, 0 FROM SpoDocuments WHERE spoId = :id"
    " UNION ALL SELECT spoId, 'в том числе аудиторных часов:', CASE WHEN IFNULL(customTotals, 0) = 0 THEN"
    "  IFNULL((SELECT SUM(IFNULL(replace(disciplineCountAudit, ',', '.'), 0)) FROM DisciplineDetails"
    "  WHERE spoId = :id), 0) + IFNULL((SELECT SUM(IFNULL(replace(moduleCountAudit, ',', '.'), 0)) FROM ModuleDetails"
    "  WHERE spoId = :id), 0) ELSE replace(customAuditCount, ',', '.') END, 'х', 9, 0, 0 FROM SpoDocuments"
    "  WHERE spoId = :id"
    " UNION ALL SELECT spoId, 'Практика\\nв том числе:', practiceTotalCount || '\\n ', 'х\\n ', 10, 0, 0"
    "  FROM SpoDocuments WHERE spoId = :id"
    " UNION ALL SELECT spoId, practiceName, practiceCount, practiceRate, 11, pracId, 0 FROM PracticeDetails"
    "  WHERE spoId = :id"
    " UNION ALL SELECT spoId, 'Государственная итоговая аттестация\\nв том числе:', attestationTotalCount || '\\n ',"
    "  'х\\n ', 20, 0, 0 FROM SpoDocuments WHERE spoId = :id"
    " UNION ALL SELECT spoId, attestationName, 'x', attestationRate, 21, attId, 0 FROM AttestationDetails"
    "  WHERE spoId = :id"
    ")) ORDER BY order1, order2, order3";

// One row for the record: its id, then its hours summed over disciplines and modules, then its
// classroom hours summed the same way; a comma becomes a point before summing, so "1,5" adds as
// 1.5, a missing count adds 0 and a table with no rows for the record adds 0.
const char *const totalsFloor =
    "SELECT :id, (SELECT IFNULL(SUM(IFNULL(replace(disciplineCount, ',', '.'), 0)), 0) FROM DisciplineDetails"
    "  WHERE spoId = :id) + (SELECT IFNULL(SUM(IFNULL(replace(moduleCount, ',', '.'), 0)), 0) FROM ModuleDetails"
    "  WHERE spoId = :id),"
    " (SELECT IFNULL(SUM(IFNULL(replace(disciplineCountAudit, ',', '.'), 0)), 0) FROM DisciplineDetails"
    "  WHERE spoId = :id) + (SELECT IFNULL(SUM(IFNULL(replace(moduleCountAudit, ',', '.'), 0)), 0)"
    "  FROM ModuleDetails WHERE spoId = :id)";

// Steps through the whole result, so the time includes fetching every row; an empty result gives
// 0.
int readAll(QSqlQuery &query)
{
    int rows = 0;
    while (query.next())
        ++rows;
    return rows;
}

// Runs the query of one record, made by prepare for that record's id, and reads every row.
void runForOneRecord(benchmark::State &state, const std::function<void(QSqlQuery &, int)> &prepare)
{
    // The benchmark's argument picks both the size of the database opened and, through
    // middleRecord, the record read.
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    // One record for every iteration, so a view and its floor read the same rows at each size.
    const int id = BenchDatabase::middleRecord(records);
    int rows = 0;
    for (auto _ : state) {
        // A fresh query each iteration: the timing covers preparing the statement as well as
        // running and reading it.
        QSqlQuery query;
        prepare(query, id);
        if (!query.exec()) {
            state.SkipWithError("the query failed");
            return;
        }
        // Every iteration reads the same record, so the count from the last one stands for all.
        rows = readAll(query);
    }
    // Shown beside the time so a view and its floor can be seen to return the same number of rows.
    state.counters["rows"] = rows;
}

void runView(benchmark::State &state, const char *view)
{
    runForOneRecord(state, [view](QSqlQuery &query, int id) {
        // The id is written into the text rather than bound, e.g. id 25000 gives "SELECT * FROM
        // ViewSpoDetails WHERE spoId = 25000".
        query.prepare(QStringLiteral("SELECT * FROM %1 WHERE spoId = %2").arg(QLatin1String(view)).arg(id));
    });
}

void runFloor(benchmark::State &state, const char *sql)
{
    runForOneRecord(state, [sql](QSqlQuery &query, int id) {
        // The floor's SQL names the record as :id throughout, bound here by that name.
        query.prepare(QLatin1String(sql));
        query.bindValue(QStringLiteral(":id"), id);
    });
}

// The view's rows for one record; BM_ViewSpoDetailsFloor reads the same record through
// detailsFloor.
void BM_ViewSpoDetails(benchmark::State &state)
{
    runView(state, "ViewSpoDetails");
}

void BM_ViewSpoDetailsFloor(benchmark::State &state)
{
    runFloor(state, detailsFloor);
}

// The totals view for one record; BM_ViewSpoTotalsFloor computes the same sums through
// totalsFloor.
void BM_ViewSpoTotals(benchmark::State &state)
{
    runView(state, "ViewSpoTotals");
}

void BM_ViewSpoTotalsFloor(benchmark::State &state)
{
    runFloor(state, totalsFloor);
}

}

// Each view and its floor run on a 100-record and a 50000-record database, in microseconds, so the
// cost of growing the file shows beside the hand-written query.
BENCHMARK(BM_ViewSpoDetails)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewSpoDetailsFloor)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewSpoTotals)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ViewSpoTotalsFloor)->Arg(100)->Arg(50000)->Unit(benchmark::kMicrosecond);
