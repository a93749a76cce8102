/*
 * Maps a failed SQLite call to a DatabaseTrouble and builds the user's messages from it. troubleOf
 * reduces the result code to its primary code, and for an I/O error it decides by the system error
 * number in troubleOfSystemError. readingTroubleOf reuses troubleOf for reads and locks.
 * writeFailureText and untouchedFileText pick a cause line by the trouble and append SQLite's or
 * the caller's error text.
 */
#include "database_trouble.h"

#include "database_connection.h"

#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

#include <cerrno>

namespace {

// Full disk, file too large and quota exceeded count as DiskFull; a read-only file system or a
// denied permission counts as NoWriteAccess; any other number, 0 included, counts as InputOutput.
DatabaseTrouble troubleOfSystemError(int systemErrno)
{
    switch (systemErrno) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT:
        return DatabaseTrouble::DiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
        return DatabaseTrouble::NoWriteAccess;
    default:
        return DatabaseTrouble::InputOutput;
    }
}

}

DatabaseTrouble troubleOf(const SqliteFailure &failure)
{
    // The mask keeps only the primary code: SQLITE_IOERR_WRITE is 778 (10 plus 3 shifted left by
    // 8), and 778 & 0xff gives 10, SQLITE_IOERR.
    switch (failure.code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseTrouble::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_AUTH:
        return DatabaseTrouble::NoWriteAccess;
    case SQLITE_FULL:
        return DatabaseTrouble::DiskFull;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DatabaseTrouble::Malformed;
    // A code of 0 falls here, as with a default SqliteFailure when nothing set a code.
    case SQLITE_OK:
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_SCHEMA:
        return DatabaseTrouble::StructureMismatch;
    case SQLITE_IOERR:
        return troubleOfSystemError(failure.systemErrno);
    default:
        return DatabaseTrouble::InputOutput;
    }
}

DatabaseTrouble readingTroubleOf(const SqliteFailure &failure)
{
    const DatabaseTrouble trouble = troubleOf(failure);
    // A read that fails with a plain SQL error is put down to the medium, so it never counts as a
    // structure fault.
    return trouble == DatabaseTrouble::StructureMismatch ? DatabaseTrouble::InputOutput : trouble;
}

QString untouchedFileText(DatabaseTrouble trouble, const QString &databasePath, const QString &error)
{
    QString headline;
    switch (trouble) {
    case DatabaseTrouble::InUse:
        headline = QStringLiteral("База данных используется другой программой:\n%1\n"
                                  "Закройте ту программу и запустите эту снова.");
        break;
    case DatabaseTrouble::NoWriteAccess:
        headline = QStringLiteral("Нет права на запись в файл базы данных или в его папку "
                                  "(они доступны только для чтения):\n%1");
        break;
    case DatabaseTrouble::DiskFull:
        headline = QStringLiteral("Недостаточно места на диске для работы с базой данных:\n%1\n"
                                  "Освободите место на диске и запустите программу снова.");
        break;
    // Malformed, Damaged, StructureMismatch, InputOutput and None all get the general read or
    // write headline.
    default:
        headline = QStringLiteral("Ошибка чтения или записи файла базы данных:\n%1");
        break;
    }
    // Only the headline goes through arg(), so a '%' in the error text is never taken for a
    // placeholder.
    return headline.arg(databasePath) + QStringLiteral("\nОшибка: ") + error
           + QStringLiteral("\nФайл базы данных не изменён.\nПрограмма будет закрыта.");
}

QString writeFailureText(const QSqlDatabase &connection, const QSqlError &error)
{
    sqlite3 *handle = sqliteHandle(connection);
    // Qt gives no code for a failed COMMIT; the connection still has it.
    bool coded = false;
    // coded stays false when the native code is empty or not a number; the connection's extended
    // code is used then.
    int code = error.nativeErrorCode().toInt(&coded);
    if (!coded && handle)
        code = sqlite3_extended_errcode(handle);
    // Without a handle the system error number is 0, so an I/O error is reported as InputOutput.
    const SqliteFailure failure{code, handle ? sqlite3_system_errno(handle) : 0};
    QString cause;
    switch (troubleOf(failure)) {
    case DatabaseTrouble::InUse:
        cause = QStringLiteral("Файл базы данных занят другой программой.");
        break;
    case DatabaseTrouble::NoWriteAccess:
        cause = QStringLiteral("Нет права на запись в файл базы данных.");
        break;
    case DatabaseTrouble::DiskFull:
        cause = QStringLiteral("На диске не хватает места для базы данных.");
        break;
    case DatabaseTrouble::InputOutput:
        cause = QStringLiteral("Ошибка записи файла базы данных на диск.");
        break;
    case DatabaseTrouble::Malformed:
        cause = QStringLiteral("Файл базы данных повреждён.");
        break;
    // A structure mismatch gets no cause line, only SQLite's text.
    default:
        break;
    }
    QString text = error.text().trimmed();
    if (text.isEmpty() && handle)
        text = QString::fromUtf8(sqlite3_errmsg(handle));
    return cause.isEmpty() ? text : cause + QStringLiteral("\n") + text;
}
