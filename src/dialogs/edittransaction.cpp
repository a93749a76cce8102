#include "dialogs/edittransaction.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"

#include <QSqlError>

namespace {

// Never opens the database: a dialog destroyed after the database was shut down finds nothing to undo.
QSqlDatabase connection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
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
    if (!isOpen())
        connection().transaction();
}

bool commit(QString *errorText)
{
    QSqlDatabase db = connection();
    if (!transactionIsOpen(db) || db.commit())
        return true;
    zvDebug() << "Commit failed: " << db.lastError().text();
    if (errorText)
        *errorText = db.lastError().text();
    return false;
}

void rollback()
{
    QSqlDatabase db = connection();
    if (transactionIsOpen(db))
        db.rollback();
}

}
