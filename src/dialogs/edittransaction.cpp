#include "dialogs/edittransaction.h"

#include "core/logging.h"
#include "database.h"
#include "database_connection.h"

#include <QSqlError>

namespace {

QSqlDatabase connection()
{
    Database::init();
    return QSqlDatabase::database();
}

}

namespace EditTransaction {

bool isOpen()
{
    return transactionIsOpen(connection());
}

void ensureOpen()
{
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
