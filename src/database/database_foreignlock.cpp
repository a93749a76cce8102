#include "database_foreignlock.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The bytes SQLite locks on Unix: the pending byte, the reserved byte and the shared range after
// them; in the write-ahead log's index, its eight locks and the one every open connection holds.
constexpr qint64 pendingByte = 0x40000000;
constexpr qint64 databaseLockBytes = 2 + 510;
constexpr qint64 indexLockOffset = 120;
constexpr qint64 indexLockBytes = 8 + 1;

#ifdef Q_OS_UNIX
struct flock lockOf(short type, qint64 start, qint64 length)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = off_t(start);
    lock.l_len = off_t(length);
    return lock;
}

// A connection in write-ahead mode holds a lock in the index for as long as it is open.
bool indexInUse(const QString &indexPath)
{
    const int index = ::open(QFile::encodeName(indexPath).constData(), O_RDONLY | O_CLOEXEC);
    if (index < 0)
        return false;
    struct flock probe = lockOf(F_WRLCK, indexLockOffset, indexLockBytes);
    const bool inUse = ::fcntl(index, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(index);
    return inUse;
}
#endif

}

QStringList databaseCompanionSuffixes()
{
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

ForeignDatabaseLock::ForeignDatabaseLock(const QString &databasePath)
    : path(databasePath)
{
}

ForeignDatabaseLock::~ForeignDatabaseLock()
{
#ifdef Q_OS_UNIX
    if (descriptor >= 0)
        ::close(descriptor);
#endif
}

bool ForeignDatabaseLock::take()
{
#ifdef Q_OS_UNIX
    // A FIFO or a device is no database; opening one could block or act on the device.
    if (!QFileInfo(path).isFile())
        return true;
    const QByteArray name = QFile::encodeName(path);
    short type = F_WRLCK;
    descriptor = ::open(name.constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        type = F_RDLCK;
        descriptor = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    }
    // Where its locks cannot be asked about (an unreadable file, a disk without locks), a writer
    // that comes later finds its file renamed, and SQLite then refuses to write it.
    if (descriptor < 0)
        return true;
    struct flock lock = lockOf(type, pendingByte, databaseLockBytes);
    if (::fcntl(descriptor, F_SETLK, &lock) != 0)
        return errno != EACCES && errno != EAGAIN;
    return !indexInUse(path + QStringLiteral("-shm"));
#else
    return true;
#endif
}
