/*
 * Path and file helpers for the database file. Free names are found by probing the disk.
 * Replacement moves an existing target aside first and moves it back if the new file cannot be
 * renamed in. The target is therefore never deleted before its successor is in place.
 */
#include "database_files.h"

#include "core/producttypeinfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QString uniqueBackupPath(const QString &folder)
{
    // The timestamp has minute precision. A second backup within the same minute gets _2, a third
    // _3, and so on.
    const QString stem = folder + QLatin1Char('/') + ProductTypeInfo::appName()
                         + QDateTime::currentDateTime().toString(QStringLiteral("_hh-mm_dd-MM-yyyy"));
    QString path = stem + QStringLiteral(".bak");
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral("_%1.bak").arg(n);
    return path;
}

QString temporarySibling(const QString &target)
{
    QString path;
    // The isEmpty test forces at least one pass, so the first name tried is .part1. A name counts
    // as free only at the moment it is checked.
    for (int n = 1; path.isEmpty() || QFileInfo::exists(path); ++n)
        path = target + QStringLiteral(".part%1").arg(n);
    return path;
}

bool sameContents(const QString &first, const QString &second)
{
    QFile a(first);
    QFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly) || a.size() != b.size())
        return false;
    // Files are compared in 1 MiB pieces. An empty read before the end counts as a mismatch, and
    // that covers a read error too.
    const qint64 chunk = 1 << 20;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        if (left.isEmpty() || left != b.read(chunk))
            return false;
    }
    return true;
}

bool samePath(const QString &first, const QString &second)
{
    auto normalized = [](const QString &path) {
        const QFileInfo info(path);
        // canonicalFilePath resolves links and dot segments only for paths that exist. For a
        // missing file, its folder is made canonical and the name appended; if the folder is
        // missing too, the path is only cleaned.
        if (info.exists())
            return info.canonicalFilePath();
        const QString folder = info.absoluteDir().canonicalPath();
        return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                : folder + QLatin1Char('/') + info.fileName();
    };
    return normalized(first) == normalized(second);
}

bool replaceFile(const QString &source, const QString &target)
{
    if (!QFileInfo::exists(target))
        return QFile::rename(source, target);
    const QString aside = temporarySibling(target);
    if (!QFile::rename(target, aside))
        return false;
    if (!QFile::rename(source, target)) {
        // The old file goes back under its own name. If this rename also fails, the old file
        // remains under the temporary name.
        QFile::rename(aside, target);
        return false;
    }
    QFile::remove(aside);
    return true;
}
