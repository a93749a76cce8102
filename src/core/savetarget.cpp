/*
 * Decides, before a save, whether a path may be written, and builds Russian messages naming what
 * is wrong. On Unix, stat follows links and reports the file's kind and mode bits, and access
 * checks whether this process may write; elsewhere QFileInfo gives coarser answers.
 * writableTargetProblem checks for a non-regular file first and then for protection; a path that
 * does not exist passes both. A link is named together with the file it leads to.
 */
#include "core/savetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString quoted(const QString &path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

// "«path» —", or for a link "«path» — ссылка на «target», а это".
QString subject(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return quoted(path) + QStringLiteral(" —");
    return QStringLiteral("%1 — ссылка на %2, а это").arg(quoted(path), quoted(info.canonicalFilePath()));
}

#ifdef Q_OS_UNIX

bool statusOf(const QString &path, struct stat *status)
{
    return ::stat(QFile::encodeName(path).constData(), status) == 0;
}

QString kindName(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("папка");
    if (S_ISFIFO(mode))
        return QStringLiteral("именованный канал");
    if (S_ISCHR(mode))
        return QStringLiteral("символьное устройство");
    if (S_ISBLK(mode))
        return QStringLiteral("блочное устройство");
    if (S_ISSOCK(mode))
        return QStringLiteral("сокет");
    return QStringLiteral("особый файл системы");
}

QString notAFileKind(const QString &path)
{
    struct stat status;
    // A failed stat, for a missing path or a link to nothing, counts as no problem, so a new file
    // may be made there.
    if (!statusOf(path, &status) || S_ISREG(status.st_mode))
        return QString();
    return kindName(status.st_mode);
}

// The superuser may write anything: a file none may write is protected all the same.
bool isProtected(const QString &path)
{
    struct stat status;
    if (!statusOf(path, &status))
        return false;
    // Protected when no write bit is set for anyone, even for a superuser whom access would let
    // through, or when access refuses this process writing.
    return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0
           || ::access(QFile::encodeName(path).constData(), W_OK) != 0;
}

#else

QString notAFileKind(const QString &path)
{
    const QFileInfo info(path);
    // Outside Unix only a folder gets a name of its own; any other non-file is called a system
    // special file.
    if (!info.exists() || info.isFile())
        return QString();
    return info.isDir() ? QStringLiteral("папка") : QStringLiteral("особый файл системы");
}

bool isProtected(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() && !info.isWritable();
}

#endif

}

QString notAFileProblem(const QString &path)
{
    const QString kind = notAFileKind(path);
    if (kind.isEmpty())
        return QString();
    return QStringLiteral("%1 не обычный файл (%2)").arg(subject(path), kind);
}

QString writableTargetProblem(const QString &path)
{
    const QString notAFile = notAFileProblem(path);
    if (!notAFile.isEmpty())
        return notAFile + QStringLiteral(": сохранить туда файл нельзя, выберите другое имя.");
    if (isProtected(path))
        return QStringLiteral("%1 файл, защищённый от записи: заменить его нельзя, выберите другое имя "
                              "или снимите с файла защиту.")
            .arg(subject(path));
    return QString();
}

QString fileLinkLeadsTo(const QString &path)
{
    const QFileInfo info(path);
    // canonicalFilePath is empty for a link whose target does not exist, and then path itself is
    // used.
    const QString linked = info.isSymLink() ? info.canonicalFilePath() : QString();
    return linked.isEmpty() ? path : linked;
}
