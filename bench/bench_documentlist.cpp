// The document list at scale: loading the model against a raw sqlite3_step loop over the same
// rows (the floor) and with a filter on, header sorts and filter keystrokes both warm and right
// after a load, a reset, and the start-up of the real program until its window is shown with
// every record in the list, beside a bare window over the raw list (the floor of the start-up).
#include "benchdatabase.h"
#include "programrun.h"

#include "core/producttypeinfo.h"
#include "modules/DocumentsTableAbstract/documentstable.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QProcess>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

const char *const listColumns =
    "SELECT spoId, fio, issueDate, number, regNumber, professionName, editDate FROM ViewSpoDocuments";

FilterListType nameFilter(const QString &name)
{
    return {{QStringLiteral("fio"), name}, {QStringLiteral("prof"), QString()}};
}

// One list for all the benchmarks of a size, shown as in the window.
DocumentsTable *listFor(benchmark::State &state)
{
    static std::unique_ptr<DocumentsTable> table;
    static int tableRecords = 0;
    const int records = int(state.range(0));
    if (table && tableRecords == records)
        return table.get();
    table.reset();
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return nullptr;
    }
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
        // Widgets must go before the application object does.
        qAddPostRoutine([] { table.reset(); });
        releaseRegistered = true;
    }
    table = std::make_unique<DocumentsTable>();
    table->resize(1000, 600);
    table->show();
    QApplication::processEvents();
    tableRecords = records;
    return table.get();
}

// A reload ("Обновить", or after an edit). Second argument: the column the list is sorted by,
// 0 for record order; a sorted list orders the new rows at once.
void BM_ListModelLoad(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicator(column, column == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    QApplication::processEvents();
    for (auto _ : state) {
        table->updateData();
        QApplication::processEvents();
    }
    state.counters["rows"] = table->model()->rowCount();
    header->setSortIndicator(0, Qt::DescendingOrder);
    QApplication::processEvents();
}

// A reload with a name in the filter (after an edit or "Обновить"): the names must be folded and
// searched within the load itself, before the worker that folds them could be done.
void BM_ListModelLoadFiltered(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    table->onFiltersChanged(nameFilter(QStringLiteral("и")));
    QApplication::processEvents();
    for (auto _ : state) {
        table->updateData();
        QApplication::processEvents();
    }
    state.counters["shown"] = table->visibleIds().size();
    table->onFiltersChanged(nameFilter(QString()));
    QApplication::processEvents();
}

// The same rows and columns stepped through on the program's own connection, each value read as text.
void BM_ListModelLoadFloor(benchmark::State &state)
{
    if (!listFor(state))
        return;
    auto *db = *static_cast<sqlite3 **>(QSqlDatabase::database().driver()->handle().data());
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, listColumns, -1, &statement, nullptr);
        rows = 0;
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int column = 0; column < 7; ++column) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, column));
                bytes += size_t(sqlite3_column_bytes(statement, column));
            }
            ++rows;
        }
        sqlite3_finalize(statement);
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = rows;
}

// One header sort, warm: the column was sorted once before. Third argument 0: it alternates
// between ascending and descending, so each pass sorts anew but only turns the rows round; 1: the
// list is sorted by another column (the number) before each pass, so the rows come in an order of
// no use to the sort, as when the user goes from one column to another.
void BM_ListHeaderSort(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    const bool fromAnotherColumn = state.range(2) != 0;
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicator(column, Qt::DescendingOrder);
    QApplication::processEvents();
    bool ascending = true;
    for (auto _ : state) {
        if (fromAnotherColumn) {
            state.PauseTiming();
            header->setSortIndicator(3, Qt::AscendingOrder);
            QApplication::processEvents();
            state.ResumeTiming();
        }
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        QApplication::processEvents();
        ascending = fromAnotherColumn || !ascending;
    }
    header->setSortIndicator(0, Qt::DescendingOrder);
    QApplication::processEvents();
}

