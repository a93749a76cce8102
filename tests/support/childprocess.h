#ifndef CHILDPROCESS_H
#define CHILDPROCESS_H

#include <QByteArray>

#include <functional>

// Work that may hang or end the process runs in a forked child: a fault fails the test instead of
// taking the test run with it. The bytes the work returns come back through a pipe.
namespace ChildProcess {

struct Result
{
    bool finished = false;  // false: still running at the deadline, and killed
    int exitCode = -1;      // -1 when a signal ended it
    int signal = 0;
    QByteArray output;
};

Result run(const std::function<QByteArray()> &work, int timeoutMs);

// The largest resident size this process has had, in kilobytes. In a forked child it starts at
// the size the child was forked with.
long peakKilobytes();

}

#endif // CHILDPROCESS_H
