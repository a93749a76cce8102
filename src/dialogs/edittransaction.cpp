#include "dialogs/edittransaction.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"
#include "database/database_trouble.h"
#include "database/owntransaction.h"

#include <QSqlError>

#include <sqlite3.h>

namespace {

int guards = 0;
bool ownCommit = false;
bool ownRollback = false;
bool lost = false;
// sqlite3_total_changes when ensureOpen began the transaction; -1 when it is not known.
int changesAtBegin = -1;

// Never opens the database: a dialog destroyed after the database was shut down finds nothing to undo.
QSqlDatabase connection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// Nothing reaches the file outside the dialogs' transaction while one of them is open.
int refuseForeignCommit(void *)
{
    return guards > 0 && !ownCommit ? 1 : 0;
}

void noticeRollback(void *)
{
    if (guards == 0 || ownRollback || lost)
        return;
    lost = true;
    QMetaObject::invokeMethod(EditTransaction::Watch::instance(), &EditTransaction::Watch::lost,
                              Qt::QueuedConnection);
}

int totalChanges()
{
    sqlite3 *handle = sqliteHandle(connection());
    return handle ? sqlite3_total_changes(handle) : -1;
}

// Rows written since ensureOpen began the transaction; a transaction begun elsewhere counts as written.
bool holdsWrites()
{
    return changesAtBegin < 0 || totalChanges() != changesAtBegin;
}

void installHooks()
{
    if (sqlite3 *handle = sqliteHandle(connection())) {
        sqlite3_commit_hook(handle, refuseForeignCommit, nullptr);
        sqlite3_rollback_hook(handle, noticeRollback, nullptr);
    }
}

}

namespace EditTransaction {

bool isOpen()
{
    return transactionIsOpen(connection());
}

void ensureOpen()
{
    Database::init();
    installHooks();
    if (!isOpen() && connection().transaction())
        changesAtBegin = totalChanges();
    if (isOpen())
        lost = false;
}

bool commit(QString *errorText)
{
    QSqlDatabase db = connection();
    if (!transactionIsOpen(db))
        return !lost;
    ownCommit = true;
    const bool committed = db.commit();
    ownCommit = false;
    if (committed)
        return true;
    zvDebug() << "Commit failed: " << db.lastError().text();
    if (errorText)
        *errorText = writeFailureText(db, db.lastError());
    return false;
}

void rollback()
{
    QSqlDatabase db = connection();
    if (!transactionIsOpen(db))
        return;
    ownRollback = true;
    db.rollback();
    ownRollback = false;
}

void holdGuard()
{
    ++guards;
    installHooks();
}

void releaseGuard()
{
    if (guards > 0)
        --guards;
    if (guards == 0)
        lost = false;
}

bool wasLost()
{
    return lost;
}

bool writeAndCommit(const std::function<bool()> &writes, QString *errorText)
{
    errorText->clear();
    if (guards == 0)
        return writeInOwnTransaction(writes, errorText);
    const bool wasOpen = isOpen();
    if (lost || (wasOpen && holdsWrites())) {
        *errorText = QStringLiteral("В открытой записи есть несохранённые изменения: сохраните или отмените их "
                                    "и сохраните ещё раз.");
        return false;
    }
    ensureOpen();
    if (!isOpen()) {
        *errorText = connection().lastError().text();
        return false;
    }
    const bool stored = writes() && commit(errorText);
    if (!stored) {
        if (errorText->isEmpty())
            *errorText = writeFailureText(connection(), connection().lastError());
        rollback();
    }
    if (wasOpen)
        ensureOpen();
    return stored;
}

Watch *Watch::instance()
{
    static Watch watch;
    return &watch;
}

}
