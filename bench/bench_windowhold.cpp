// How long the real window stops answering while the list works at scale: a 5 ms timer inside the
// window notes the largest gap between its ticks (the longest hold) while the list reloads after a
// save, while «ФИО» is clicked right after a reload, and while ten quick actions follow a reload.
// The records are the benchmarks' graduates (benchpeople.h): almost every full name distinct, several
// professions. The floor of each hold is the timer alone, with the window idle as long.
#include "benchdatabase.h"
#include "mainwindowstart.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

const int nameColumn = 1;
const int issueDateColumn = 2;
const int numberColumn = 3;
const int professionColumn = 5;

// One window for every run of a size.
MainWindow *windowFor(benchmark::State &state)
{
    static std::unique_ptr<MainWindow> window;
    static int windowRecords = 0;
    const int records = int(state.range(0));
    if (window && windowRecords == records)
        return window.get();
    window.reset();
    const QString folder = BenchDatabase::ensure(records);
    if (folder.isEmpty() || !BenchDatabase::openFolder(folder)) {
        state.SkipWithError("no database");
        return nullptr;
    }
    static bool releaseRegistered = false;
    if (!releaseRegistered) {
        qAddPostRoutine([] { window.reset(); });
        releaseRegistered = true;
    }
    // Not a first start of this version: no notice stands in the way.
    QSettings *settings = Database::userSettings();
    settings->setValue(QStringLiteral("%1/last_started_version").arg(ProductTypeInfo::appName()),
                       ProductTypeInfo::versionString());
    settings->setValue(QStringLiteral("%1/showTipsOnStartup").arg(ProductTypeInfo::appName()), false);
    settings->sync();
    window = MainWindowStart::openSettled();
    window->resize(1400, 900);
    window->show();
    QTest::qWait(200);
    windowRecords = records;
    return window.get();
}

// The largest gap between the ticks of a 5 ms timer, in milliseconds.
class HoldMeter
{
public:
    HoldMeter()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        largest = 0;
        clock.start();
        last = 0;
        timer.start();
    }

    double stop()
    {
        tick();
        timer.stop();
        return double(largest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock.nsecsElapsed();
        largest = qMax(largest, now - last);
        last = now;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 largest = 0;
};

struct Action
{
    int atMs;
    std::function<void()> run;
};

// Runs the actions at their times inside the window's event loop, then the loop alone until
// `totalMs`; the longest hold meanwhile.
double holdDuring(const std::vector<Action> &actions, int totalMs)
{
    HoldMeter meter;
    QEventLoop loop;
    meter.start();
    for (const Action &action : actions)
        QTimer::singleShot(action.atMs, Qt::PreciseTimer, &loop, action.run);
    QTimer::singleShot(totalMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    return meter.stop();
}

void clickHeader(DocumentsTable *list, int column)
{
    QHeaderView *header = list->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

QLineEdit *nameField(MainWindow *window)
{
    return window->findChild<QLineEdit *>(QStringLiteral("lineEditFio1"));
}

// Record order, no filter, nothing pending: the state a clerk's session starts from.
void settle(MainWindow *window)
{
    DocumentsTable *list = window->documentsTable();
    QLineEdit *field = nameField(window);
    if (field && !field->text().isEmpty()) {
        field->clear();
        emit field->textEdited(QString());
    }
    list->horizontalHeader()->setSortIndicatorShown(false);
    list->horizontalHeader()->setSortIndicator(0, Qt::DescendingOrder);
    QTest::qWait(1500);
}

// Each run starts from a settled window and notes the longest hold while `actions` run, over
// `totalMs`; `endsRight`, when given, tells whether the list was left as the last action leaves it.
void measureHolds(benchmark::State &state, MainWindow *window, const std::vector<Action> &actions, int totalMs,
                  const std::function<bool(const MyFilterModel *)> &endsRight = nullptr, const char *wrongEnd = "")
{
    std::vector<double> holds;
    for (auto _ : state) {
        state.PauseTiming();
        settle(window);
        state.ResumeTiming();
        holds.push_back(holdDuring(actions, totalMs));
        if (endsRight && !endsRight(window->documentsTable()->proxy())) {
            state.SkipWithError(wrongEnd);
            return;
        }
    }
    double largest = 0;
    double smallest = holds.empty() ? 0 : holds.front();
    for (double hold : holds) {
        largest = qMax(largest, hold);
        smallest = qMin(smallest, hold);
    }
    state.counters["hold_max_ms"] = largest;
    state.counters["hold_min_ms"] = smallest;
    state.counters["rows"] = state.range(0);
}

// Second argument: 0 the timer alone (the floor), 1 a reload as after a save.
void BM_WindowHoldReload(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    std::vector<Action> actions;
    if (state.range(1) != 0)
        actions.push_back({20, [list] { list->updateData(); }});
    measureHolds(state, window, actions, 1500);
}

// «ФИО» clicked 50 ms after a reload; the list must end sorted by the names.
void BM_WindowHoldClickAfterReload(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    measureHolds(
        state, window, {{20, [list] { list->updateData(); }}, {70, [list] { clickHeader(list, nameColumn); }}}, 2500,
        [](const MyFilterModel *sorter) { return sorter->sortColumn() == nameColumn; },
        "the list was not sorted by the names");
}

// Within a second of a reload: letters typed into the name filter and clicks on headers, ten
// in all; the list must end as the last of them leaves it.
void BM_WindowHoldQuickActions(benchmark::State &state)
{
    MainWindow *window = windowFor(state);
    if (!window)
        return;
    DocumentsTable *list = window->documentsTable();
    QLineEdit *field = nameField(window);
    if (!field) {
        state.SkipWithError("no name field");
        return;
    }
    const auto type = [field](const QString &text) {
        return [field, text] {
            field->setText(text);
            emit field->textEdited(text);
        };
    };
    const auto click = [list](int column) { return [list, column] { clickHeader(list, column); }; };
    measureHolds(state, window,
                 {{20, [list] { list->updateData(); }},
                  {100, type(QStringLiteral("б"))},
                  {200, click(nameColumn)},
                  {300, type(QStringLiteral("бе"))},
                  {400, click(professionColumn)},
                  {500, click(issueDateColumn)},
                  {600, type(QStringLiteral("бел"))},
                  {700, click(numberColumn)},
                  {800, type(QStringLiteral("бе"))},
                  {900, click(nameColumn)},
                  {1000, click(nameColumn)}},
                 3000,
                 [](const MyFilterModel *sorter) {
                     return sorter->sortColumn() == nameColumn && sorter->sortOrder() == Qt::DescendingOrder;
                 },
                 "the list was not sorted by the names, descending");
}

}

BENCHMARK(BM_WindowHoldReload)->Args({200000, 0})->Args({200000, 1})->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowHoldClickAfterReload)->Arg(200000)->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WindowHoldQuickActions)->Arg(200000)->Iterations(6)->Unit(benchmark::kMillisecond);
