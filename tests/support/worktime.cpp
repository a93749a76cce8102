/*
 * least keeps the shortest of several timed runs. withinFloor times one run at a time and stops as
 * soon as one fits: with a floor of 1000 ns and a ratio of 50, any run of 50000 ns or less passes.
 */
#include "worktime.h"

#include <QElapsedTimer>

#include <limits>

qint64 WorkTime::least(const std::function<void()> &work, int runs)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        work();
        best = qMin(best, clock.nsecsElapsed());
    }
    return best;
}

bool WorkTime::withinFloor(const std::function<void()> &work, qint64 floorNs, int ratio, int runs, qint64 *seen)
{
    qint64 best = std::numeric_limits<qint64>::max();
    for (int run = 0; run < runs && best > floorNs * ratio; ++run)
        best = qMin(best, least(work, 1));
    if (seen)
        *seen = best;
    return best <= floorNs * ratio;
}
