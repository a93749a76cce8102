#include "dialogs/edittransaction.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"
#include "database/database_trouble.h"
#include "database/owntransaction.h"
#include "dialogs/recordsnapshot.h"

#include <QList>
#include <QSqlError>

#include <sqlite3.h>

namespace {

struct Holder
{
    const void *dialog;
    std::function<int()> record;
};

QList<Holder> holders;
bool ownCommit = false;
bool ownRollback = false;
bool lost = false;
// sqlite3_total_changes when ensureOpen began the transaction; -1 when it is not known.
int changesAtBegin = -1;
// Writes of no record are being stored in a transaction of their own.
bool outside = false;

// Never opens the database: a dialog destroyed after the database was shut down finds nothing to undo.
QSqlDatabase connection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// Nothing reaches the file outside the dialogs' transaction while one of them is open.
int refuseForeignCommit(void *)
{
    return !holders.isEmpty() && !ownCommit && !outside ? 1 : 0;
}

void markLost()
{
    lost = true;
    QMetaObject::invokeMethod(EditTransaction::Watch::instance(), &EditTransaction::Watch::lost,
                              Qt::QueuedConnection);
}

void noticeRollback(void *)
{
    if (holders.isEmpty() || ownRollback || outside || lost)
        return;
    markLost();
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

// The rows every open dialog's record holds in the transaction; false when one cannot be read.
bool readHeldRecords(QList<RecordSnapshot> *held)
{
    QList<int> taken;
    for (const Holder &holder : qAsConst(holders)) {
        const int record = holder.record();
        if (record < 1 || taken.contains(record))
            continue;
        taken.append(record);
        held->append(RecordSnapshot::take(record));
        if (!held->last().isValid())
            return false;
    }
    return true;
}

// The hooks that guard the dialogs' transaction let this commit and this rollback pass.
bool storeOnItsOwn(const std::function<bool()> &writes, QString *errorText)
{
    outside = true;
    const bool stored = writeInOwnTransaction(writes, errorText);
    outside = false;
    return stored;
}

// Into the dialogs' transaction begun again; rows that cannot go back leave the dialogs a lost
// transaction, which tells the user and shows what is stored.
void writeBack(const QList<RecordSnapshot> &held)
{
    EditTransaction::ensureOpen();
    QString failure;
    for (const RecordSnapshot &record : held) {
        if (EditTransaction::isOpen() && record.restore(&failure))
            continue;
        zvDebug() << "Unsaved rows not written back: " << failure;
        EditTransaction::rollback();
        markLost();
        return;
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

void holdGuard(const void *dialog, const std::function<int()> &heldRecord)
{
    holders.append(Holder{dialog, heldRecord});
    installHooks();
}

void releaseGuard(const void *dialog)
{
    for (int i = holders.size() - 1; i >= 0; --i) {
        if (holders.at(i).dialog == dialog)
            holders.removeAt(i);
    }
    if (holders.isEmpty())
        lost = false;
}

bool wasLost()
{
    return lost;
}

bool writeAndCommit(const std::function<bool()> &writes, QString *errorText)
{
    errorText->clear();
    if (holders.isEmpty())
        return writeInOwnTransaction(writes, errorText);
    const bool held = isOpen();
    QList<RecordSnapshot> unsaved;
    if (held && holdsWrites() && !readHeldRecords(&unsaved)) {
        *errorText = writeFailureText(connection(), connection().lastError());
        return false;
    }
    if (held)
        rollback();
    const bool stored = storeOnItsOwn(writes, errorText);
    // A transaction SQLite ended is begun again by the dialogs, once they have told the user.
    if (held)
        writeBack(unsaved);
    else if (!lost)
        ensureOpen();
    return stored;
}

Watch *Watch::instance()
{
    static Watch watch;
    return &watch;
}

}