// The first click on a column after the list was loaded: nothing about the column is known yet,
// unless the list has ranked it behind the user's back. Third argument: the milliseconds the
// event loop runs between the load and the click, 0 for a click at once (the worst case), 300 for
// the quickest a user moves to a header after the list shows.
void BM_ListHeaderSortAfterLoad(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    const int waitMs = int(state.range(2));
    QHeaderView *header = table->horizontalHeader();
    for (auto _ : state) {
        state.PauseTiming();
        header->setSortIndicator(0, Qt::DescendingOrder);
        table->updateData();
        QApplication::processEvents();
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        state.ResumeTiming();
        header->setSortIndicator(column, Qt::AscendingOrder);
        QApplication::processEvents();
    }
    header->setSortIndicator(0, Qt::DescendingOrder);
    QApplication::processEvents();
}

// The floor of a header sort: the same values of the column, read from the same stored rows, put
// in order by std::stable_sort in plain C++ through their collation keys (the ids of column 0 by
// value). Warm (third argument 0): the keys were made before; cold (1): each run makes them from
// the stored values first.
void BM_ListSortFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    const bool cold = state.range(2) != 0;
    const auto *model = static_cast<DocumentRowsModel *>(table->proxy()->sourceModel());
    const std::shared_ptr<const StoredRows> rows = model->storedRows();
    const int count = rows->rowCount();
    const QCollator collator{QLocale(QLocale::Russian)};
    const auto makeKeys = [&] {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(count));
        for (int row = 0; row < count; ++row)
            keys.push_back(collator.sortKey(rows->value(row, column).toString()));
        return keys;
    };
    const auto makeIds = [&] {
        std::vector<qlonglong> ids(static_cast<size_t>(count));
        for (int row = 0; row < count; ++row)
            ids[size_t(row)] = rows->value(row, 0).toLongLong();
        return ids;
    };
    std::vector<QCollatorSortKey> keys = column == 0 ? std::vector<QCollatorSortKey>() : makeKeys();
    std::vector<qlonglong> ids = makeIds();
    std::vector<int> order(static_cast<size_t>(count));
    for (auto _ : state) {
        if (cold && column == 0)
            ids = makeIds();
        else if (cold)
            keys = makeKeys();
        std::iota(order.begin(), order.end(), 0);
        if (column == 0)
            std::stable_sort(order.begin(), order.end(), [&ids](int a, int b) { return ids[size_t(a)] < ids[size_t(b)]; });
        else
            std::stable_sort(order.begin(), order.end(),
                             [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
        benchmark::DoNotOptimize(order.data());
    }
}

// The third click on a sorted column: back to the record order, oldest first.
void BM_ListHeaderBackToRecordOrder(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    QHeaderView *header = table->horizontalHeader();
    for (auto _ : state) {
        state.PauseTiming();
        header->setSortIndicator(column, Qt::DescendingOrder);
        QApplication::processEvents();
        state.ResumeTiming();
        header->setSortIndicator(0, Qt::AscendingOrder);
        QApplication::processEvents();
    }
    header->setSortIndicator(0, Qt::DescendingOrder);
    QApplication::processEvents();
}

// The same with every second record hidden by the name filter: the hidden rows follow their records.
void BM_ListHeaderSortFiltered(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    table->onFiltersChanged(nameFilter(QStringLiteral("ова")));
    BM_ListHeaderSort(state);
    table->onFiltersChanged(nameFilter(QString()));
    QApplication::processEvents();
}

// The name filter gains one letter: from `before` to `after`, the rows drawn as the user sees them.
void filterKeystroke(benchmark::State &state, const QString &before, const QString &after)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    int shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        table->onFiltersChanged(nameFilter(before));
        QApplication::processEvents();
        state.ResumeTiming();
        table->onFiltersChanged(nameFilter(after));
        QApplication::processEvents();
    }
    shown = table->visibleIds().size();
    table->onFiltersChanged(nameFilter(QString()));
    QApplication::processEvents();
    state.counters["shown"] = shown;
}

// The first letter typed after the list was loaded: nothing about the names is known yet.
void BM_FilterFirstKeystrokeAfterLoad(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        table->onFiltersChanged(nameFilter(QString()));
        table->updateData();
        QApplication::processEvents();
        state.ResumeTiming();
        table->onFiltersChanged(nameFilter(QStringLiteral("и")));
        QApplication::processEvents();
    }
    state.counters["shown"] = table->visibleIds().size();
    table->onFiltersChanged(nameFilter(QString()));
    QApplication::processEvents();
}

