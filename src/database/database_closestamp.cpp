/*
 * Lets a start skip the whole damage check for a file unchanged since a clean close.
 * rememberCleanClose stores in the data settings a stamp of the file (size, modification time in
 * ms, SHA-1 of its 100-byte header) together with the check history. takeCleanCloseStamp deletes
 * that value before comparing it, and returns the history only when the stored stamp equals the
 * file's present stamp. WholeCheckHistory then decides with allowsSkipAt whether this start may
 * trust it, and afterTrustedStart counts the trusted start.
 */
#include "database_closestamp.h"

#include "database.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>

namespace {

const char stampKey[] = "Database/closedStamp";
const int sqliteHeaderSize = 100;
const QChar fieldSeparator = QLatin1Char('|');

// Returns empty when the file cannot be opened or is shorter than 100 bytes. Such a stamp is never
// stored and never matches. Otherwise it has the form size:modified-ms:sha1-hex.
QString fileStamp(const QString &databasePath)
{
    QFile file(databasePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray header = file.read(sqliteHeaderSize);
    if (header.size() != sqliteHeaderSize)
        return QString();
    const QFileInfo info(databasePath);
    return QString::number(info.size()) + QLatin1Char(':')
           + QString::number(info.lastModified().toMSecsSinceEpoch()) + QLatin1Char(':')
           + QString::fromLatin1(QCryptographicHash::hash(header, QCryptographicHash::Sha1).toHex());
}

// "<file stamp>|<last whole check, ms since the epoch, UTC>|<trusted starts>". A stamp of another
// form (an older program's) gives an empty history.
WholeCheckHistory historyOfStamp(const QString &stored, const QString &currentFile)
{
    const QStringList fields = stored.split(fieldSeparator);
    bool timeRead = false;
    bool countRead = false;
    WholeCheckHistory history;
    // Needs exactly three fields, with the first equal to the present stamp. An empty present
    // stamp never matches.
    if (fields.size() != 3 || currentFile.isEmpty() || fields.at(0) != currentFile)
        return history;
    const qint64 checkedAt = fields.at(1).toLongLong(&timeRead);
    const int trusted = fields.at(2).toInt(&countRead);
    // Unreadable numbers or a negative count give the empty history, which allows no skip.
    if (!timeRead || !countRead || trusted < 0)
        return history;
    history.lastCheck = QDateTime::fromMSecsSinceEpoch(checkedAt, Qt::UTC);
    history.trustedStarts = trusted;
    return history;
}

}

bool WholeCheckHistory::allowsSkipAt(const QDateTime &now) const
{
    // Once trustedStarts reaches 9 the skip is refused, so at most nine starts in a row skip the
    // check.
    if (!lastCheck.isValid() || trustedStarts >= maxTrustedStarts)
        return false;
    const qint64 age = lastCheck.msecsTo(now);
    // The limit is 7 × 86,400,000 = 604,800,000 ms. A check eight days old is refused, and so is a
    // negative age from a clock set back.
    return age >= 0 && age < qint64(maxTrustedDays) * 24 * 3600 * 1000;
}

WholeCheckHistory WholeCheckHistory::afterTrustedStart() const
{
    WholeCheckHistory next = *this;
    ++next.trustedStarts;
    return next;
}

void rememberCleanClose(const QString &databasePath, const WholeCheckHistory &history)
{
    const QString stamp = fileStamp(databasePath);
    // Without a stamp or a valid last check nothing is written. The old value was already taken at
    // start, so the next start runs the whole check.
    if (!stamp.isEmpty() && history.lastCheck.isValid())
        Database::dataSettings()->setValue(QLatin1String(stampKey),
                                           QStringList({stamp, QString::number(history.lastCheck.toMSecsSinceEpoch()),
                                                        QString::number(history.trustedStarts)})
                                               .join(fieldSeparator));
    Database::dataSettings()->sync();
}

WholeCheckHistory takeCleanCloseStamp(const QString &databasePath)
{
    QSettings *settings = Database::dataSettings();
    const QString stored = settings->value(QLatin1String(stampKey)).toString();
    if (stored.isEmpty())
        return WholeCheckHistory();
    // Removed before the comparison, so that a stale or mismatching stamp cannot survive into a
    // later start.
    settings->remove(QLatin1String(stampKey));
    settings->sync();
    // A stamp that cannot be taken away would let a later unclean run skip the check.
    if (settings->status() != QSettings::NoError || settings->contains(QLatin1String(stampKey)))
        return WholeCheckHistory();
    return historyOfStamp(stored, fileStamp(databasePath));
}
