// Closing the program after a clerk's day at scale: the real main window over the file, a filter
// that hides most rows, "Выделить всё", a sort by name and an editor opened and closed; then the
// window is destroyed and the database released, until the clean-close stamp is written.
#include "benchdatabase.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/documenteditdialog.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSettings>
#include <QTest>

#include <benchmark/benchmark.h>

namespace {

FilterListType nameFilter(const QString &name)
{
    return {{QStringLiteral("fio"), name}, {QStringLiteral("prof"), QString()}};
}

// No notice of a new version and no tip: nothing modal stands in the way.
void quietStart()
{
    QSettings *settings = Database::userSettings();
    settings->setValue(QStringLiteral("Zvedoc/last_started_version"), ProductTypeInfo::versionString());
    settings->setValue(QStringLiteral("Zvedoc/showTipsOnStartup"), false);
    settings->sync();
}

void clerksDay(MainWindow &window, int records, const QString &filter)
{
    // The start-up task and the settings run from timers.
    QTest::qWait(300);
    DocumentsTable *list = window.documentsTable();
    window.onDocumentEdit(BenchDatabase::middleRecord(records));
    QApplication::processEvents();
    for (auto *editor : window.findChildren<DocumentEditDialog *>())
        editor->close();
    QApplication::processEvents();
    list->onFiltersChanged(nameFilter(filter));
    list->onSelectAllAction();
    list->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    QApplication::processEvents();
}

// Argument 2: the name filter's text, 0 none, 1 "и" (most rows hidden), 2 "ова" (every second).
void BM_MainWindowClose(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString filters[] = {QString(), QStringLiteral("и"), QStringLiteral("ова")};
    const QString filter = filters[state.range(1)];
    int hidden = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!BenchDatabase::open(records)) {
            state.SkipWithError("no database");
            return;
        }
        quietStart();
        auto *window = new MainWindow();
        clerksDay(*window, records, filter);
        hidden = records - window->documentsTable()->visibleIds().size();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        delete window;
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (Database::instance()) {
            state.SkipWithError("the database stayed open");
            return;
        }
    }
    state.counters["hidden"] = hidden;
}

}

BENCHMARK(BM_MainWindowClose)
    ->Args({50000, 0})
    ->Args({50000, 1})
    ->Args({50000, 2})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
