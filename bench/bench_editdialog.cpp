// The document editor at scale: opening a record (the qualification list is read from every
// record) and saving it (three uniqueness checks over every record, the write and the commit).
#include "benchdatabase.h"

#include "dialogs/documenteditdialog.h"

#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

namespace {

void BM_EditDialogOpen(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    for (auto _ : state) {
        auto *dialog = new DocumentEditDialog(nullptr);
        dialog->setDocId(BenchDatabase::middleRecord(records));
        delete dialog;
    }
}

// The protocol number goes back and forth, so the stored record keeps its other data.
void BM_EditDialogSave(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    auto *dialog = new DocumentEditDialog(nullptr);
    dialog->setDocId(BenchDatabase::middleRecord(records));
    auto *protocol = dialog->findChild<QLineEdit *>(QStringLiteral("lineEditProtocolNumber"));
    const QString stored = protocol->text();
    int round = 0;
    for (auto _ : state) {
        protocol->setText(++round % 2 ? stored + QStringLiteral("-1") : stored);
        dialog->setEdited();
        if (!dialog->save())
            state.SkipWithError("save refused");
    }
    protocol->setText(stored);
    dialog->setEdited();
    dialog->save();
    delete dialog;
}

}

BENCHMARK(BM_EditDialogOpen)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EditDialogSave)->Arg(50000)->Unit(benchmark::kMillisecond);
