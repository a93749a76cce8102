/*
 * The default connection gets one transaction of its own. The call is refused if a transaction is
 * already open. Otherwise it begins one, runs the caller's writes and commits. On any failure it
 * fills the error text and rolls back whatever transaction is still open. errorText must not be
 * null, because every failure writes through it.
 */
#include "database/owntransaction.h"

#include "core/logging.h"
#include "database/database_connection.h"
#include "database/database_trouble.h"

#include <QSqlDatabase>
#include <QSqlError>

namespace {

// The rollback runs only while a transaction is still open, so this can be called after any kind
// of failure.
void rollBackWhatStands(QSqlDatabase &db)
{
    if (transactionIsOpen(db))
        db.rollback();
}

}

bool writeInOwnTransaction(const std::function<bool()> &writes, QString *errorText)
{
    QSqlDatabase db = QSqlDatabase::database();
    if (transactionIsOpen(db)) {
        *errorText = QStringLiteral("Сейчас идёт редактирование другой записи: закройте его окно и сохраните ещё раз.");
        return false;
    }
    if (!db.transaction()) {
        *errorText = writeFailureText(db, db.lastError());
        return false;
    }
    if (!writes()) {
        // A failed statement leaves its cause with the connection's handle, not in lastError.
        *errorText = writeFailureText(db, db.lastError());
        rollBackWhatStands(db);
        return false;
    }
    if (db.commit())
        return true;
    *errorText = writeFailureText(db, db.lastError());
    zvDebug() << "Commit failed: " << *errorText;
    rollBackWhatStands(db);
    return false;
}
