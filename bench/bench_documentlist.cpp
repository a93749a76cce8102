// The document list at scale, each case printed above its floor (see withfloor.h, listfloor.h):
// a reload, plain, sorted and filtered, against reading the same rows through SQLite and ordering
// or searching them; header sorts warm, filtered and right after a reload against sorting the
// same values; filter keystrokes warm and right after a reload against searching the same names.
#include "benchdatabase.h"
#include "listfloor.h"
#include "listshown.h"
#include "withfloor.h"

#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QThread>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <vector>

namespace {

const int listColumnCount = 7;
const char *const listColumns =
    "SELECT spoId, fio, issueDate, number, regNumber, professionName, editDate FROM ViewSpoDocuments";
const int nameColumn = 1;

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

// The rows the list holds now, for the floors.
std::shared_ptr<const StoredRows> storedRowsOf(DocumentsTable *table)
{
    return static_cast<DocumentRowsModel *>(table->proxy()->sourceModel())->storedRows();
}

// The rows whose name holds `text`, as the floors find them.
std::vector<int> rowsNamed(const StoredRows &rows, const QString &text)
{
    const std::vector<int> all = ListFloor::allRows(rows.rowCount());
    return ListFloor::containing(ListFloor::foldedTexts(ListFloor::texts(rows, nameColumn, all)), ListFloor::folded(text));
}

// Back to the record order, newest first, and no filter: as a benchmark found the list.
void restoreList(DocumentsTable *table)
{
    table->onFiltersChanged(nameFilter(QString()));
    table->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    waitUntilListShown(table);
}

// A reload ("Обновить", or after an edit). Second argument: the column the list is sorted by,
// 0 for record order; a sorted list orders the new rows at once.
void BM_ListModelLoad(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    table->horizontalHeader()->setSortIndicator(column, column == 0 ? Qt::DescendingOrder : Qt::AscendingOrder);
    waitUntilListShown(table);
    for (auto _ : state) {
        table->updateData();
        waitUntilListShown(table);
    }
    state.counters["rows"] = table->model()->rowCount();
    restoreList(table);
}

// The list's rows and columns stepped through on the program's own connection, each value read
// as text; then the rows of the sorted column ordered, or the ids turned round.
void BM_ListModelLoadFloor(benchmark::State &state)
{
    if (!listFor(state))
        return;
    const int column = int(state.range(1));
    auto *db = *static_cast<sqlite3 **>(QSqlDatabase::database().driver()->handle().data());
    int rows = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, listColumns, -1, &statement, nullptr);
        std::vector<QString> sortTexts;
        std::vector<qlonglong> ids;
        size_t bytes = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < listColumnCount; ++c) {
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
                bytes += size_t(sqlite3_column_bytes(statement, c));
            }
            if (column == 0)
                ids.push_back(sqlite3_column_int64(statement, 0));
            else
                sortTexts.push_back(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                                                      sqlite3_column_bytes(statement, column)));
        }
        sqlite3_finalize(statement);
        rows = int(column == 0 ? ids.size() : sortTexts.size());
        std::vector<int> order = ListFloor::allRows(rows);
        if (column == 0)
            ListFloor::sortByNumbers(order, ids, false);
        else
            ListFloor::sortByKeys(order, ListFloor::sortKeys(sortTexts), true);
        benchmark::DoNotOptimize(order.data());
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = rows;
}

// A reload with a name in the filter (after an edit or "Обновить"): the names must be folded and
// searched within the load itself, before the worker that folds them could be done.
void BM_ListModelLoadFiltered(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    table->onFiltersChanged(nameFilter(QStringLiteral("и")));
    waitUntilListShown(table);
    for (auto _ : state) {
        table->updateData();
        waitUntilListShown(table);
    }
    state.counters["shown"] = table->visibleIds().size();
    restoreList(table);
}

// The same rows read through SQLite, their names folded and searched.
void BM_ListModelLoadFilteredFloor(benchmark::State &state)
{
    if (!listFor(state))
        return;
    auto *db = *static_cast<sqlite3 **>(QSqlDatabase::database().driver()->handle().data());
    const QString needle = ListFloor::folded(QStringLiteral("и"));
    size_t shown = 0;
    for (auto _ : state) {
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, listColumns, -1, &statement, nullptr);
        std::vector<QString> names;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            for (int c = 0; c < listColumnCount; ++c)
                benchmark::DoNotOptimize(sqlite3_column_text(statement, c));
            names.push_back(ListFloor::folded(QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, nameColumn)),
                sqlite3_column_bytes(statement, nameColumn))));
        }
        sqlite3_finalize(statement);
        shown = ListFloor::containing(names, needle).size();
    }
    state.counters["shown"] = double(shown);
}

