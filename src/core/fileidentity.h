#ifndef FILEIDENTITY_H
#define FILEIDENTITY_H

#include <QString>

// One folder or file can have two names (a bind mount, a second mount of a share, a link): only
// the device and inode numbers tell that two paths lead to the same one.

// Both exist and are the same folder or file.
bool isSameFileOrFolder(const QString &first, const QString &second);

#endif // FILEIDENTITY_H
