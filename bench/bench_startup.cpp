// The database phase of start-up: safety copy, structure check and repair, views.
#include "benchdatabase.h"

#include "database/database.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartupDatabasePhase(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (BenchDatabase::ensure(records).isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    for (auto _ : state) {
        if (!BenchDatabase::open(records)) {
            state.SkipWithError("open failed");
            return;
        }
        state.PauseTiming();
        BenchDatabase::close();
        state.ResumeTiming();
    }
}

}

BENCHMARK(BM_StartupDatabasePhase)->Arg(100)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(3);
