#ifndef DATABASE_WHOLECHECK_H
#define DATABASE_WHOLECHECK_H

#include <QString>

#include <functional>

// A start that cannot trust the file reads it whole for damage: seconds at 200,000 records, far
// more from a cold disk. The read runs on a thread of its own, so that the splash stays painted
// and can say what the start is doing.

// Called on the main thread while the whole check runs: at once with 0, then about four times a
// second with the whole seconds passed. Meanwhile the main thread handles every event but the
// user's input, which waits for the window. None set: the start simply waits for the check.
using WholeCheckProgress = std::function<void(int secondsPassed)>;
void setWholeCheckProgress(const WholeCheckProgress &progress);

// Runs the check on another thread and returns what it returned.
QString runWholeCheck(const std::function<QString()> &check);

#endif // DATABASE_WHOLECHECK_H
