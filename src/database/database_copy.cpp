/*
 * Copies the open database without opening its file a second time. copyDatabase runs SQLite's
 * online backup from the connection's handle into a new file. It then reads that file back
 * read-only on a connection of its own with quick_check, and deletes the file and its journal on
 * any failure. copyFileAsItIs instead reads raw bytes through the connection's own file object, so
 * even a damaged file can be saved.
 */
#include "database_copy.h"

#include "database_connection.h"
#include "database_damagewatch.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {

// The finished copy read back on a connection of its own.
bool copyPassesQuickCheck(const QString &path)
{
    // The copy is another file, so damage SQLite logs while checking it must not count as damage
    // of the database in use.
    const DamageWatchPause otherFile;
    NamedConnection check(path + QStringLiteral("_copy_check"), path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    return check.open() && passesQuickCheck(check.db());
}

int backUp(sqlite3 *source, sqlite3 *target)
{
    // A new file that is thrown away on failure needs no journal, and so leaves none.
    int rc = sqlite3_exec(target, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    sqlite3_backup *job = sqlite3_backup_init(target, "main", source, "main");
    if (!job)
        return sqlite3_errcode(target);
    // A count of -1 copies every page in one step. sqlite3_backup_finish then returns the error of
    // that step, if there was one.
    sqlite3_backup_step(job, -1);
    return sqlite3_backup_finish(job);
}

void removeWithJournal(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

}

QString copyFileAsItIs(const QSqlDatabase &connection, const QString &destination)
{
    sqlite3 *db = sqliteHandle(connection);
    sqlite3_file *file = nullptr;
    // SQLITE_FCNTL_FILE_POINTER yields the sqlite3_file SQLite itself reads through. A null
    // pMethods means that file is not open.
    if (!db || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return QStringLiteral("база данных не открыта");
    sqlite3_int64 size = 0;
    if (file->pMethods->xFileSize(file, &size) != SQLITE_OK)
        return QStringLiteral("не удалось узнать размер файла");
    QFile target(destination);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return target.errorString();
    // Reads go in 1 MiB pieces. A 2.5 MiB file is read as 1 MiB at offset 0, 1 MiB at 1048576,
    // then 0.5 MiB at 2097152.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    QString error;
    for (sqlite3_int64 done = 0; done < size && error.isEmpty();) {
        const int count = int(qMin<sqlite3_int64>(chunk.size(), size - done));
        if (file->pMethods->xRead(file, chunk.data(), count, done) != SQLITE_OK)
            error = QStringLiteral("ошибка чтения файла базы данных");
        else if (target.write(chunk.constData(), count) != count)
            error = target.errorString();
        // done still advances after an error; the non-empty error then ends the loop.
        done += count;
    }
    if (error.isEmpty() && !target.flush())
        error = target.errorString();
    target.close();
    // NewOnly above guarantees the destination did not exist, so only what this call wrote is
    // removed.
    if (!error.isEmpty())
        QFile::remove(destination);
    return error;
}

bool passesQuickCheck(QSqlDatabase &connection)
{
    QSqlQuery query(connection);
    return query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()
           && query.value(0).toString() == QLatin1String("ok");
}

QString copyDatabase(const QSqlDatabase &source, const QString &destination, SqliteFailure *failure)
{
    // Callers may pass null; pointing at a local lets every later assignment stay unconditional.
    SqliteFailure ignored;
    if (!failure)
        failure = &ignored;
    *failure = SqliteFailure();
    sqlite3 *from = sqliteHandle(source);
    if (!from)
        return QStringLiteral("база данных не открыта");
    if (QFileInfo::exists(destination)) {
        // Refusing an existing destination keeps the backup and the cleanup below from touching a
        // file this call did not create.
        failure->code = SQLITE_CANTOPEN;
        return QStringLiteral("файл '%1' уже существует").arg(destination);
    }
    sqlite3 *target = nullptr;
    int rc = sqlite3_open_v2(destination.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK)
        rc = backUp(from, target);
    const QString error = rc == SQLITE_OK ? QString()
                                          : QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
    if (rc != SQLITE_OK)
        *failure = {rc, target ? sqlite3_system_errno(target) : 0};
    sqlite3_close(target);
    if (rc != SQLITE_OK) {
        removeWithJournal(destination);
        return error;
    }
    if (!copyPassesQuickCheck(destination)) {
        // SQLite itself answered OK here, so SQLITE_IOERR gives callers a code for the failed
        // check.
        failure->code = SQLITE_IOERR;
        removeWithJournal(destination);
        return QStringLiteral("копия не прошла проверку целостности");
    }
    return QString();
}
