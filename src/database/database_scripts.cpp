// The SQL scripts kept as resources: the views and indexes made at every opening, an optional patch.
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
    if (!driverIsReady(connection))
        zvDebug() << "Database::dropViews: driver is not opened " << connection.lastError().text();
    QStringList views;
    QSqlQuery names(connection);
    names.exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view';"));
    while (names.next())
        views << names.value(0).toString();
    for (const QString &view : views)
        QSqlQuery(connection).exec(QStringLiteral("DROP VIEW IF EXISTS %1;").arg(view));
}

// failureLine takes the error as %1 and the statement as %2.
void Database::runScript(const QString &resource, const QString &failureLine)
{
    QStringList statements;
    if (!readScript(resource, &statements))
        return;
    for (const QString &statement : statements) {
        QSqlQuery query(QSqlDatabase::database());
        if (!query.exec(statement))
            zvDebug() << failureLine.arg(query.lastError().text(), statement);
    }
}

void Database::updateViews()
{
    // One transaction: one write to the disk at start instead of one per statement.
    QSqlDatabase connection = QSqlDatabase::database();
    const bool inTransaction = connection.transaction();
    runScript(QStringLiteral(":/views.sql"), QStringLiteral("SQL ERROR %1 %2"));
    // The views find one document's rows through these; existing files get them at the next opening.
    runScript(QStringLiteral(":/indexes.sql"), QStringLiteral("SQL ERROR %1 %2"));
    QString error;
    if (inTransaction && !commitOrRollBack(connection, &error))
        zvDebug() << "Views not updated: " << error;
}

void Database::runPatchScript()
{
    runScript(QStringLiteral(":/patch.sql"), QStringLiteral("patch fail %2 %1"));
}
