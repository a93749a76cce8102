#ifndef RANKINGWORK_H
#define RANKINGWORK_H

#include <QtGlobal>

#include <atomic>

// One ranking as seen by whoever may call it off from another thread. Its long loops tell it of
// their work in steps of about a thousand units (rows read, keys made, comparisons) and stop at
// the first step after a cancel, so a ranking called off ends within a few milliseconds.
class RankingWork
{
public:
    RankingWork() = default;
    RankingWork(const RankingWork &) = delete;
    RankingWork &operator=(const RankingWork &) = delete;
    virtual ~RankingWork() = default;

    void cancel();
    bool isCancelled() const;
    // Counts `units` more done; false once the work is called off.
    bool advance(qint64 units);
    qint64 unitsDone() const;

protected:
    // After each step, on the ranking's thread.
    virtual void advancedVirtual(qint64 unitsDone);

private:
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> done{0};
};

#endif // RANKINGWORK_H
