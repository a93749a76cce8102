#ifndef DATABASE_FILES_H
#define DATABASE_FILES_H

#include <QString>

// File chores around the database file: safety copies, temporary names, safe replacement.

// "<folder>/Zvedoc_hh-mm_dd-MM-yyyy.bak", with "_2", "_3"... added when that name is taken.
QString uniqueBackupPath(const QString &folder);
// A name beside target that no file has yet.
QString temporarySibling(const QString &target);
// Same size and same bytes.
bool sameContents(const QString &first, const QString &second);
// Both paths lead to one file (the second may not exist yet).
bool samePath(const QString &first, const QString &second);
// Puts source in place of target; an existing target is kept until the move succeeded.
bool replaceFile(const QString &source, const QString &target);

#endif // DATABASE_FILES_H
