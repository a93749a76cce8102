#ifndef PREPAREDRANKS_H
#define PREPAREDRANKS_H

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QVector>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The sort ranks (see ColumnRanking) of some columns of rows that never change, made by a worker
// thread in the order the columns are given, so that the first click on a header right after a
// load finds them made or being made.
class PreparedRanks
{
public:
    PreparedRanks(std::shared_ptr<const StoredRows> rows, const QVector<int> &columns);
    PreparedRanks(const PreparedRanks &) = delete;
    PreparedRanks &operator=(const PreparedRanks &) = delete;
    // Stops the worker at once.
    ~PreparedRanks();

    int rowCount() const;
    bool covers(int column) const;
    // The ranks of a covered column. A column the worker has not begun is ranked here; one it is
    // ranking is waited for, as it is done sooner than begun again.
    QVector<int> ranksOf(int column);

private:
    enum class State { Waiting, Ranking, Done };

    void work();
    // Claims the column's task; false when someone else has.
    bool claim(int task);
    void rank(int task);
    // Empty unless the column holds only texts that order by their bytes.
    QVector<int> byteOrderedRanks(int column) const;

    const std::shared_ptr<const StoredRows> rows;
    const QVector<int> columns;
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable done;
    // By task (the index of the column), guarded by the mutex.
    std::vector<State> states;
    std::vector<QVector<int>> ranks;
    std::thread worker;
};

#endif // PREPAREDRANKS_H
