/*
 * One mutex guards both queues and both flags, and every change notifies the one condition
 * variable that both sides wait on. The batches vector is sized once in the constructor and never
 * resized, so the pointers in the queues stay valid for the handover's whole life.
 */
#include "rowhandover.h"

RowHandover::RowHandover(int batches) : batches(size_t(batches))
{
    for (PreparedRows &batch : this->batches)
        empty.push_back(&batch);
}

PreparedRows *RowHandover::emptyBatch(std::chrono::milliseconds wait)
{
    std::unique_lock<std::mutex> lock(mutex);
    // The second check of stopped matters when a stop and a free batch are both present: the stop
    // wins.
    if (!changed.wait_for(lock, wait, [this] { return stopped || !empty.empty(); }) || stopped)
        return nullptr;
    PreparedRows *batch = empty.front();
    empty.pop_front();
    // Cleared on the reader's side, so the writer hands batches back untouched.
    batch->clear();
    return batch;
}

void RowHandover::pass(PreparedRows *batch)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        filled.push_back(batch);
    }
    changed.notify_all();
}

void RowHandover::finish()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        finished = true;
    }
    changed.notify_all();
}

PreparedRows *RowHandover::filledBatch()
{
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return stopped || finished || !filled.empty(); });
    // After finish(), batches already passed are still handed out; null comes only once filled is
    // empty.
    if (stopped || filled.empty())
        return nullptr;
    PreparedRows *batch = filled.front();
    filled.pop_front();
    return batch;
}

void RowHandover::giveBack(PreparedRows *written)
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        empty.push_back(written);
    }
    changed.notify_all();
}

void RowHandover::stop()
{
    {
        const std::lock_guard<std::mutex> lock(mutex);
        stopped = true;
    }
    changed.notify_all();
}

bool RowHandover::isStopped() const
{
    const std::lock_guard<std::mutex> lock(mutex);
    return stopped;
}
