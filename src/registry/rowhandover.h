#ifndef ROWHANDOVER_H
#define ROWHANDOVER_H

#include "registry/preparedrows.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// Batches of an export's records on their way from the thread that reads them to the one that
// writes them. A fixed number of batches goes round, so the reader never runs far ahead and the
// memory stays the same however many records there are.
class RowHandover
{
public:
    explicit RowHandover(int batches);
    RowHandover(const RowHandover &) = delete;
    RowHandover &operator=(const RowHandover &) = delete;

    // The reader's side. An empty batch to fill; null when none came free within wait, and
    // once the handover has stopped.
    PreparedRows *emptyBatch(std::chrono::milliseconds wait);
    void pass(PreparedRows *batch);
    // No batches will follow the ones passed.
    void finish();

    // The writer's side. The next filled batch, waiting for it; null once every batch passed
    // has been taken and the reader finished, and once the handover has stopped.
    PreparedRows *filledBatch();
    void giveBack(PreparedRows *written);

    // Either side: the rest is not wanted (cancelled, or failed). Wakes whoever waits.
    void stop();
    bool isStopped() const;

private:
    std::vector<PreparedRows> batches;
    std::deque<PreparedRows *> empty;
    std::deque<PreparedRows *> filled;
    bool finished = false;
    bool stopped = false;
    mutable std::mutex mutex;
    std::condition_variable changed;
};

#endif // ROWHANDOVER_H
