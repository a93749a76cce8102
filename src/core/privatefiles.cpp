/*
 * Sets the process umask so new files and folders get no group or other permissions. It sets
 * owner-only modes on given files and folders through Qt's permission flags, and copies a replaced
 * file's permissions to its replacement.
 */
#include "privatefiles.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

void keepNewFilesPrivate()
{
#ifdef Q_OS_UNIX
    umask(S_IRWXG | S_IRWXO);
#endif
}

bool makeFilePrivate(const QString &path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
}

bool makeFolderPrivate(const QString &path)
{
    return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                           | QFile::WriteUser | QFile::ExeUser);
}

bool takeModeOf(const QString &replaced, const QString &replacement)
{
    const QFileInfo old(replaced);
    // With no old file there is nothing to copy, and the call counts as a success.
    if (!old.exists())
        return true;
    return QFile::setPermissions(replacement, old.permissions());
}
