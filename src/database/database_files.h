#ifndef DATABASE_FILES_H
#define DATABASE_FILES_H

#include <QString>

// File chores around the database file: safety copies, temporary names, safe replacement.

// "<folder>/Zvedoc_hh-mm_dd-MM-yyyy.bak", with "_2", "_3"... added when that name is taken.
// A tag names what the copy is for: "<folder>/Zvedoc_<tag>_hh-mm_dd-MM-yyyy.bak".
QString uniqueBackupPath(const QString &folder, const QString &tag = QString());
// A name beside target that no file has yet.
QString temporarySibling(const QString &target);
// Whether the file name is one temporarySibling gives beside a file of that name.
bool isTemporarySiblingOf(const QString &candidateName, const QString &targetName);
// Same size and same bytes.
bool sameContents(const QString &first, const QString &second);
// Both paths lead to one file, under whatever names (the second may not exist yet: then their
// folders are one and the names the same).
bool samePath(const QString &first, const QString &second);
// Copies source to a target that does not exist yet, readable by its user alone; true only when
// the copy has the same bytes. A partial copy is removed.
bool copyWhole(const QString &source, const QString &target);

enum class ReplaceFailure { None, TargetNotMovedAside, SourceNotMovedIn };

// Puts source in place of target, with the mode of an existing target; that target is kept until
// the move succeeded, and afterwards stays as keptAs when that is given (removed otherwise). On
// failure target is back where it was and failure tells which move did not happen.
bool replaceFile(const QString &source, const QString &target, const QString &keptAs = QString(),
                 ReplaceFailure *failure = nullptr);

#endif // DATABASE_FILES_H
