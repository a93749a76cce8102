/*
 * Makes unusual things at the place where a test expects a file to be saved, and describes what
 * lies there so a test can compare the text before and after. make() creates the parent folder and
 * then picks a builder by kind name; only the device builder fills skipReason. state() describes a
 * link and then what it leads to, mode() reads permission bits through links, and entries() lists
 * a folder.
 */
#include "targetkinds.h"

#include "testfiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray olderBytes = "an older file the user keeps";

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool makeSocket(const QString &path)
{
    // The address is zeroed, and the size check always leaves a zero byte after the name, so the
    // path stays terminated.
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = encoded(path);
    if (size_t(name.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (socketFd < 0)
        return false;
    // The socket file that bind creates stays on disk after close, and that file is all the test
    // needs.
    const bool bound = ::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(socketFd);
    return bound;
}

bool makeDeviceLink(const QString &path, QString *skipReason)
{
    const QString node = path + ".node";
    if (::mknod(encoded(node).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
        *skipReason = QStringLiteral("a device node cannot be made here (%1): run the test as root")
                          .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::chmod(encoded(node).constData(), 0666);
    return QFile::link(node, path);
}

bool makeFileLink(const QString &path)
{
    const QString linked = path + ".linked";
    return TestFiles::writeFile(linked, olderBytes) && ::chmod(encoded(linked).constData(), 0640) == 0
           && QFile::link(linked, path);
}

}

bool TargetKinds::make(const QString &kind, const QString &path, QString *skipReason)
{
    // Clearing it first means a failure with no reason, such as an unknown kind, fails the test in
    // ZV_MAKE_TARGET_OR_SKIP instead of skipping it.
    skipReason->clear();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (kind == "fifo")
        return ::mkfifo(encoded(path).constData(), 0600) == 0;
    if (kind == "device link")
        return makeDeviceLink(path, skipReason);
    if (kind == "socket")
        return makeSocket(path);
    if (kind == "folder")
        return QDir().mkdir(path);
    if (kind == "read-only")
        return TestFiles::writeFile(path, olderBytes) && ::chmod(encoded(path).constData(), 0444) == 0;
    if (kind == "file link")
        return makeFileLink(path);
    return false;
}

QString TargetKinds::state(const QString &path)
{
    struct stat status;
    // lstat does not follow a link, so the link itself is described first.
    if (::lstat(encoded(path).constData(), &status) != 0)
        return QStringLiteral("nothing at %1").arg(path);
    QString text = QStringLiteral("%1: mode %2, inode %3, device %4,%5")
                       .arg(path, QString::number(status.st_mode, 8), QString::number(status.st_ino),
                            QString::number(major(status.st_rdev)), QString::number(minor(status.st_rdev)));
    // The bytes are reduced to a SHA-1 hash, so any change of contents changes the text.
    if (S_ISREG(status.st_mode))
        text += QStringLiteral(", bytes %1")
                    .arg(QString::fromLatin1(
                        QCryptographicHash::hash(TestFiles::readFile(path), QCryptographicHash::Sha1).toHex()));
    if (S_ISLNK(status.st_mode)) {
        const QFileInfo link(path);
        // A relative target is resolved against the link's own folder.
        text += QStringLiteral(", leads to ") + state(QDir(link.absolutePath()).absoluteFilePath(link.symLinkTarget()));
    }
    return text;
}

int TargetKinds::mode(const QString &path)
{
    struct stat status;
    // Masking with 07777 drops the type bits, so a file of the read-only kind gives 0444.
    return ::stat(encoded(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

QStringList TargetKinds::entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}
