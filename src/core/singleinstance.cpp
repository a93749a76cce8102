#include "singleinstance.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSysInfo>
#include <QThread>

#include <cerrno>
#include <signal.h>

SingleInstance::SingleInstance(const QString &dataFolder)
    : memory(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
    , lockPath(dataFolder + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".lock"))
    , dataLock(lockPath)
{
    dataLock.setStaleLockTime(0);
}

// A live copy on this data folder is told at once. With the folder free, a segment that still
// stands is held either by a copy on another folder, for good, or for a moment by a process that a
// copy killed just now had forked (before it ran another program): that one is waited for.
bool SingleInstance::tryLock()
{
    // Said on standard error only: a refused copy leaves the running copy's log alone.
    if (!takeDataLock()) {
        qWarning("Refused: a running copy holds %s", qPrintable(lockPath));
        return false;
    }
    if (takeSegmentWithin(2000))
        return true;
    qWarning("Refused: the program's shared memory segment stays taken");
    if (dataLock.isLocked())
        dataLock.unlock();
    return false;
}

// Only a lock file that a live process of this computer holds stands in the way. One left by a
// killed process, an empty one (a power cut) or one holding garbage is taken over; one that cannot
// be made or taken over is passed by, and the database step tells what is wrong with the folder.
bool SingleInstance::takeDataLock()
{
    if (dataLock.tryLock(0))
        return true;
    if (dataLock.error() != QLockFile::LockFailedError) {
        zvDebug() << "Lock file " << lockPath << " cannot be made: " << int(dataLock.error());
        return true;
    }
    if (heldByLiveProcess())
        return false;
    dataLock.removeStaleLockFile();
    if (dataLock.tryLock(0))
        return true;
    zvDebug() << "Lock file " << lockPath << " cannot be taken over";
    return !heldByLiveProcess();
}

bool SingleInstance::heldByLiveProcess() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!dataLock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

// A System V segment outlives a killed process. Attaching and detaching again
// removes such an orphan, while a live instance keeps its segment attached.
// The segment's key comes from the key file's inode, so an orphan of another
// key file can stand in the way of a new one: the second round removes it.
bool SingleInstance::takeSegment()
{
    for (int round = 0; round < 2; ++round) {
        if (memory.attach())
            memory.detach();
        if (memory.create(512, QSharedMemory::ReadWrite))
            return true;
        if (memory.error() != QSharedMemory::AlreadyExists)
            return false;
    }
    return false;
}

bool SingleInstance::takeSegmentWithin(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (!takeSegment()) {
        if (memory.error() != QSharedMemory::AlreadyExists || clock.elapsed() >= milliseconds)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void SingleInstance::showAlreadyRunning()
{
    QMessageBox box;
    box.setText(QStringLiteral("Приложение уже запущено на этом компьютере!\n"
                               "Одновременный запуск нескольких копий приложения запрещён."));
    box.exec();
}
