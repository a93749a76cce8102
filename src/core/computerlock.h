#ifndef COMPUTERLOCK_H
#define COMPUTERLOCK_H

#include <QString>
#include <QtGlobal>

#ifndef Q_OS_UNIX
#include <QSharedMemory>
#endif

// One lock for the whole computer, whatever account takes it, held for the life of the process.
// On Unix it is a write lock on a file in the temporary folder: the kernel lets it go when the
// process ends however it ends, and a process it forks does not inherit it. Elsewhere it is a
// shared memory segment, which the system frees with the last process attached to it.
class ComputerLock
{
public:
    explicit ComputerLock(const QString &name);
    ~ComputerLock();
    ComputerLock(const ComputerLock &) = delete;
    ComputerLock &operator=(const ComputerLock &) = delete;

    // False only while a live process holds the lock.
    bool tryLock();

private:
#ifdef Q_OS_UNIX
    int openLockFile();
    int createLockFile();
    bool heldByLiveProcess(int fd, qint64 *holder) const;
    bool heldByAnotherAccount();

    QString path;
    int fd = -1;
#else
    bool takeSegment();

    QSharedMemory memory;
#endif
};

#endif // COMPUTERLOCK_H
