/*
 * File chores for backups and replacing the database file. uniqueBackupPath and temporarySibling
 * find unused names by counting up, and isTemporarySiblingOf recognises the names temporarySibling
 * gives. copyWhole copies a file, makes it private and verifies it through sameContents.
 * replaceFile swaps a file in by moving the old one to a name aside, and moves it back if the swap
 * fails.
 */
#include "database_files.h"

#include "core/fileidentity.h"
#include "core/privatefiles.h"
#include "core/producttypeinfo.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

QString uniqueBackupPath(const QString &folder, const QString &tag)
{
    // With tag "restore" the stem is folder/<app name>_restore_hh-mm_dd-MM-yyyy; an empty tag adds
    // no extra underscore.
    const QString stem = folder + QLatin1Char('/') + ProductTypeInfo::appName()
                         + (tag.isEmpty() ? QString() : QLatin1Char('_') + tag)
                         + QDateTime::currentDateTime().toString(QStringLiteral("_hh-mm_dd-MM-yyyy"));
    QString path = stem + QStringLiteral(".bak");
    // The first candidate has no number; taken names continue with _2, _3 and so on.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("_%1.bak").arg(n);
    return path;
}

QString temporarySibling(const QString &target)
{
    QString path;
    // Numbering starts at 1: for target "db" the first free name among db.part1, db.part2 and so
    // on is returned.
    for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = target + QStringLiteral(".part%1").arg(n);
    return path;
}

bool isTemporarySiblingOf(const QString &candidateName, const QString &targetName)
{
    const QString prefix = targetName + QStringLiteral(".part");
    if (!candidateName.startsWith(prefix) || candidateName.size() == prefix.size())
        return false;
    const QStringRef number = candidateName.midRef(prefix.size());
    // Only ASCII digits count, since QChar::isDigit also accepts digits of other scripts. For
    // target "db", "db.part12" matches, while "db.part" and "db.part1a" do not.
    return std::all_of(number.cbegin(), number.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

bool sameContents(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    // Files of different sizes are judged different without reading a byte.
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    const qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        // An empty read before the end means a read error, and that is treated as a difference.
        if (left.isEmpty() || left != b.read(chunk))
            return false;
    }
    return true;
}

bool samePath(const QString &first, const QString &second)
{
    // When the second path exists, isSameFileOrFolder decides. Otherwise the file names must match
    // and the parent folders must be one.
    if (QFileInfo::exists(second))
        return isSameFileOrFolder(first, second);
    const QFileInfo missing(second);
    return QFileInfo(first).fileName() == missing.fileName()
           && isSameFileOrFolder(QFileInfo(first).absolutePath(), missing.absolutePath());
}

bool copyWhole(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target))
        return false;
    // QFile::copy gives the copy its source's mode; a new file is its user's alone.
    if (QFile::copy(source, target) && makeFilePrivate(target) && sameContents(source, target))
        return true;
    // The existence check at the start ensures the target was not there before, so removing a
    // partial or unverified copy deletes nothing older.
    if (QFileInfo::exists(target))
        QFile::remove(target);
    return false;
}

bool replaceFile(const QString &source, const QString &target, const QString &keptAs, ReplaceFailure *failure)
{
    if (failure)
        *failure = ReplaceFailure::None;
    if (!QFileInfo::exists(target)) {
        if (QFile::rename(source, target))
            return true;
        if (failure)
            *failure = ReplaceFailure::SourceNotMovedIn;
        return false;
    }
    const QString aside = keptAs.isEmpty() ? temporarySibling(target) : keptAs;
    // takeModeOf runs before any move, so if it fails both files stay untouched.
    if (!takeModeOf(target, source) || !QFile::rename(target, aside)) {
        if (failure)
            *failure = ReplaceFailure::TargetNotMovedAside;
        return false;
    }
    if (!QFile::rename(source, target)) {
        // Moves the original back to its name so the target is as it was.
        QFile::rename(aside, target);
        if (failure)
            *failure = ReplaceFailure::SourceNotMovedIn;
        return false;
    }
    // Without keptAs the aside name was temporary, so the old file is deleted only once the new
    // one is in place.
    if (keptAs.isEmpty())
        QFile::remove(aside);
    return true;
}
