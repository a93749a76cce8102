/*
 * Mounts a size-limited tmpfs with the mount program, unmounts it when the object is destroyed,
 * and can fill it until only a chosen amount stays free. The constructor records in error why no
 * mount was made, and isMounted and whyNot let a test skip on that.
 */
#include "tmpfsmount.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>

#include <unistd.h>

namespace {

bool run(const QString &program, const QStringList &arguments, QString *output)
{
    QProcess process;
    process.start(program, arguments);
    const bool finished = process.waitForFinished(30000);
    *output = QString::fromLocal8Bit(process.readAllStandardError() + process.readAllStandardOutput()).trimmed();
    // Returns true only for a normal exit with code 0 within 30 seconds; output holds stderr
    // followed by stdout either way.
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

}

TmpfsMount::TmpfsMount(const QString &path, int kilobytes) : mountPoint(path)
{
    if (geteuid() != 0) {
        error = QStringLiteral("mounting a tmpfs needs root");
        return;
    }
    QDir().mkpath(path);
    QString output;
    mounted = run(QStringLiteral("mount"),
                  {"-t", "tmpfs", "-o", QStringLiteral("size=%1k,mode=0777").arg(kilobytes), "tmpfs", path}, &output);
    if (!mounted)
        error = QStringLiteral("mount -t tmpfs failed: %1").arg(output);
}

TmpfsMount::~TmpfsMount()
{
    QString output;
    // Lazily when a file on it is still open: the disk goes once the last one is closed.
    if (mounted && !run(QStringLiteral("umount"), {mountPoint}, &output)
        && !run(QStringLiteral("umount"), {"-l", mountPoint}, &output))
        qWarning("umount %s: %s", qPrintable(mountPoint), qPrintable(output));
}

bool TmpfsMount::isMounted() const
{
    return mounted;
}

QString TmpfsMount::whyNot() const
{
    return error;
}

QString TmpfsMount::path() const
{
    return mountPoint;
}

// A spare file of the size to leave free keeps that room while the rest fills up.
bool TmpfsMount::fill(qint64 bytesLeft)
{
    QFile spare(QDir(mountPoint).filePath(QStringLiteral(".spare")));
    // The file is opened unbuffered, so a short write shows at once instead of at a later flush.
    if (!spare.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || (bytesLeft > 0 && spare.write(QByteArray(int(bytesLeft), 's')) != bytesLeft))
        return false;
    spare.close();
    QFile filler(QDir(mountPoint).filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'f');
    // Blocks are written until one falls short because the disk is full; removing the spare file
    // then frees its bytesLeft bytes again.
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    return spare.remove();
}

qint64 TmpfsMount::bytesFree() const
{
    return QStorageInfo(mountPoint).bytesAvailable();
}
