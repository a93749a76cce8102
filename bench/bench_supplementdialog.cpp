// Opening the supplement dialog on one record of a large file: the dialog recomputes the hours of
// every module in the file, then reads the record's eight detail tables and its totals.
#include "benchdatabase.h"
#include "dialogs/additionaleditdialog.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

void BM_SupplementDialogOpen(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    const int id = BenchDatabase::middleRecord(records);
    for (auto _ : state) {
        auto *dialog = new AdditionalEditDialog(nullptr);
        dialog->loadSql(id);
        delete dialog;
    }
}
BENCHMARK(BM_SupplementDialogOpen)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The module recompute of the opening alone, inside a transaction that is thrown away.
void BM_RecomputeEveryModule(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        QSqlDatabase::database().transaction();
        QSqlQuery query(QStringLiteral(
            "UPDATE ModuleDetails SET  moduleCount = IFNULL(REPLACE(moduleExamCount, ',', '.'), 0) + "
            "IFNULL((SELECT SUM(IFNULL(replace(dmCount,',','.'),0)) FROM DMDetails WHERE ModuleDetails.moduleId = "
            "DMDetails.moduleId GROUP BY DMDetails.moduleId),0), moduleCountAudit = IFNULL((SELECT "
            "SUM(IFNULL(replace(dmCountAudit,',','.'),0)) FROM DMDetails WHERE ModuleDetails.moduleId = "
            "DMDetails.moduleId GROUP BY DMDetails.moduleId),0);"));
        QSqlDatabase::database().rollback();
    }
}
BENCHMARK(BM_RecomputeEveryModule)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

}