// One header sort, warm: the column was sorted once before. Third argument 0: it alternates
// between ascending and descending, so each pass sorts anew but only turns the rows round; 1: the
// list is sorted by another column (the number) before each pass, so the rows come in an order of
// no use to the sort, as when the user goes from one column to another.
void headerSorts(benchmark::State &state, DocumentsTable *table)
{
    const int column = int(state.range(1));
    const bool fromAnotherColumn = state.range(2) != 0;
    QHeaderView *header = table->horizontalHeader();
    header->setSortIndicator(column, Qt::DescendingOrder);
    waitUntilListShown(table);
    bool ascending = true;
    for (auto _ : state) {
        if (fromAnotherColumn) {
            state.PauseTiming();
            header->setSortIndicator(3, Qt::AscendingOrder);
            waitUntilListShown(table);
            state.ResumeTiming();
        }
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        waitUntilListShown(table);
        ascending = fromAnotherColumn || !ascending;
    }
    state.counters["shown"] = table->visibleIds().size();
    restoreList(table);
}

// Sorting `which` rows by the column when it was sorted before: each row's rank in the column is
// known, so a sort compares two numbers.
void warmSorts(benchmark::State &state, const StoredRows &rows, const std::vector<int> &which)
{
    const int column = int(state.range(1));
    const bool fromAnotherColumn = state.range(2) != 0;
    const std::vector<int> all = ListFloor::allRows(rows.rowCount());
    std::vector<qlonglong> rankOfRow(all.size());
    const std::vector<int> ranked = ListFloor::sortedRows(rows, column, all, true);
    for (size_t rank = 0; rank < ranked.size(); ++rank)
        rankOfRow[size_t(ranked[rank])] = qlonglong(rank);
    std::vector<qlonglong> ranks;
    ranks.reserve(which.size());
    for (int row : which)
        ranks.push_back(rankOfRow[size_t(row)]);
    bool ascending = true;
    for (auto _ : state) {
        std::vector<int> order = ListFloor::allRows(int(which.size()));
        ListFloor::sortByNumbers(order, ranks, ascending);
        benchmark::DoNotOptimize(order.data());
        ascending = fromAnotherColumn || !ascending;
    }
    state.counters["shown"] = double(which.size());
}

void BM_ListHeaderSort(benchmark::State &state)
{
    if (DocumentsTable *table = listFor(state))
        headerSorts(state, table);
}

void BM_ListHeaderSortFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    warmSorts(state, *rows, ListFloor::allRows(rows->rowCount()));
}

// The same with about four records in five hidden by the name filter ("ова"): the hidden rows
// follow their records.
const QString sortFilter = QStringLiteral("ова");

void BM_ListHeaderSortFiltered(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    table->onFiltersChanged(nameFilter(sortFilter));
    headerSorts(state, table);
}

void BM_ListHeaderSortFilteredFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    warmSorts(state, *rows, rowsNamed(*rows, sortFilter));
}

// The first click on a column after the list was loaded: nothing about the column is known yet,
// unless the list has ranked it behind the user's back. Third argument: the milliseconds the
// event loop runs between the load and the click, 0 for a click at once (the worst case), 50 for
// a quick click, 300 for the quickest a user moves to a header after the list shows. Fourth
// argument 1: the name filter holds "ова" through the reload.
void BM_ListHeaderSortAfterLoad(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    const int waitMs = int(state.range(2));
    const bool filtered = state.range(3) != 0;
    QHeaderView *header = table->horizontalHeader();
    table->onFiltersChanged(nameFilter(filtered ? sortFilter : QString()));
    for (auto _ : state) {
        state.PauseTiming();
        header->setSortIndicator(0, Qt::DescendingOrder);
        table->updateData();
        waitUntilListShown(table);
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < waitMs) {
            QApplication::processEvents();
            QThread::msleep(1);
        }
        state.ResumeTiming();
        header->setSortIndicator(column, Qt::AscendingOrder);
        waitUntilListShown(table);
    }
    state.counters["shown"] = table->visibleIds().size();
    restoreList(table);
}

// Sorting the shown rows by the column from their stored values: every key made anew.
void BM_ListHeaderSortAfterLoadFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const int column = int(state.range(1));
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    const std::vector<int> shown
        = state.range(3) != 0 ? rowsNamed(*rows, sortFilter) : ListFloor::allRows(rows->rowCount());
    for (auto _ : state)
        benchmark::DoNotOptimize(ListFloor::sortedRows(*rows, column, shown, true).data());
    state.counters["shown"] = double(shown.size());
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
        waitUntilListShown(table);
        state.ResumeTiming();
        header->setSortIndicator(0, Qt::AscendingOrder);
        waitUntilListShown(table);
    }
    restoreList(table);
}

// Ordering the rows by their ids.
void BM_ListHeaderBackToRecordOrderFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    const std::vector<int> all = ListFloor::allRows(rows->rowCount());
    const std::vector<qlonglong> ids = ListFloor::numbers(*rows, 0, all);
    for (auto _ : state) {
        std::vector<int> order = all;
        ListFloor::sortByNumbers(order, ids, true);
        benchmark::DoNotOptimize(order.data());
    }
}

