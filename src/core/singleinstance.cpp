#include "singleinstance.h"

#include "core/producttypeinfo.h"

#include <QElapsedTimer>
#include <QMessageBox>
#include <QThread>

SingleInstance::SingleInstance(const QString &dataFolder)
    : memory(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
    , dataLock(dataFolder + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".lock"))
{
}

// A live copy on this data folder is told at once. With the folder free, a segment that still
// stands is held either by a copy on another folder, for good, or for a moment by a process that a
// copy killed just now had forked (before it ran another program): that one is waited for.
bool SingleInstance::tryLock()
{
    // Said on standard error only: a refused copy leaves the running copy's log alone.
    if (!takeDataLock()) {
        qWarning("Refused: a running copy holds %s", qPrintable(dataLock.path()));
        return false;
    }
    if (takeSegmentWithin(2000))
        return true;
    qWarning("Refused: the program's shared memory segment stays taken");
    dataLock.release();
    return false;
}

bool SingleInstance::holdsDataFolder() const
{
    return dataLock.isTaken();
}

// A lock file that cannot be made is passed by: the database step tells what is wrong with the folder.
bool SingleInstance::takeDataLock()
{
    return dataLock.take() != WorkLock::Result::HeldByLiveProcess;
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
