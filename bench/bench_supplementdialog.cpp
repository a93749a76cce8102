// Opening the supplement dialog on one record of a large file: it reads the record's eight detail
// tables and its totals. The lists of values already stored, read from every record, wait for the
// first use of their box: that first use is measured on its own.
#include "benchdatabase.h"
#include "dialogs/additionaleditdialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>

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

// The first use of each of the four boxes whose lists come from every record.
void BM_SupplementBoxesFirstUse(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    const int id = BenchDatabase::middleRecord(records);
    for (auto _ : state) {
        state.PauseTiming();
        auto *dialog = new AdditionalEditDialog(nullptr);
        dialog->loadSql(id);
        state.ResumeTiming();
        for (const char *name : {"comboBoxPreviousEducation", "comboBoxTotalCount", "comboBoxExam_2", "comboBoxExam_3"}) {
            auto *box = dialog->findChild<QComboBox *>(QLatin1String(name));
            QFocusEvent focus(QEvent::FocusIn);
            QCoreApplication::sendEvent(box, &focus);
        }
        state.PauseTiming();
        delete dialog;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SupplementBoxesFirstUse)->Arg(1000)->Arg(50000)->Unit(benchmark::kMillisecond);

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
