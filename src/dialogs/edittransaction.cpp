#include "dialogs/edittransaction.h"

#include "core/logging.h"
#include "database.h"
#include "database_connection.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

QSqlDatabase connection()
{
    Database::init();
    return QSqlDatabase::database();
}

bool run(const QString &sql, QString *errorText = nullptr)
{
    QSqlQuery query(connection());
    if (query.exec(sql))
        return true;
    zvDebug() << query.lastError().text() << " " << sql;
    if (errorText)
        *errorText = query.lastError().text();
    return false;
}

const char *const writeSavepoint = "edit_dialog_write";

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

bool beginWrite(QString *errorText)
{
    return run(QStringLiteral("SAVEPOINT %1;").arg(QLatin1String(writeSavepoint)), errorText);
}

void endWrite(bool keep)
{
    if (!keep)
        run(QStringLiteral("ROLLBACK TO SAVEPOINT %1;").arg(QLatin1String(writeSavepoint)));
    run(QStringLiteral("RELEASE SAVEPOINT %1;").arg(QLatin1String(writeSavepoint)));
}

}
