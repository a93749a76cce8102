#ifndef PREPAREDRANKS_H
#define PREPAREDRANKS_H

#include "modules/DocumentsTableAbstract/rankingwork.h"
#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QVector>

#include <condition_variable>
#include <functional>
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
    // Calls the workers off and waits for them, which takes a few milliseconds at most.
    ~PreparedRanks();

    // Drops the ranks without waiting on the caller's thread: the workers are called off at once
    // and waited for behind its back. The program does not end before they are.
    static void dropBehind(std::shared_ptr<PreparedRanks> ranks);

    int rowCount() const;
    bool covers(int column) const;
    // The ranks of a covered column. A column the worker has not begun is ranked here; one it is
    // ranking is waited for, as it is done sooner than begun again.
    QVector<int> ranksOf(int column);
    // The ranks of a covered column when they are made, empty before.
    QVector<int> madeRanks(int column);
    // A covered column no worker has begun is ranked at once by a worker of its own.
    void hurry(int column);
    // Called on the worker's thread as each column is ranked; set before any column is asked for.
    void whenRanked(std::function<void(int column)> ranked);

private:
    enum class State { Waiting, Ranking, Done };

    void work();
    // Claims the column's task; false when someone else has.
    bool claim(int task);
    void rank(int task);
    // Empty unless the column holds only texts that order by their bytes.
    QVector<int> byteOrderedRanks(int column);

    // Let go once every column is ranked, so that the next read may fill them again.
    std::shared_ptr<const StoredRows> rows;
    const int rowsRanked;
    const QVector<int> columns;
    RankingWork cancellation;
    std::mutex mutex;
    std::condition_variable done;
    // By task (the index of the column), guarded by the mutex.
    std::vector<State> states;
    std::vector<QVector<int>> ranks;
    std::function<void(int)> ranked;
    std::thread worker;
    // The workers of hurried columns.
    std::vector<std::thread> helpers;
};

#endif // PREPAREDRANKS_H
