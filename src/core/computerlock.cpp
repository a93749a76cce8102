#include "computerlock.h"

#include "core/logging.h"

#ifdef Q_OS_UNIX

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

}

ComputerLock::ComputerLock(const QString &name)
    : path(QDir::tempPath() + QLatin1Char('/') + name + QStringLiteral(".lock"))
{
}

ComputerLock::~ComputerLock()
{
    if (fd >= 0)
        ::close(fd);
}

// A file that cannot be made or locked at all (a temporary folder that is not there or not
// writable, a file system without locks) is no sign of another copy: the start goes on.
bool ComputerLock::tryLock()
{
    fd = openLockFile();
    if (fd < 0) {
        if (errno == EACCES)
            return !heldByAnotherAccount();
        zvDebug() << "Lock file " << path << " cannot be made: " << qt_error_string(errno);
        return true;
    }
    struct flock lock = wholeFile(F_WRLCK);
    if (::fcntl(fd, F_SETLK, &lock) == 0)
        return true;
    if (errno != EACCES && errno != EAGAIN) {
        zvDebug() << "Lock file " << path << " cannot be locked: " << qt_error_string(errno);
        return true;
    }
    qint64 holder = 0;
    heldByLiveProcess(fd, &holder);
    qWarning("Refused: process %lld holds %s", holder, qPrintable(path));
    ::close(fd);
    fd = -1;
    return false;
}

// Only a regular file is a lock file; a symbolic link put in its place is not followed.
int ComputerLock::openLockFile()
{
    const QByteArray name = QFile::encodeName(path);
    for (int round = 0; round < 2; ++round) {
        const int opened = ::open(name.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (opened < 0 && errno == ENOENT) {
            const int made = createLockFile();
            if (made >= 0 || errno != EEXIST)
                return made;
            continue;
        }
        if (opened < 0)
            return -1;
        struct stat status;
        if (::fstat(opened, &status) == 0 && S_ISREG(status.st_mode))
            return opened;
        ::close(opened);
        errno = EINVAL;
        return -1;
    }
    return -1;
}

// Every account must be able to open the file for writing to lock it. It is made under a name of
// its own and linked into place only once it is writable for all, so no account ever meets it
// half made; if another start linked its own first, that one is used.
int ComputerLock::createLockFile()
{
    QByteArray pattern = QFile::encodeName(path) + QByteArrayLiteral(".XXXXXX");
    const int made = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (made < 0)
        return -1;
    int failure = 0;
    if (::fchmod(made, 0666) != 0 || ::link(pattern.constData(), QFile::encodeName(path).constData()) != 0)
        failure = errno;
    ::unlink(pattern.constData());
    if (failure == 0)
        return made;
    ::close(made);
    errno = failure;
    return -1;
}

bool ComputerLock::heldByLiveProcess(int file, qint64 *holder) const
{
    struct flock probe = wholeFile(F_WRLCK);
    if (::fcntl(file, F_GETLK, &probe) != 0)
        return false;
    *holder = probe.l_pid;
    return probe.l_type != F_UNLCK;
}

// A lock file this account may only read (not one this program made): it can tell whether a live
// copy holds it, but not be locked. Without a holder the start goes on unguarded.
bool ComputerLock::heldByAnotherAccount()
{
    const int readOnly = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (readOnly < 0) {
        zvDebug() << "Lock file " << path << " cannot be read: " << qt_error_string(errno);
        return false;
    }
    qint64 holder = 0;
    const bool held = heldByLiveProcess(readOnly, &holder);
    ::close(readOnly);
    if (held)
        qWarning("Refused: process %lld holds %s", holder, qPrintable(path));
    else
        zvDebug() << "Lock file " << path << " is not writable: started without the computer-wide lock";
    return held;
}

#else

ComputerLock::ComputerLock(const QString &name)
    : memory(name)
{
}

ComputerLock::~ComputerLock() = default;

bool ComputerLock::tryLock()
{
    return takeSegment();
}

// Attaching and detaching again removes a segment nobody holds any more, while a live copy keeps
// its own attached. The segment's key comes from a key file, so an orphan of another key file can
// stand in the way of a new one: the second round removes it.
bool ComputerLock::takeSegment()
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

#endif
