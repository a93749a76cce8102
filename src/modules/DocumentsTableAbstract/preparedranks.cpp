#include "modules/DocumentsTableAbstract/preparedranks.h"

#include "modules/DocumentsTableAbstract/columnranking.h"

#include <system_error>

PreparedRanks::PreparedRanks(std::shared_ptr<const StoredRows> storedRows, const QVector<int> &rankedColumns)
    : rows(std::move(storedRows)), columns(rankedColumns), states(size_t(columns.size()), State::Waiting),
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
    cancelled = true;
    if (worker.joinable())
        worker.join();
}

int PreparedRanks::rowCount() const
{
    return rows->rowCount();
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

void PreparedRanks::work()
{
    for (int task = 0; task < columns.size() && !cancelled; ++task)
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
QVector<int> PreparedRanks::byteOrderedRanks(int column) const
{
    const int count = rows->rowCount();
    std::vector<std::string_view> texts;
    texts.reserve(size_t(count));
    for (int row = 0; row < count; ++row) {
        const std::string_view text = rows->storedText(row, column);
        // Names give up at the first row.
        if (cancelled || rows->holdsNumber(row, column) || !ColumnRanking::collatesAsBytes(text))
            return QVector<int>();
        texts.push_back(text);
    }
    return ColumnRanking::byteOrderedRanks(texts);
}

void PreparedRanks::rank(int task)
{
    const int column = columns.at(task);
    const int count = rows->rowCount();
    QVector<int> result = byteOrderedRanks(column);
    if (result.size() != count) {
        QVector<SortValue> values;
        values.reserve(count);
        for (int row = 0; row < count && !cancelled; ++row)
            values << SortValue::of(rows->value(row, column));
        // Stopped, it leaves an empty result that no one asks for any more.
        result = ColumnRanking().ranks(values, &cancelled);
    }
    {
        const std::lock_guard<std::mutex> lock(mutex);
        ranks[size_t(task)] = std::move(result);
        states[size_t(task)] = State::Done;
    }
    done.notify_all();
}
