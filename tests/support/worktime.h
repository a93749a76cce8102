#ifndef WORKTIME_H
#define WORKTIME_H

#include <QtGlobal>

#include <functional>

// Work measured against a floor measured in the same run: a plain piece of work of the same
// amount, timed on the same machine under the same load. The least of several runs leaves out
// the pauses a busy machine adds; a fault these tests look for costs hundreds of times the floor.
namespace WorkTime {

// The least time of `runs` runs of the work, in nanoseconds.
qint64 least(const std::function<void()> &work, int runs);

// Whether one of up to `runs` runs of the work takes at most `ratio` times the floor; stops at
// the first that does. The least time seen goes to *seen.
bool withinFloor(const std::function<void()> &work, qint64 floorNs, int ratio, int runs, qint64 *seen);

}

#endif // WORKTIME_H
