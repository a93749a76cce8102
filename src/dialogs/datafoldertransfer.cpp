#include "dialogs/datafoldertransfer.h"

#include "core/fileidentity.h"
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
const QString unfinishedKey = QStringLiteral("unfinishedDataTransfer");

QString lockPathIn(const QString &folder)
{
    return folder + QLatin1Char('/') + ProductTypeInfo::appName() + QStringLiteral(".lock");
}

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
    , destinationLock(lockPathIn(toFolder))
{
}

WorkLock::Result DataFolderTransfer::claimDestination()
{
    const WorkLock::Result result = destinationLock.take();
    if (result == WorkLock::Result::Taken)
        removePartialCopies(to);
    return result;
}

void DataFolderTransfer::removePartialCopies(const QString &folder)
{
    for (const QString &name : fileNames()) {
        const QFileInfo file(folder + QLatin1Char('/') + name);
        const QFileInfoList siblings =
            file.dir().entryInfoList({file.fileName() + QStringLiteral(".part*")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo &sibling : siblings) {
            if (!isTemporarySiblingOf(sibling.fileName(), file.fileName()))
                continue;
            zvDebug() << "Removing the partial copy of a killed data transfer: " << sibling.absoluteFilePath();
            if (!QFile::remove(sibling.absoluteFilePath()))
                zvWarning() << "Partial copy " << sibling.absoluteFilePath() << " not removed";
        }
    }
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

void DataFolderTransfer::removeWhatKilledTransfersLeft(bool dataFolderHeld)
{
    if (dataFolderHeld)
        removePartialCopies(Database::dataPath());
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    const QString destination = settings->value(unfinishedKey).toString();
    settings->endGroup();
    if (destination.isEmpty())
        return;
    WorkLock lock(lockPathIn(destination));
    const WorkLock::Result result = lock.take();
    if (result == WorkLock::Result::HeldByLiveProcess)
        return;
    if (result == WorkLock::Result::Taken)
        removePartialCopies(destination);
    noteUnfinished(QString());
}

// Written before the first copy and cleared after the last, so a start after a kill knows where to look.
void DataFolderTransfer::noteUnfinished(const QString &destination)
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    if (destination.isEmpty())
        settings->remove(unfinishedKey);
    else
        settings->setValue(unfinishedKey, destination);
    settings->endGroup();
    settings->sync();
    if (settings->status() != QSettings::NoError)
        zvWarning() << "Unfinished data transfer not noted in " << settings->fileName();
}

bool DataFolderTransfer::copyAll(const std::function<bool(const QString &)> &overwrite, QString *failedFile)
{
    copied.clear();
    noteUnfinished(to);
    const bool done = copyEach(overwrite, failedFile);
    noteUnfinished(QString());
    return done;
}

bool DataFolderTransfer::copyEach(const std::function<bool(const QString &)> &overwrite, QString *failedFile)
{
    for (const QString &name : fileNames()) {
        const QString source = from + QLatin1Char('/') + name;
        const QString destination = to + QLatin1Char('/') + name;
        if (!fileExists(source))
            continue;
        if (isSameFileOrFolder(source, destination)) {
            zvDebug() << "Not copied onto itself: " << source << " is " << destination;
            continue;
        }
        if (QFileInfo::exists(destination) && !overwrite(destination))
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
        // Asked again at the last moment: a source that is its own copy must never go.
        if (isSameFileOrFolder(source, to + QLatin1Char('/') + name)) {
            zvWarning() << "Source kept, it is its own copy: " << source;
            continue;
        }
        if (!QFile::remove(source))
            left << source;
    }
    for (const QString &folder : {QStringLiteral("reports"), QStringLiteral("dict")})
        if (!isSameFileOrFolder(from + QLatin1Char('/') + folder, to + QLatin1Char('/') + folder))
            QDir(from).rmdir(folder);
    return left;
}