// "ов" -> "ова": every second record changes state.
void BM_FilterKeystrokeHalfChange(benchmark::State &state)
{
    filterKeystroke(state, QStringLiteral("ов"), QStringLiteral("ова"));
}

// "" -> "и": the first letter hides most records.
void BM_FilterKeystrokeFirstLetter(benchmark::State &state)
{
    filterKeystroke(state, QString(), QStringLiteral("и"));
}

// "Сбросить фильтры" after a narrow filter.
void BM_FilterReset(benchmark::State &state)
{
    filterKeystroke(state, QStringLiteral("иванова"), QString());
}

// Runs a fresh process until `done` says its output shows the window; the milliseconds from
// the start to the window and to `ready`, or -1 when the window never showed. The process is
// killed (SIGKILL) afterwards, as a power cut or a killed session would end it.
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
    while (times.readyMs < 0 && clock.elapsed() < 20000 && process.state() != QProcess::NotRunning) {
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
// until the dictionary is loaded behind it. Second argument 1: the file was closed cleanly before
// each start (as when the user closes the window), 0: the previous run was killed, so the start
// checks the file whole.
void BM_ProgramStartup(benchmark::State &state)
{
    const int records = int(state.range(0));
    const bool afterCleanClose = state.range(1) != 0;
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

    for (auto _ : state) {
        if (afterCleanClose) {
            BenchDatabase::open(records);
            BenchDatabase::close();
        }
        ProgramRun::removeLog(root);
        const StartTimes times = timeStart(QStringLiteral(ZV_PROGRAM_PATH), QStringList(), environment, readLog,
                                           "Main window shown with", "SpellChecker::init():  true");
        if (times.readyMs < 0) {
            state.SkipWithError("the window never showed, or the dictionary never loaded");
            return;
        }
        state.SetIterationTime(times.windowMs / 1000);
        readySum += times.readyMs;
    }
    // Until the dictionary is loaded behind the shown window and the program takes input.
    state.counters["ready_ms"] = benchmark::Counter(readySum, benchmark::Counter::kAvgIterations);
}

// The floor of the start-up: a fresh process with a bare window over the raw list of the same file.
void BM_BareListStartup(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString folder = BenchDatabase::ensure(records);
    if (folder.isEmpty()) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        const StartTimes times = timeStart(QStringLiteral(ZV_BARE_LIST_PATH),
                                           {folder + QStringLiteral("/Zvedoc.db")}, environment, nullptr,
                                           "shown", "shown");
        if (times.windowMs < 0) {
            state.SkipWithError("the bare window never showed");
            return;
        }
        state.SetIterationTime(times.windowMs / 1000);
    }
}

}

BENCHMARK(BM_ListModelLoad)->Args({50000, 0})->Args({200000, 0})->Args({200000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListModelLoadFloor)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListModelLoadFiltered)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHeaderSort)
    ->Args({50000, 1, 0})
    ->Args({50000, 2, 0})
    ->Args({50000, 0, 0})
    ->Args({200000, 1, 0})
    ->Args({200000, 1, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHeaderSortAfterLoad)
    ->Args({50000, 1, 0})
    ->Args({200000, 1, 0})
    ->Args({200000, 1, 300})
    ->Args({200000, 3, 0})
    ->Args({200000, 5, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ListSortFloor)
    ->Args({200000, 0, 0})
    ->Args({200000, 0, 1})
    ->Args({200000, 1, 0})
    ->Args({200000, 1, 1})
    ->Args({200000, 3, 0})
    ->Args({200000, 3, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_ListHeaderBackToRecordOrder)->Args({50000, 1})->Args({200000, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListHeaderSortFiltered)->Args({50000, 1, 0})->Args({50000, 2, 0})->Args({200000, 1, 0})->Args({200000, 1, 1})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystrokeHalfChange)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterFirstKeystrokeAfterLoad)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_FilterKeystrokeFirstLetter)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterReset)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListStartup)->Arg(50000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ProgramStartup)->Args({50000, 1})->Args({50000, 0})->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
