/*
 * Compares two paths by the device and inode numbers stat reports, so two names of one folder or
 * file match. An empty path, or one stat cannot read, gives an invalid identity, which equals
 * nothing, itself included.
 */
#include "core/fileidentity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
};

Identity identityOf(const QString &path)
{
    struct stat status;
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Identity();
    return Identity{status.st_dev, status.st_ino, true};
}

bool operator==(const Identity &first, const Identity &second)
{
    return first.valid && second.valid && first.device == second.device && first.inode == second.inode;
}

}

bool isSameFileOrFolder(const QString &first, const QString &second)
{
    return identityOf(first) == identityOf(second);
}
