/*
 * Moves the program's data files from one folder to another and cleans up after transfers that
 * were killed. claimDestination takes the lock in the destination first. copyAll then notes the
 * destination in the user settings and creates the reports and dict folders if they are missing.
 * For each carried file it stages a copy beside the destination, moves any file already there
 * aside, renames the copy into place and records the pair in placed. A failure undoes every placed
 * entry in reverse order, while success deletes the files that were replaced. removeCopiedSources
 * and leftInSource run afterwards, and removeWhatKilledTransfersLeft uses the noted destination to
 * remove partial copies left by a killed run.
 */
#include "dialogs/datafoldertransfer.h"

#include "core/fileidentity.h"
#include "core/logging.h"
#include "core/privatefiles.h"
#include "core/producttypeinfo.h"
#include "core/safefilecopy.h"
#include "database/database.h"
#include "database/database_compare.h"
#include "database/database_connection.h"
#include "database/database_copy.h"
#include "database/database_damagewatch.h"
#include "database/database_files.h"
#include "database/database_foreignlock.h"
#include "print/reportlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlDatabase>

namespace {

// The only name isDatabase accepts: the application name with .db.
QString databaseFileName()
{
    return ProductTypeInfo::appName() + QStringLiteral(".db");
}

bool isDatabase(const QString &name)
{
    return name == databaseFileName();
}

const QString settingsFileName = QStringLiteral("settings.ini");
// Stored in the user settings under the group named after the application.
const QString unfinishedKey = QStringLiteral("unfinishedDataTransfer");
const QString reportsFolder = QStringLiteral("reports/");
const QString templateSuffix = QStringLiteral(".zvrpt");

// Backups are matched only in the top level of a folder.
QString backupPattern()
{
    return ProductTypeInfo::appName() + QStringLiteral("_*.bak");
}

// A name relative to the data folder that a transfer carries.
bool isCarriedName(const QString &name)
{
    // A template must lie directly in reports: reports/a.zvrpt is carried, while
    // reports/old/a.zvrpt is not.
    if (name.startsWith(reportsFolder))
        return name.endsWith(templateSuffix) && !name.midRef(reportsFolder.size()).contains(QLatin1Char('/'));
    if (!name.contains(QLatin1Char('/')) && QDir::match(backupPattern(), name))
        return true;
    return name == QLatin1String("dict/ru_RU.aff") || name == QLatin1String("dict/ru_RU.dic")
           || name == settingsFileName || isDatabase(name);
}

// "<carried name>.part<n>", or the journal or log of such a copy of the database.
bool isPartialCopy(const QString &name)
{
    // Each companion suffix from databaseCompanionSuffixes is removed first, so a partial database
    // copy's journal and log match too.
    QString copy = name;
    for (const QString &suffix : databaseCompanionSuffixes())
        if (copy.endsWith(suffix))
            copy.chop(suffix.size());
    // The part index must be above 0, so some name comes before .part. For example,
    // notes.part1.txt leaves notes, which is not carried, so the file is kept.
    const int part = copy.lastIndexOf(QStringLiteral(".part"));
    return part > 0 && isCarriedName(copy.left(part)) && isTemporarySiblingOf(copy, copy.left(part));
}

QString lockPathIn(const QString &folder)
{
    return folder + QLatin1Char('/') + ProductTypeInfo::appName() + QStringLiteral(".lock");
}

QSqlDatabase liveConnection()
{
    // The false argument returns the default connection as it is, without opening it.
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// The database the program works on, open now.
bool isLiveDatabase(const QString &source)
{
    // A matching path alone is not enough: with the connection closed, the database is copied as
    // an ordinary file.
    return samePath(source, Database::databaseFilePath()) && liveConnection().isOpen();
}

// The data settings object may hold changes the file does not have yet.
bool writePendingDataSettings(const QString &source)
{
    QSettings *settings = Database::dataSettings();
    // Only the file written by the data settings object can lag behind; for any other source there
    // is nothing to flush.
    if (!samePath(settings->fileName(), source))
        return true;
    settings->sync();
    return settings->status() == QSettings::NoError;
}

bool hasCompanion(const QString &databasePath)
{
    for (const QString &suffix : databaseCompanionSuffixes())
        if (QFileInfo::exists(databasePath + suffix))
            return true;
    return false;
}

// A database goes with its journal and log, so the pair stays one database under the new name.
// The database first: a journal left without it is moved away before any copy takes its name.
bool moveWithCompanions(const QString &path, const QString &newPath, bool database)
{
    // A missing path counts as moved. Each companion is renamed even after an earlier rename
    // failed, and the result stays false once any rename has failed.
    bool moved = !QFileInfo::exists(path) || QFile::rename(path, newPath);
    if (database)
        for (const QString &suffix : databaseCompanionSuffixes())
            if (QFileInfo::exists(path + suffix))
                moved = QFile::rename(path + suffix, newPath + suffix) && moved;
    return moved;
}

void removeWithCompanions(const QString &path, bool database)
{
    // Removal failures are ignored.
    QFile::remove(path);
    if (database)
        for (const QString &suffix : databaseCompanionSuffixes())
            QFile::remove(path + suffix);
}

bool failWith(const QString &text, QString *reason)
{
    *reason = text;
    return false;
}

}

// The lock path is fixed from the destination when the object is made.
DataFolderTransfer::DataFolderTransfer(const QString &fromFolder, const QString &toFolder)
    : from(fromFolder)
    , to(toFolder)
    , destinationLock(lockPathIn(toFolder))
{
}

WorkLock::Result DataFolderTransfer::claimDestination()
{
    const WorkLock::Result result = destinationLock.take();
    // Partial copies are removed only when this process took the lock, since another holder may
    // still be writing them.
    if (result == WorkLock::Result::Taken)
        removePartialCopies(to);
    return result;
}

bool DataFolderTransfer::destinationDatabaseInUse() const
{
    const QString destination = to + QLatin1Char('/') + databaseFileName();
    // Copying a database onto itself is not a conflict. Otherwise the database is reported in use
    // when its ForeignDatabaseLock cannot be taken.
    if (isSameFileOrFolder(destination, from + QLatin1Char('/') + databaseFileName()))
        return false;
    ForeignDatabaseLock lock(destination);
    return !lock.take();
}

void DataFolderTransfer::removePartialCopies(const QString &folder)
{
    // Only the top level, reports/ and dict/ are searched. Of the files matching *.part*,
    // isPartialCopy picks those that come from a carried name.
    for (const QString &subfolder : {QString(), reportsFolder, QStringLiteral("dict/")}) {
        const QFileInfoList files =
            QDir(folder + QLatin1Char('/') + subfolder).entryInfoList({QStringLiteral("*.part*")}, QDir::Files | QDir::Hidden);
        for (const QFileInfo &file : files) {
            if (!isPartialCopy(subfolder + file.fileName()))
                continue;
            zvDebug() << "Removing the partial copy of a killed data transfer: " << file.absoluteFilePath();
            if (!QFile::remove(file.absoluteFilePath()))
                zvWarning() << "Partial copy " << file.absoluteFilePath() << " not removed";
        }
    }
}

QStringList DataFolderTransfer::fileNames(const QString &folder)
{
    QStringList names;
    // Templates listed by ReportList are named even when the folder lacks them, and copyEach skips
    // missing sources. A folder's own templates are added once each.
    for (const ReportInfo &info : ReportList::entries())
        names << reportsFolder + info.templateId + templateSuffix;
    const QStringList ownTemplates =
        QDir(folder + QLatin1Char('/') + reportsFolder).entryList({QLatin1Char('*') + templateSuffix}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &file : ownTemplates)
        if (!names.contains(reportsFolder + file))
            names << reportsFolder + file;
    names << QStringLiteral("dict/ru_RU.aff") << QStringLiteral("dict/ru_RU.dic");
    // Order: templates, dictionaries, backups, settings, and the database last.
    names << QDir(folder).entryList({backupPattern()}, QDir::Files | QDir::Hidden, QDir::Name);
    names << settingsFileName << databaseFileName();
    return names;
}

void DataFolderTransfer::removeWhatKilledTransfersLeft(bool dataFolderHeld)
{
    // The current data folder is cleaned only when this process holds it.
    if (dataFolderHeld)
        removePartialCopies(Database::dataPath());
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    const QString destination = settings->value(unfinishedKey).toString();
    settings->endGroup();
    if (destination.isEmpty())
        return;
    // A live holder of the noted destination keeps the note for a later start. When the lock is
    // taken, the folder is cleaned. With any other result the note is cleared without cleaning.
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

bool DataFolderTransfer::copyAll(const std::function<bool(const QString &)> &overwrite, QString *failedFile,
                                 QString *reason)
{
    // placed is reset so that takeBackPlaced and dropReplaced act only on this run.
    placed.clear();
    // The note is cleared at the end whether or not the copy succeeded.
    noteUnfinished(to);
    makeFolders();
    const bool done = copyEach(overwrite, failedFile, reason);
    if (done) {
        dropReplaced();
        // Permissions that cannot be narrowed are only logged, and the transfer still counts as
        // done.
        if (!makeFolderPrivate(to))
            zvWarning() << "Data folder " << to << " keeps its permissions: they cannot be changed";
    } else {
        takeBackPlaced();
    }
    noteUnfinished(QString());
    return done;
}

void DataFolderTransfer::makeFolders()
{
    madeFolders.clear();
    // Only folders made by this run are recorded, so takeBackPlaced removes no folder that was
    // already there.
    for (const QString &folder : {QStringLiteral("reports"), QStringLiteral("dict")})
        if (!QFileInfo::exists(to + QLatin1Char('/') + folder) && QDir(to).mkdir(folder))
            madeFolders << folder;
}

bool DataFolderTransfer::copyEach(const std::function<bool(const QString &)> &overwrite, QString *failedFile,
                                  QString *reason)
{
    for (const QString &name : fileNames(from)) {
        const QString source = from + QLatin1Char('/') + name;
        const QString destination = to + QLatin1Char('/') + name;
        // Missing sources are skipped, such as a listed template that was never installed.
        if (!fileExists(source))
            continue;
        // A file that is its own destination gets no placed entry, so neither removeCopiedSources
        // nor takeBackPlaced touches it.
        if (isSameFileOrFolder(source, destination)) {
            zvDebug() << "Not copied onto itself: " << source << " is " << destination;
            continue;
        }
        const QFileInfo existing(destination);
        // isSymLink catches a dangling link, which exists() reports as absent.
        if (existing.exists() || existing.isSymLink()) {
            if (!existing.isFile()) {
                *failedFile = source;
                return failWith(QStringLiteral("на месте файла %1 лежит не файл").arg(destination), reason);
            }
            // When overwrite declines, the existing file stays, and the source is neither copied
            // nor recorded.
            if (!overwrite(destination))
                continue;
        }
        // The first failure stops the loop; the files already placed are left for copyAll to take
        // back.
        if (!copyFile(name, reason)) {
            zvWarning() << "Data transfer stopped: " << source << " not copied to " << destination << ": " << *reason;
            *failedFile = source;
            return false;
        }
    }
    return true;
}

bool DataFolderTransfer::copyFile(const QString &name, QString *reason)
{
    const QString destination = to + QLatin1Char('/') + name;
    const QString folder = QFileInfo(destination).absolutePath();
    if (!QDir().mkpath(folder))
        return failWith(SafeFileCopy::writeFailureReason(folder, 0, QStringLiteral("папку не удалось создать")), reason);
    const QString staged = temporarySibling(destination);
    if (!stage(name, staged, reason))
        return false;
    // When the copy is placed but the database check then fails, the entry is already in placed,
    // so takeBackPlaced removes the copy and restores the file it replaced.
    if (!putInPlace(name, staged, reason)) {
        QFile::remove(staged);
        return false;
    }
    if (isDatabase(name) && !placedDatabaseIsWhole(name))
        return failWith(QStringLiteral("копия базы данных, прочитанная на новом месте, не совпадает с базой данных "
                                       "программы"),
                        reason);
    return true;
}

// The copy beside its destination, readable by its user alone, whatever mode the file it replaces has.
bool DataFolderTransfer::stage(const QString &name, const QString &staged, QString *reason)
{
    const QString source = from + QLatin1Char('/') + name;
    // Settings are flushed first so that the file includes changes not yet written.
    if (name == settingsFileName && !writePendingDataSettings(source))
        return failWith(QStringLiteral("настройки не удалось записать в файл %1").arg(source), reason);
    const bool live = isDatabase(name) && isLiveDatabase(source);
    // The file in use is copied by SQLite itself, which reads it back before the copy counts.
    QString error = live ? copyDatabase(liveConnection(), staged) : QString();
    if (!live && !copyWhole(source, staged))
        error = QStringLiteral("копия не совпала с файлом");
    // With no copy error, a failure to restrict permissions is reported as a rights error on the
    // copy. The reason names the copy's folder and the source's size.
    if (error.isEmpty() && makeFilePrivate(staged))
        return true;
    QFile::remove(staged);
    const QString otherwise = QStringLiteral("ошибка записи (%1)").arg(error.isEmpty() ? QStringLiteral("права копии") : error);
    return failWith(SafeFileCopy::writeFailureReason(QFileInfo(staged).absolutePath(), QFileInfo(source).size(), otherwise),
                    reason);
}

// The file the copy replaces (a database with its journal and log) waits aside until the transfer ends.
bool DataFolderTransfer::putInPlace(const QString &name, const QString &staged, QString *reason)
{
    const QString destination = to + QLatin1Char('/') + name;
    const bool database = isDatabase(name);
    ForeignDatabaseLock otherPrograms(destination);
    // The lock of other programs is taken only for the database.
    if (database && !otherPrograms.take())
        return failWith(QStringLiteral("базой данных %1 пользуется другая программа").arg(destination), reason);
    Placed entry{name, QString()};
    // An existing file, a dangling link, or companions left without a database are all moved
    // aside.
    if (QFileInfo::exists(destination) || QFileInfo(destination).isSymLink() || (database && hasCompanion(destination))) {
        entry.replaced = temporarySibling(destination);
        // After a partial failure, whatever moved is moved back before returning.
        if (!moveWithCompanions(destination, entry.replaced, database)) {
            moveWithCompanions(entry.replaced, destination, database);
            return failWith(QStringLiteral("прежний файл %1 не удалось убрать с его места").arg(destination), reason);
        }
    }
    // If the copy cannot take its place, the replaced files go back to their names.
    if (!QFile::rename(staged, destination)) {
        if (!entry.replaced.isEmpty())
            moveWithCompanions(entry.replaced, destination, database);
        return failWith(QStringLiteral("копию не удалось поставить на место файла %1").arg(destination), reason);
    }
    placed << entry;
    return true;
}

// Read back through SQLite where the next start will open it.
bool DataFolderTransfer::placedDatabaseIsWhole(const QString &name) const
{
    const QString destination = to + QLatin1Char('/') + name;
    const DamageWatchPause otherFile;
    // A live source is compared with the copy's contents. Any other database gets a quick check on
    // a separately named connection.
    if (isLiveDatabase(from + QLatin1Char('/') + name))
        return sameDatabaseContents(liveConnection(), destination);
    NamedConnection check(destination + QStringLiteral("_placed_check"), destination);
    return check.open() && passesQuickCheck(check.db());
}

void DataFolderTransfer::takeBackPlaced()
{
    // Entries are undone in reverse order: the placed copy is removed, with companions for the
    // database, and the replaced file is moved back; a failed move back is only logged.
    for (int i = placed.size() - 1; i >= 0; --i) {
        const QString destination = to + QLatin1Char('/') + placed.at(i).name;
        const bool database = isDatabase(placed.at(i).name);
        removeWithCompanions(destination, database);
        if (!placed.at(i).replaced.isEmpty() && !moveWithCompanions(placed.at(i).replaced, destination, database))
            zvWarning() << "Replaced file " << placed.at(i).replaced << " not put back as " << destination;
    }
    placed.clear();
    // rmdir removes a made folder only if it is empty.
    for (const QString &folder : madeFolders)
        QDir(to).rmdir(folder);
}

void DataFolderTransfer::dropReplaced()
{
    // Runs only after every copy succeeded, so the replaced files are no longer needed.
    for (const Placed &entry : placed)
        if (!entry.replaced.isEmpty())
            removeWithCompanions(entry.replaced, isDatabase(entry.name));
}

// Only sources of placed entries are removed, so skipped and declined files stay. The returned
// list holds the sources that could not be removed.
QStringList DataFolderTransfer::removeCopiedSources()
{
    QStringList left;
    for (const Placed &entry : placed) {
        const QString source = from + QLatin1Char('/') + entry.name;
        // Asked again at the last moment: a source that is its own copy must never go.
        if (isSameFileOrFolder(source, to + QLatin1Char('/') + entry.name)) {
            zvWarning() << "Source kept, it is its own copy: " << source;
            continue;
        }
        if (!QFile::remove(source))
            left << source;
    }
    // The folders are removed only if they are empty, and only when they are not also the
    // destination's folders.
    for (const QString &folder : {QStringLiteral("reports"), QStringLiteral("dict")})
        if (!isSameFileOrFolder(from + QLatin1Char('/') + folder, to + QLatin1Char('/') + folder))
            QDir(from).rmdir(folder);
    return left;
}

QStringList DataFolderTransfer::leftInSource() const
{
    QStringList left;
    // Gives absolute paths, sorted.
    collectNotCarried(from, QString(), &left);
    left.sort();
    return left;
}

// The destination may lie inside the source; the templates installed with the program are not the clerk's.
void DataFolderTransfer::collectNotCarried(const QString &folder, const QString &relative, QStringList *left) const
{
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo &entry : entries) {
        const QString name = relative + entry.fileName();
        // A linked folder is not followed; it is judged by its name like a file.
        if (entry.isDir() && !entry.isSymLink()) {
            // default_reports is skipped only at the top level, since deeper names carry their
            // path. A destination lying inside the source is not searched.
            if (name != QLatin1String("default_reports") && !isSameFileOrFolder(entry.absoluteFilePath(), to))
                collectNotCarried(entry.absoluteFilePath(), name + QLatin1Char('/'), left);
        } else if (!isCarriedName(name) && entry.absoluteFilePath() != lockPathIn(from)) {
            left->append(entry.absoluteFilePath());
        }
    }
}