// The name filter gains one letter: from `before` to `after`, the rows drawn as the user sees them.
void filterKeystroke(benchmark::State &state, const QString &before, const QString &after)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        table->onFiltersChanged(nameFilter(before));
        waitUntilListShown(table);
        state.ResumeTiming();
        table->onFiltersChanged(nameFilter(after));
        waitUntilListShown(table);
    }
    state.counters["shown"] = table->visibleIds().size();
    restoreList(table);
}

// Searching the names, folded beforehand, for the text after the keystroke.
void keystrokeFloor(benchmark::State &state, const QString &after)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    const std::vector<QString> names
        = ListFloor::foldedTexts(ListFloor::texts(*rows, nameColumn, ListFloor::allRows(rows->rowCount())));
    const QString needle = ListFloor::folded(after);
    size_t shown = 0;
    for (auto _ : state)
        shown = ListFloor::containing(names, needle).size();
    state.counters["shown"] = double(shown);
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
        waitUntilListShown(table);
        state.ResumeTiming();
        table->onFiltersChanged(nameFilter(QStringLiteral("и")));
        waitUntilListShown(table);
    }
    state.counters["shown"] = table->visibleIds().size();
    restoreList(table);
}

// The names folded from their stored values and searched.
void BM_FilterFirstKeystrokeAfterLoadFloor(benchmark::State &state)
{
    DocumentsTable *table = listFor(state);
    if (!table)
        return;
    const std::shared_ptr<const StoredRows> rows = storedRowsOf(table);
    size_t shown = 0;
    for (auto _ : state)
        shown = rowsNamed(*rows, QStringLiteral("и")).size();
    state.counters["shown"] = double(shown);
}

// "ов" -> "ова": the men named "…ов", "…ович" leave the list, the women stay.
void BM_FilterKeystrokeHalfChange(benchmark::State &state)
{
    filterKeystroke(state, QStringLiteral("ов"), QStringLiteral("ова"));
}

void BM_FilterKeystrokeHalfChangeFloor(benchmark::State &state)
{
    keystrokeFloor(state, QStringLiteral("ова"));
}

// "" -> "и": the first letter hides few records (most names hold an "и").
void BM_FilterKeystrokeFirstLetter(benchmark::State &state)
{
    filterKeystroke(state, QString(), QStringLiteral("и"));
}

void BM_FilterKeystrokeFirstLetterFloor(benchmark::State &state)
{
    keystrokeFloor(state, QStringLiteral("и"));
}

// "Сбросить фильтры" after a narrow filter: every row shown again, nothing to search.
void BM_FilterReset(benchmark::State &state)
{
    filterKeystroke(state, QStringLiteral("иванова"), QString());
}

void unit(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond);
}

void fiveRuns(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}

void tenRuns(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(10);
}

const bool registered
    = registerWithFloor("BM_ListModelLoad", BM_ListModelLoad, BM_ListModelLoadFloor,
                        {{50000, 0}, {200000, 0}, {200000, 1}}, unit)
      && registerWithFloor("BM_ListModelLoadFiltered", BM_ListModelLoadFiltered, BM_ListModelLoadFilteredFloor,
                           {{50000}, {200000}}, unit)
      && registerWithFloor("BM_ListHeaderSort", BM_ListHeaderSort, BM_ListHeaderSortFloor,
                           {{50000, 1, 0}, {50000, 2, 0}, {50000, 0, 0}, {200000, 1, 0}, {200000, 1, 1}}, unit)
      && registerWithFloor("BM_ListHeaderSortFiltered", BM_ListHeaderSortFiltered, BM_ListHeaderSortFilteredFloor,
                           {{50000, 1, 0}, {50000, 2, 0}, {200000, 1, 0}, {200000, 1, 1}}, unit)
      && registerWithFloor("BM_ListHeaderSortAfterLoad", BM_ListHeaderSortAfterLoad, BM_ListHeaderSortAfterLoadFloor,
                           {{50000, 1, 0, 0},
                            {200000, 1, 0, 0},
                            {200000, 1, 50, 0},
                            {200000, 1, 300, 0},
                            {200000, 3, 0, 0},
                            {200000, 5, 0, 0},
                            {200000, 1, 0, 1},
                            {200000, 1, 50, 1}},
                           fiveRuns)
      && registerWithFloor("BM_ListHeaderBackToRecordOrder", BM_ListHeaderBackToRecordOrder,
                           BM_ListHeaderBackToRecordOrderFloor, {{50000, 1}, {200000, 1}}, unit)
      && registerWithFloor("BM_FilterKeystrokeHalfChange", BM_FilterKeystrokeHalfChange,
                           BM_FilterKeystrokeHalfChangeFloor, {{50000}, {200000}}, unit)
      && registerWithFloor("BM_FilterFirstKeystrokeAfterLoad", BM_FilterFirstKeystrokeAfterLoad,
                           BM_FilterFirstKeystrokeAfterLoadFloor, {{50000}, {200000}}, tenRuns)
      && registerWithFloor("BM_FilterKeystrokeFirstLetter", BM_FilterKeystrokeFirstLetter,
                           BM_FilterKeystrokeFirstLetterFloor, {{50000}, {200000}}, unit);

}

BENCHMARK(BM_FilterReset)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
