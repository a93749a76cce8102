/*
 * Flag and count are atomics, so the ranking's thread and a cancelling thread may touch them at
 * once.
 */
#include "modules/DocumentsTableAbstract/rankingwork.h"

void RankingWork::cancel()
{
    cancelled = true;
}

bool RankingWork::isCancelled() const
{
    return cancelled;
}

bool RankingWork::advance(qint64 units)
{
    advancedVirtual(done += units);
    return !cancelled;
}

qint64 RankingWork::unitsDone() const
{
    return done;
}

void RankingWork::advancedVirtual(qint64)
{
}
