/*
 * Makes a fresh work folder in the system temporary folder, locks it, and then clears out work
 * folders of earlier exports. The flow is strictly ordered: create the folder, take the lock
 * inside it, and only then sweep the others. The sweep therefore runs only when this export owns a
 * locked folder. Any failure along the way is kept as a message in error rather than thrown;
 * isValid and errorString read it back. The QTemporaryDir and the lock are members, so both live
 * exactly as long as the object.
 */
#include "xlsxworkfolder.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "core/safefilecopy.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace {

const QString lockName = QStringLiteral("export.lock");
const QString workbookName = QStringLiteral("book.xlsx");
// One day in seconds: how long a lockless folder must stay untouched before it counts as
// abandoned.
constexpr qint64 legacyAgeSeconds = 24 * 60 * 60;
// Room for the lock file: a process number and two names.
constexpr qint64 lockFileSize = 4096;

// Versions before the lock kept nothing but the workbook there.
bool isOldAndLockless(const QString &folder)
{
    // Any entry other than the workbook, or any entry changed within the last day, keeps the
    // folder. An empty folder falls through to the age check alone.
    const QDateTime dayAgo = QDateTime::currentDateTime().addSecs(-legacyAgeSeconds);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries)
        if (entry.fileName() != workbookName || entry.lastModified() > dayAgo)
            return false;
    // The folder's own time is checked too, so a folder whose entries were just removed is not
    // swept.
    return QFileInfo(folder).lastModified() < dayAgo;
}

}

// QTemporaryDir fills the trailing Xs with random characters. namePattern keeps "?" in their place
// so the same text also works as a wildcard that matches six characters.
XlsxWorkFolder::XlsxWorkFolder() : dir(QDir::temp().filePath(namePattern().replace(QLatin1Char('?'), QLatin1Char('X'))))
{
    if (!dir.isValid()) {
        error = QStringLiteral("Не удалось создать временную папку в «%1»: %2")
                    .arg(QDir::toNativeSeparators(QDir::tempPath()), dir.errorString());
        return;
    }
    // The lock lives inside the folder, so removing the folder removes the lock with it.
    lock.reset(new WorkLock(dir.filePath(lockName)));
    if (lock->take() != WorkLock::Result::Taken) {
        // writeFailureReason is given the lock file's size, so the message can point to things
        // like lack of space as the reason nothing was written.
        error = QStringLiteral("Не удалось начать работу во временной папке «%1»: %2.")
                    .arg(QDir::toNativeSeparators(dir.path()),
                         SafeFileCopy::writeFailureReason(dir.path(), lockFileSize,
                                                          QStringLiteral("не записан файл блокировки")));
        return;
    }
    // The sweep runs after the lock is taken, so a concurrent sweep by another export sees this
    // folder as locked and held.
    removeLeftovers();
}

bool XlsxWorkFolder::isValid() const
{
    return error.isEmpty();
}

QString XlsxWorkFolder::errorString() const
{
    return error;
}

QString XlsxWorkFolder::path() const
{
    return dir.path();
}

QString XlsxWorkFolder::filePath(const QString &name) const
{
    return dir.filePath(name);
}

QString XlsxWorkFolder::namePattern()
{
    return ProductTypeInfo::appName() + QStringLiteral("-??????");
}

void XlsxWorkFolder::removeLeftovers() const
{
    // Only folders whose owner matches this folder's owner are touched; folders of other accounts
    // in a shared temporary folder are left alone.
    const uint owner = QFileInfo(dir.path()).ownerId();
    // Symbolic links are skipped, so no removal follows a link out of the temporary folder.
    const QFileInfoList folders = QDir::temp().entryInfoList({namePattern()}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &folder : folders) {
        const QString path = folder.absoluteFilePath();
        if (path == QFileInfo(dir.path()).absoluteFilePath() || folder.ownerId() != owner)
            continue;
        const bool locked = QFileInfo::exists(QDir(path).filePath(lockName));
        // A folder with a lock file is removed only when its lock is abandoned. A folder without
        // one is removed only when it matches the older lockless layout.
        if (locked ? WorkLock::isAbandoned(QDir(path).filePath(lockName)) : isOldAndLockless(path)) {
            zvDebug() << "Removing the work folder of an earlier export: " << path;
            QDir(path).removeRecursively();
        }
    }
}
