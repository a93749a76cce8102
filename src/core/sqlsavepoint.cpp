#include "core/sqlsavepoint.h"

#include "core/logging.h"
#include "database/database_connection.h"
#include "database/database_trouble.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

SqlSavepoint::SqlSavepoint(const QString &name) : name(name)
{
    outermost = !transactionIsOpen(QSqlDatabase::database());
    open = run(QStringLiteral("SAVEPOINT %1;").arg(name));
}

SqlSavepoint::~SqlSavepoint()
{
    rollback();
}

bool SqlSavepoint::isOpen() const
{
    return open;
}

// Releasing the outermost savepoint is the commit that writes the file; on a full disk or with
// the file locked it fails, and SQLite may keep the transaction open.
bool SqlSavepoint::commit()
{
    if (!open)
        return false;
    if (!run(QStringLiteral("RELEASE SAVEPOINT %1;").arg(name))) {
        rollback();
        return false;
    }
    open = false;
    return true;
}

void SqlSavepoint::rollback()
{
    if (!open)
        return;
    open = false;
    const QSqlDatabase db = QSqlDatabase::database();
    // SQLite may have ended the transaction itself (a full disk, an I/O error): nothing is left to undo.
    if (!transactionIsOpen(db))
        return;
    if (outermost)
        run(QStringLiteral("ROLLBACK;"));
    else
        rollBackNested();
    if (outermost && transactionIsOpen(db))
        zvDebug() << "Transaction still open after the rollback of savepoint " << name;
}

// The surrounding transaction goes back to where the savepoint began; where that fails it is
// rolled back whole rather than left holding part of this work.
void SqlSavepoint::rollBackNested()
{
    if (run(QStringLiteral("ROLLBACK TO SAVEPOINT %1;").arg(name))
        && run(QStringLiteral("RELEASE SAVEPOINT %1;").arg(name)))
        return;
    if (transactionIsOpen(QSqlDatabase::database()))
        run(QStringLiteral("ROLLBACK;"));
}

QString SqlSavepoint::errorText() const
{
    return error;
}

bool SqlSavepoint::run(const QString &sql)
{
    const QSqlDatabase db = QSqlDatabase::database();
    QSqlQuery query(db);
    if (query.exec(sql))
        return true;
    zvDebug() << query.lastError().text() << " " << sql;
    if (error.isEmpty())
        error = writeFailureText(db, query.lastError());
    return false;
}
