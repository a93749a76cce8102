#include "core/sqlsavepoint.h"

#include "core/logging.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

SqlSavepoint::SqlSavepoint(const QString &name) : name(name)
{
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
    run(QStringLiteral("ROLLBACK TO SAVEPOINT %1;").arg(name));
    run(QStringLiteral("RELEASE SAVEPOINT %1;").arg(name));
    open = false;
}

bool SqlSavepoint::run(const QString &sql)
{
    QSqlQuery query(QSqlDatabase::database());
    if (query.exec(sql))
        return true;
    zvDebug() << query.lastError().text() << " " << sql;
    return false;
}
