// The integrity check that every start runs before the structure check, on its own, to set its cost
// beside the whole database phase of start-up (BM_StartupDatabasePhase).
#include "benchdatabase.h"

#include "database/database_connection.h"

#include <QSqlQuery>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

void BM_StartupQuickCheck(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString folder = BenchDatabase::ensure(records);
    if (folder.isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    for (auto _ : state) {
        NamedConnection check(QStringLiteral("bench_quick_check"), folder + QStringLiteral("/Zvedoc.db"));
        QSqlQuery query(check.open() ? check.db() : QSqlDatabase());
        if (!query.exec(QStringLiteral("PRAGMA quick_check")) || !query.next()
            || query.value(0).toString() != QLatin1String("ok")) {
            state.SkipWithError("quick_check failed");
            return;
        }
    }
}

}

BENCHMARK(BM_StartupQuickCheck)->Arg(100)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(3);
