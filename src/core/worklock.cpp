/*
 * Wraps QLockFile so that a lock is taken over only when no live process on this machine holds it,
 * whatever its age. take() tries once; on LockFailedError it checks the recorded pid and host. A
 * holder that is gone has its file removed, and one more attempt follows.
 */
#include "core/worklock.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

WorkLock::WorkLock(const QString &path) : lockPath(path), lock(path)
{
    // No age makes a lock stale: only its holder's end frees it.
    lock.setStaleLockTime(0);
}

WorkLock::Result WorkLock::take()
{
    if (lock.tryLock(0))
        return Result::Taken;
    if (lock.error() != QLockFile::LockFailedError) {
        zvDebug() << "Lock file " << lockPath << " cannot be made: " << int(lock.error());
        return Result::CannotBeMade;
    }
    if (heldByLiveProcess())
        return Result::HeldByLiveProcess;
    lock.removeStaleLockFile();
    if (lock.tryLock(0))
        return Result::Taken;
    zvDebug() << "Lock file " << lockPath << " cannot be taken over";
    // Another process may have taken the file between the removal and the retry; it is then
    // reported as the holder.
    return heldByLiveProcess() ? Result::HeldByLiveProcess : Result::CannotBeMade;
}

bool WorkLock::isTaken() const
{
    return lock.isLocked();
}

void WorkLock::release()
{
    if (lock.isLocked())
        lock.unlock();
}

QString WorkLock::path() const
{
    return lockPath;
}

bool WorkLock::isAbandoned(const QString &path)
{
    WorkLock probe(path);
    return probe.take() == Result::Taken;
}

bool WorkLock::heldByLiveProcess() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    // Unreadable lock info, as in an empty or garbage file, counts as not held. So does this
    // process's own pid.
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // A lock recorded by another host is taken over.
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    // Signal 0 only tests that the process exists. EPERM means it exists but belongs to another
    // user, so it still counts as live.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}
