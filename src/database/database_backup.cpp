// Copies of the database file: backup of the live file and restore from a copy.
#include "database.h"

#include "core/logging.h"
#include "core/savetarget.h"
#include "database_connection.h"
#include "database_copy.h"
#include "database_damagewatch.h"
#include "database_files.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Stores the message only when the caller passed a place for it, and always returns false, so each
// refusal is a single return.
bool fail(QString *errorText, const QString &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// Copies through the open default connection into a temporary sibling of the target. The target is
// touched only by replaceFile, after the copy has succeeded.
bool writeBackup(const QString &chosenPath, QString *errorText)
{
    // Refused before anything is written, since the copy would be written over the file it is read
    // from.
    if (samePath(chosenPath, Database::databaseFilePath()))
        return fail(errorText, QStringLiteral("Нельзя сохранить резервную копию в файл рабочей базы данных '%1'")
                                   .arg(chosenPath));
    const QString targetProblem = writableTargetProblem(chosenPath);
    if (!targetProblem.isEmpty())
        return fail(errorText, targetProblem);
    // The checks above are made on the chosen path. The temporary file and the replace use the
    // path it leads to.
    const QString targetPath = fileLinkLeadsTo(chosenPath);
    // Makes sure the process-wide object, and with it the default connection, exists before that
    // connection is read.
    Database::init();
    const QString partial = temporarySibling(targetPath);
    const QString error = copyDatabase(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false),
                                       partial);
    if (!error.isEmpty())
        return fail(errorText, QStringLiteral("Не удалось записать резервную копию '%1': %2").arg(targetPath, error));
    // On failure the partial copy is removed, so no temporary file is left beside the target.
    if (!replaceFile(partial, targetPath)) {
        QFile::remove(partial);
        return fail(errorText, QStringLiteral("Не удалось заменить файл '%1'").arg(targetPath));
    }
    return true;
}

// A restore source must be a whole SQLite file of this program; checked apart from the live connection.
bool checkRestoreSource(const QString &sourcePath, QString *errorText)
{
    // This file is not the live one, so errors SQLite reports on it must not count as damage of
    // the live file.
    const DamageWatchPause otherFile;
    // A separate read-only connection, named after the source path, so the live default connection
    // is neither used nor replaced.
    NamedConnection check(sourcePath + QStringLiteral("_restore_check"), sourcePath,
                          QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!check.open())
        return fail(errorText, QStringLiteral("Не удалось открыть файл '%1': %2").arg(sourcePath, check.errorText()));
    if (!passesQuickCheck(check.db()))
        return fail(errorText, QStringLiteral("Файл '%1' повреждён или не является базой данных").arg(sourcePath));
    QSqlQuery query(check.db());
    // The SpoDocuments table is what marks the file as one of this program's databases.
    query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'SpoDocuments'"));
    if (!query.next() || query.value(0).toInt() < 1)
        return fail(errorText, QStringLiteral("Файл '%1' не является базой данных документов").arg(sourcePath));
    return true;
}

// A whole copy of the source beside the live file; its path, or empty.
QString stageCopy(const QString &sourcePath, const QString &livePath)
{
    // Staged beside the live file, so the later replace works within one folder.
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

// Order matters: every check and the staged copy come before the live connection is closed. Any
// refusal up to the staging therefore leaves the running database open and unchanged.
bool Database::restore(const QString &sourcePath, QString *errorText, QString *previousKeptAs)
{
    const QString notAFile = notAFileProblem(sourcePath);
    if (!notAFile.isEmpty())
        return fail(errorText, QStringLiteral("%1, базу данных оттуда не восстановить.").arg(notAFile));
    if (!fileExists(sourcePath)) {
        zvDebug() << "Database::restore(" << sourcePath << ") file does not exist!!!";
        return fail(errorText, QStringLiteral("Файл '%1' не найден").arg(sourcePath));
    }
    const QString live = databaseFilePath();
    if (samePath(sourcePath, live))
        return fail(errorText, QStringLiteral("Нельзя восстановить базу данных из её собственного файла '%1'")
                                   .arg(sourcePath));
    // The object must exist before _instance is used below.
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
    // Closed before the swap, because reopenDefaultConnection put the file in exclusive locking
    // mode.
    QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
    _instance->clearModelCache();
    // A fresh name in the data folder, tagged before-restore, under which the replaced live file
    // is kept.
    const QString kept = uniqueBackupPath(dataPath(), QStringLiteral("before-restore"));
    if (!_instance->swapInRestoredFile(staged, sourcePath, kept, errorText))
        return false;
    if (previousKeptAs)
        *previousKeptAs = kept;
    zvDebug() << "Database::restore OK!";
    // Runs only after the swap and the reopen have both succeeded.
    runPatchScript();
    updateViews();
    return true;
}

// The live file is kept under its own name; on any failure it goes back and is reopened.
bool Database::swapInRestoredFile(const QString &staged, const QString &sourcePath, const QString &kept,
                                  QString *errorText)
{
    const QString live = databaseFilePath();
    QString error;
    ReplaceFailure failure = ReplaceFailure::None;
    // failure tells which step failed. TargetNotMovedAside gets the delete message; any other kind
    // gets the copy message.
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
        // Closed first, since the failed open may still hold the restored file.
        QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).close();
        QFile::remove(live);
        QFile::rename(kept, live);
        zvDebug() << "Database::restore(" << sourcePath << ") cant open " << live << ": " << error;
        error = QStringLiteral("Не удалось открыть базу данных '%1': %2").arg(live, error);
    } else {
        zvDebug() << "Database::restore: previous database kept as " << kept;
        return true;
    }
    // Every failure path ends here: the default connection is reopened on whichever file is now at
    // the live path, and the error is handed back.
    if (!reopenDefaultConnection(nullptr))
        zvDebug() << "Database::restore: cannot reopen " << live;
    return fail(errorText, error);
}
