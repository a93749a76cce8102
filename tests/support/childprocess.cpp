/*
 * Runs a piece of work in a forked child and brings back the bytes it returns through a pipe. The
 * parent polls the pipe until it reaches end of file or the deadline passes. A child still running
 * at the deadline is killed, and the child is always reaped. How it ended is kept in the Result.
 */
#include "childprocess.h"

#include <QElapsedTimer>

#include <csignal>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Stops quietly on the first failed or empty write; the parent then sees a short output.
void writeAll(int fd, const QByteArray &bytes)
{
    for (qint64 done = 0; done < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (count <= 0)
            return;
        done += count;
    }
}

}

ChildProcess::Result ChildProcess::run(const std::function<QByteArray()> &work, int timeoutMs)
{
    Result result;
    int pipeEnds[2];
    // If the pipe or the fork fails, the result is returned untouched, with finished false.
    if (::pipe(pipeEnds) != 0)
        return result;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return result;
    }
    if (pid == 0) {
        ::close(pipeEnds[0]);
        // If the work crashes, the child dies by a signal and the write end closes. The parent
        // then reads end of file, so finished is true and signal is set.
        writeAll(pipeEnds[1], work());
        ::close(pipeEnds[1]);
        // No destructors or exit handlers of the parent's objects run in the child.
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QElapsedTimer timer;
    timer.start();
    bool ended = false;
    while (!ended && timer.elapsed() < timeoutMs) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        // Each poll waits at most 50 ms, so the deadline is checked at least that often.
        if (::poll(&readable, 1, 50) <= 0)
            continue;
        char buffer[65536];
        const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (count > 0)
            result.output.append(buffer, int(count));
        else
            ended = true;
    }
    ::close(pipeEnds[0]);
    // The child is killed only on timeout; waitpid then reaps it either way.
    if (!ended)
        ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    result.finished = ended;
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

long ChildProcess::peakKilobytes()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
