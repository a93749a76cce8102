/*
 * Runs a check function on a separate thread and returns its result. While the check runs, the
 * calling thread keeps handling events and calls the process-wide progress callback with the
 * seconds passed. Without a callback it simply waits for the thread.
 */
#include "database_wholecheck.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

const int progressIntervalMs = 250;

WholeCheckProgress &currentProgress()
{
    static WholeCheckProgress progress;
    return progress;
}

// The worker is started before the loop runs: its finished signal, queued to this thread, ends
// the loop however soon it comes.
void waitTelling(QThread *worker, const WholeCheckProgress &progress)
{
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(progressIntervalMs);
    QObject::connect(&tick, &QTimer::timeout, [&progress, &clock] { progress(int(clock.elapsed() / 1000)); });
    progress(0);
    tick.start();
    worker->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The loop may end just before the thread has fully stopped; waiting keeps unique_ptr from
    // deleting a running QThread.
    worker->wait();
}

}

void setWholeCheckProgress(const WholeCheckProgress &progress)
{
    currentProgress() = progress;
}

QString runWholeCheck(const std::function<QString()> &check)
{
    QString result;
    const std::unique_ptr<QThread> worker(QThread::create([&result, &check] { result = check(); }));
    // A copy is taken, so a callback set while the check runs does not affect this run.
    const WholeCheckProgress progress = currentProgress();
    if (progress) {
        waitTelling(worker.get(), progress);
        return result;
    }
    worker->start();
    worker->wait();
    return result;
}
