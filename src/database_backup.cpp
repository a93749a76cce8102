// Copies of the database file: backup of the live file and restore from a copy.
#include "database.h"

#include "core/logging.h"
#include "database_connection.h"
#include "database_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

// Stores the message only when the caller asked for one, and always returns false, so callers can
// return its result directly.
bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

sqlite3 *liveHandle()
{
    // The false argument keeps QSqlDatabase::database from opening the connection. A closed
    // database is therefore handled as it stands instead of being reopened here.
    return sqliteHandle(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

bool passesQuickCheck(QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    return query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()
           && query.value(0).toString() == QLatin1String("ok");
}

// The finished copy read back on a connection of its own.
bool copyPassesQuickCheck(const QString &path)
{
    // The name built from the path keeps this connection apart from the default one. The read-only
    // option keeps the check from changing the copy.
    NamedConnection check(path + QStringLiteral("_backup_check"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    return check.open() && passesQuickCheck(check.db());
}

// SQLite's online backup into a new file; error text, empty on success.
QString copyLiveDatabase(const QString &destination)
{
    // The copy is taken through the open default connection's handle, not by copying the file on
    // disk.
    sqlite3 *source = liveHandle();
    if (!source)
        return QStringLiteral("база данных не открыта");
    sqlite3 *target = nullptr;
    // SQLite usually returns a handle even when opening fails. That is why sqlite3_close runs
    // whatever happened, and why the error message is read from the target.
    int rc = sqlite3_open_v2(destination.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup *job = sqlite3_backup_init(target, "main", source, "main");
        if (job) {
            // A step of -1 copies all remaining pages at once. sqlite3_backup_finish then returns
            // the error of any failed step, so its code decides the outcome.
            sqlite3_backup_step(job, -1);
            rc = sqlite3_backup_finish(job);
        } else {
            // When backup_init fails, SQLite records the cause on the destination connection.
            rc = sqlite3_errcode(target);
        }
    }
    // The message comes from the target connection when there is one. sqlite3_errstr gives the
    // generic text for the code when opening left no handle at all.
    const QString error = rc == SQLITE_OK ? QString()
                                          : QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
    sqlite3_close(target);
    // Only a copy written without error is read back. A copy that fails quick_check turns into an
    // error even though SQLite reported success.
    if (error.isEmpty() && !copyPassesQuickCheck(destination))
        return QStringLiteral("копия не прошла проверку целостности");
    return error;
}

// The copy is written under a temporary sibling name and moved into place only after it passed its
// check. A file already at targetPath therefore stays as it was on any failure.
bool writeBackup(const QString &targetPath, QString *errorText)
{
    if (samePath(targetPath, Database::databaseFilePath()))
        return fail(errorText, QStringLiteral("Нельзя сохранить резервную копию в файл рабочей базы данных '%1'")
                                   .arg(targetPath));
    // Something exists at the path but fileExists rejects it; the user is told it is not a file
    // before any copying starts.
    if (QFileInfo::exists(targetPath) && !fileExists(targetPath))
        return fail(errorText, QStringLiteral("'%1' не является файлом").arg(targetPath));
    Database::init();
    const QString partial = temporarySibling(targetPath);
    const QString error = copyLiveDatabase(partial);
    if (!error.isEmpty()) {
        // The partial copy is deleted on each failure, so no .partN files are left beside the
        // target.
        QFile::remove(partial);
        return fail(errorText, QStringLiteral("Не удалось записать резервную копию '%1': %2").arg(targetPath, error));
    }
    if (!replaceFile(partial, targetPath)) {
        QFile::remove(partial);
        return fail(errorText, QStringLiteral("Не удалось заменить файл '%1'").arg(targetPath));
    }
    return true;
}

// A restore source must be a whole SQLite file of this program; checked apart from the live connection.
bool checkRestoreSource(const QString &sourcePath, QString *errorText)
{
    NamedConnection check(sourcePath + QStringLiteral("_restore_check"), sourcePath,
                          QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!check.open())
        return fail(errorText, QStringLiteral("Не удалось открыть файл '%1': %2").arg(sourcePath, check.errorText()));
    if (!passesQuickCheck(check.db()))
        return fail(errorText, QStringLiteral("Файл '%1' повреждён или не является базой данных").arg(sourcePath));
    QSqlQuery query(check.db());
    // If this query fails, next() returns false and the file is refused, the same as a file
    // without the table.
    query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'SpoDocuments'"));
    if (!query.next() || query.value(0).toInt() < 1)
        return fail(errorText, QStringLiteral("Файл '%1' не является базой данных документов").arg(sourcePath));
    return true;
}

// A whole copy of the source beside the live file; its path, or empty.
QString stageCopy(const QString &sourcePath, const QString &livePath)
{
    // Staging beside the live file means the swap that follows is a rename inside one folder.
    const QString staged = temporarySibling(livePath);
    return copyWhole(sourcePath, staged) ? staged : QString();
}

}

bool Database::backup(const QString &targetPath, QString *errorText)
{
    const bool ok = writeBackup(targetPath, errorText);
    zvDebug() << "Database::backup " << ok;
    return ok;
}

bool Database::restore(const QString &sourcePath, QString *errorText)
{
    // A restore runs in this order: the source is checked, then copied, and only then is the live
    // connection closed. A refused or uncopyable source leaves the running database untouched.
    if (!fileExists(sourcePath)) {
        zvDebug() << "Database::restore(" << sourcePath << ") file does not exist!!!";
        return fail(errorText, QStringLiteral("Файл '%1' не найден").arg(sourcePath));
    }
    const QString live = databaseFilePath();
    if (samePath(sourcePath, live))
        return fail(errorText, QStringLiteral("Нельзя восстановить базу данных из её собственного файла '%1'")
                                   .arg(sourcePath));
    init();
    if (!checkRestoreSource(sourcePath, errorText)) {
        zvDebug() << "Database::restore(" << sourcePath << ") source refused";
        return false;
    }
    const QString staged = stageCopy(sourcePath, live);
    if (staged.isEmpty()) {
        zvDebug() << "Database::restore(" << sourcePath << ") cant copy from source to database file " << live;
        return fail(errorText, QStringLiteral("Не удалось скопировать '%1' в '%2'").arg(sourcePath, live));
    }
    // The live connection is closed so the live file is not in use while it is moved aside and
    // replaced.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    _instance->clearModelCache();
    if (!_instance->swapInRestoredFile(staged, sourcePath, errorText))
        return false;
    zvDebug() << "Database::restore OK!";
    // The patch script and the views run against the restored file, which the swap reopened on the
    // default connection.
    runPatchScript();
    updateViews();
    return true;
}

// The live file is kept as a dated .bak; on any failure it goes back and is reopened.
bool Database::swapInRestoredFile(const QString &staged, const QString &sourcePath, QString *errorText)
{
    const QString live = databaseFilePath();
    // A fresh .bak name in the data folder that was free at the moment it was chosen.
    const QString kept = uniqueBackupPath(dataPath());
    QString error;
    ReplaceFailure failure = ReplaceFailure::None;
    // When the replacement fails, the staged copy is dropped. failure tells apart a live file that
    // could not be moved aside from a new file that could not be put in place.
    if (!replaceFile(staged, live, kept, &failure)) {
        QFile::remove(staged);
        if (failure == ReplaceFailure::TargetNotMovedAside) {
            zvDebug() << "Database::restore(" << sourcePath << ") cant delete database file " << live;
            error = QStringLiteral("Не удалось удалить файл '%1'").arg(live);
        } else {
            zvDebug() << "Database::restore(" << sourcePath << ") cant copy from source to database file " << live;
            error = QStringLiteral("Не удалось скопировать '%1' в '%2'").arg(sourcePath, live);
        }
    } else if (!reopenDefaultConnection(&error)) {
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QFile::remove(live);
        QFile::rename(kept, live);
        zvDebug() << "Database::restore(" << sourcePath << ") cant open " << live << ": " << error;
        error = QStringLiteral("Не удалось открыть базу данных '%1': %2").arg(live, error);
    } else {
        zvDebug() << "Database::restore: previous database kept as " << kept;
        return true;
    }
    // Every failure reaches this point. The default connection is reopened on whatever file now
    // sits at the live path; if even that fails, only a log line records it.
    if (!reopenDefaultConnection(nullptr))
        zvDebug() << "Database::restore: cannot reopen " << live;
    return fail(errorText, error);
}
