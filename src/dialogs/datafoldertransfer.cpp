#include "dialogs/datafoldertransfer.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "database/database_compare.h"
#include "database/database_copy.h"
#include "database/database_files.h"
#include "print/reportlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>

namespace {

QString databaseFileName()
{
    return ProductTypeInfo::appName() + QStringLiteral(".db");
}

const QString settingsFileName = QStringLiteral("settings.ini");

QSqlDatabase liveConnection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// The data settings object may hold changes the file does not have yet.
bool writePendingDataSettings(const QString &source)
{
    QSettings *settings = Database::dataSettings();
    if (!samePath(settings->fileName(), source))
        return true;
    settings->sync();
    return settings->status() == QSettings::NoError;
}

}

DataFolderTransfer::DataFolderTransfer(const QString &fromFolder, const QString &toFolder)
    : from(fromFolder)
    , to(toFolder)
{
}

QStringList DataFolderTransfer::fileNames()
{
    QStringList names;
    for (const ReportInfo &info : ReportList::entries())
        names << QStringLiteral("reports/") + info.templateId + QStringLiteral(".zvrpt");
    names << QStringLiteral("dict/ru_RU.aff") << QStringLiteral("dict/ru_RU.dic") << settingsFileName
          << databaseFileName();
    return names;
}

bool DataFolderTransfer::copyAll(const std::function<bool(const QString &)> &overwrite, QString *failedFile)
{
    copied.clear();
    for (const QString &name : fileNames()) {
        const QString source = from + QLatin1Char('/') + name;
        const QString destination = to + QLatin1Char('/') + name;
        if (!fileExists(source) || (QFileInfo::exists(destination) && !overwrite(destination)))
            continue;
        if (!copyFile(name)) {
            zvWarning() << "Data transfer stopped: " << source << " not copied to " << destination;
            *failedFile = source;
            return false;
        }
        copied << name;
    }
    return true;
}

bool DataFolderTransfer::copyFile(const QString &name)
{
    const QString source = from + QLatin1Char('/') + name;
    const QString destination = to + QLatin1Char('/') + name;
    if (!QDir().mkpath(QFileInfo(destination).absolutePath()))
        return false;
    if (name == settingsFileName && !writePendingDataSettings(source))
        return false;
    const QString staged = temporarySibling(destination);
    const bool live = name == databaseFileName() && samePath(source, Database::databaseFilePath())
                      && liveConnection().isOpen();
    if (!(live ? copyLiveDatabase(staged) : copyWhole(source, staged)))
        return false;
    if (replaceFile(staged, destination))
        return true;
    QFile::remove(staged);
    return false;
}

// The file in use is copied by SQLite itself, then compared with the database it came from.
bool DataFolderTransfer::copyLiveDatabase(const QString &staged)
{
    const QString error = copyDatabase(liveConnection(), staged);
    if (!error.isEmpty()) {
        zvWarning() << "Database not copied to " << staged << ": " << error;
        return false;
    }
    if (sameDatabaseContents(liveConnection(), staged))
        return true;
    zvWarning() << "Database copy " << staged << " differs from the database in use";
    QFile::remove(staged);
    return false;
}

QStringList DataFolderTransfer::removeCopiedSources()
{
    QStringList left;
    for (const QString &name : copied) {
        const QString source = from + QLatin1Char('/') + name;
        if (!QFile::remove(source))
            left << source;
    }
    for (const char *folder : {"reports", "dict"})
        QDir(from).rmdir(QLatin1String(folder));
    return left;
}
