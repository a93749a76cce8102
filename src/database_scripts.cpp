// The SQL scripts kept as resources: the views rebuilt at every opening, an optional patch.
#include "database.h"

#include "core/logging.h"
#include "database_connection.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The statements of a resource script, white space collapsed, empty ones left out.
bool readScript(const QString &resource, QStringList *statements)
{
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Every ';' ends a statement, so the scripts must not contain one inside a literal or a
    // trigger body. simplified() turns line breaks and runs of spaces into single spaces.
    const QStringList parts = QString::fromUtf8(file.readAll()).split(QLatin1Char(';'));
    for (const QString &part : parts) {
        const QString statement = part.simplified();
        if (!statement.isEmpty())
            *statements << statement;
    }
    return true;
}

}

void Database::dropViews(QSqlDatabase &connection)
{
    // An unready driver is only logged. The queries below still run, and on a closed connection
    // they simply return no rows.
    if (!driverIsReady(connection))
        zvDebug() << "Database::dropViews: driver is not opened " << connection.lastError().text();
    // All view names are collected before any is dropped, so sqlite_master is not changed while it
    // is still being read.
    QStringList views;
    QSqlQuery names(connection);
    names.exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view';"));
    while (names.next())
        views << names.value(0).toString();
    for (const QString &view : views)
        QSqlQuery(connection).exec(QStringLiteral("DROP VIEW IF EXISTS %1;").arg(view));
}

void Database::updateViews()
{
    QStringList statements;
    if (!readScript(QStringLiteral(":/views.sql"), &statements))
        return;
    for (const QString &statement : statements) {
        QSqlQuery query(QSqlDatabase::database());
        // Each statement runs on its own. A failing one is logged and the remaining statements
        // still run.
        if (!query.exec(statement))
            zvDebug() << "SQL ERROR " << query.lastError().text() << " " << statement;
    }
}

void Database::runPatchScript()
{
    QStringList statements;
    // A patch resource that cannot be opened is not an error; nothing runs.
    if (!readScript(QStringLiteral(":/patch.sql"), &statements))
        return;
    for (const QString &statement : statements) {
        QSqlQuery query(QSqlDatabase::database());
        if (!query.exec(statement))
            zvDebug() << "patch fail " << statement << " " << query.lastError().text();
    }
}
