#include "modules/DocumentsTableAbstract/preparedranks.h"

#include "modules/DocumentsTableAbstract/columnranking.h"

#include <algorithm>
#include <system_error>

namespace {

// Rankings dropped behind the window's back: the program waits for them before its libraries go.
class DroppedRanks
{
public:
    ~DroppedRanks()
    {
        std::unique_lock<std::mutex> lock(mutex);
        none.wait(lock, [this] { return count == 0; });
    }

    void add()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ++count;
    }

    // Told under the lock: the waiter at exit may end this object as soon as it sees none left.
    void remove()
    {
        const std::lock_guard<std::mutex> lock(mutex);
        --count;
        none.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable none;
    int count = 0;
};

DroppedRanks &droppedRanks()
{
    static DroppedRanks dropped;
    return dropped;
}

}

PreparedRanks::PreparedRanks(std::shared_ptr<const StoredRows> storedRows, const QVector<int> &rankedColumns)
    : rows(std::move(storedRows)), rowsRanked(rows->rowCount()), columns(rankedColumns), states(size_t(columns.size()), State::Waiting),
      ranks(size_t(columns.size()))
{
    try {
        worker = std::thread([this] { work(); });
    } catch (const std::system_error &) {
        // Without a worker every column is ranked when first sorted.
    }
}

PreparedRanks::~PreparedRanks()
{
    cancellation.cancel();
    if (worker.joinable())
        worker.join();
    for (std::thread &helper : helpers)
        helper.join();
}

void PreparedRanks::dropBehind(std::shared_ptr<PreparedRanks> ranks)
{
    if (!ranks)
        return;
    ranks->cancellation.cancel();
    {
        // No one hears of its columns any more.
        const std::lock_guard<std::mutex> lock(ranks->mutex);
        ranks->ranked = nullptr;
    }
    DroppedRanks &dropped = droppedRanks();
    dropped.add();
    try {
        std::thread([ranks = std::move(ranks), &dropped]() mutable {
            ranks.reset();
            dropped.remove();
        }).detach();
    } catch (const std::system_error &) {
        // The lambda never ran: the ranks go here, within the few milliseconds their workers take.
        dropped.remove();
    }
}

int PreparedRanks::rowCount() const
{
    return rowsRanked;
}

bool PreparedRanks::covers(int column) const
{
    return columns.contains(column);
}

QVector<int> PreparedRanks::ranksOf(int column)
{
    const int task = columns.indexOf(column);
    if (task < 0)
        return QVector<int>();
    if (claim(task))
        rank(task);
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [this, task] { return states[size_t(task)] == State::Done; });
    return ranks[size_t(task)];
}

QVector<int> PreparedRanks::madeRanks(int column)
{
    const int task = columns.indexOf(column);
    const std::lock_guard<std::mutex> lock(mutex);
    return task >= 0 && states[size_t(task)] == State::Done ? ranks[size_t(task)] : QVector<int>();
}

void PreparedRanks::hurry(int column)
{
    const int task = columns.indexOf(column);
    if (task < 0 || !claim(task))
        return;
    try {
        helpers.emplace_back([this, task] { rank(task); });
    } catch (const std::system_error &) {
        rank(task);
    }
}

void PreparedRanks::whenRanked(std::function<void(int)> call)
{
    const std::lock_guard<std::mutex> lock(mutex);
    ranked = std::move(call);
}

void PreparedRanks::work()
{
    for (int task = 0; task < columns.size() && !cancellation.isCancelled(); ++task)
        if (claim(task))
            rank(task);
}

bool PreparedRanks::claim(int task)
{
    const std::lock_guard<std::mutex> lock(mutex);
    if (states[size_t(task)] != State::Waiting)
        return false;
    states[size_t(task)] = State::Ranking;
    return true;
}

// Numbers and dates stored as text are ranked straight from the stored bytes: a click on such a
// column right after a load ranks it within the time of a click.
QVector<int> PreparedRanks::byteOrderedRanks(int column)
{
    const int count = rowsRanked;
    std::vector<std::string_view> texts;
    texts.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const std::string_view text = rows->storedText(row, column);
        // Names give up at the first row.
        if (cancellation.isCancelled() || rows->holdsNumber(row, column) || !ColumnRanking::collatesAsBytes(text))
            return QVector<int>();
        texts.push_back(text);
    }
    return ColumnRanking::byteOrderedRanks(texts, cancellation);
}

void PreparedRanks::rank(int task)
{
    const int column = columns.at(task);
    const int count = rowsRanked;
    QVector<int> result = byteOrderedRanks(column);
    if (result.size() != count && !cancellation.isCancelled()) {
        QVector<SortValue> values;
        values.reserve(count);
        for (int row = 0; row < count && !cancellation.isCancelled(); ++row)
            values << SortValue::of(rows->value(row, column));
        // Stopped, it leaves an empty result that no one asks for any more.
        result = ColumnRanking().ranks(values, cancellation);
    }
    std::shared_ptr<const StoredRows> release;
    const std::lock_guard<std::mutex> lock(mutex);
    ranks[size_t(task)] = std::move(result);
    states[size_t(task)] = State::Done;
    if (std::all_of(states.cbegin(), states.cend(), [](State state) { return state == State::Done; }))
        release = std::move(rows);
    done.notify_all();
    if (ranked && !cancellation.isCancelled())
        ranked(column);
}
