#include "database_closestamp.h"

#include "database.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace {

const char stampKey[] = "Database/closedStamp";
const int sqliteHeaderSize = 100;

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

}

void rememberCleanClose(const QString &databasePath)
{
    const QString stamp = fileStamp(databasePath);
    if (!stamp.isEmpty())
        Database::dataSettings()->setValue(QLatin1String(stampKey), stamp);
    Database::dataSettings()->sync();
}

bool takeCleanCloseStamp(const QString &databasePath)
{
    QSettings *settings = Database::dataSettings();
    const QString stored = settings->value(QLatin1String(stampKey)).toString();
    if (stored.isEmpty())
        return false;
    settings->remove(QLatin1String(stampKey));
    settings->sync();
    // A stamp that cannot be taken away would let a later unclean run skip the check.
    if (settings->status() != QSettings::NoError || settings->contains(QLatin1String(stampKey)))
        return false;
    return stored == fileStamp(databasePath);
}
