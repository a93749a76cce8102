/*
 * Tells whether a copy file holds the same schema and rows as the database open on connection. The
 * copy is attached under one fixed schema name. sqlite_master entries are compared first, then
 * each table of main by row count and an EXCEPT, and the copy is detached again. Any failed query
 * counts as a difference.
 */
#include "database_compare.h"

#include "core/logging.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace {

const char attachedName[] = "zvcopy";

bool queryAnswersOne(const QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    if (!query.exec(sql) || !query.next()) {
        zvDebug() << "Database comparison failed: " << query.lastError().text() << " " << sql;
        return false;
    }
    return query.value(0).toInt() == 1;
}

// Same number of rows and no row of the first missing from the second: with the key in every row, equal.
QString sameRowsSql(const QString &table, const QString &columns)
{
    const QString mine = QStringLiteral("main.%1").arg(table);
    const QString copy = QStringLiteral("%1.%2").arg(QLatin1String(attachedName), table);
    // EXCEPT drops duplicates, so the counts are compared as well. For example, main with 3 rows
    // and a copy with those 3 rows plus 1 more gives an empty EXCEPT, but 3 ≠ 4 answers 0.
    return QStringLiteral("SELECT (SELECT COUNT(*) FROM %1) = (SELECT COUNT(*) FROM %2) AND NOT EXISTS "
                          "(SELECT %3 FROM %1 EXCEPT SELECT %3 FROM %2)")
        .arg(mine, copy, columns);
}

// Doubles inner quotes: a"b becomes "a""b".
QString quotedName(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QStringList tableNames(const QSqlDatabase &connection)
{
    QStringList names;
    QSqlQuery query(connection);
    query.exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'table'"));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool sameRows(const QSqlDatabase &connection)
{
    // Schema first. A table that exists only in the copy differs here, so the loop below needs
    // only main's tables.
    if (!queryAnswersOne(connection, sameRowsSql(QStringLiteral("sqlite_master"), QStringLiteral("type, name, sql"))))
        return false;
    for (const QString &table : tableNames(connection))
        if (!queryAnswersOne(connection, sameRowsSql(quotedName(table), QStringLiteral("*"))))
            return false;
    return true;
}

}

bool sameDatabaseContents(const QSqlDatabase &connection, const QString &copyPath)
{
    QSqlQuery attach(connection);
    attach.prepare(QStringLiteral("ATTACH DATABASE ? AS %1").arg(QLatin1String(attachedName)));
    attach.addBindValue(copyPath);
    if (!attach.exec()) {
        zvDebug() << "Database copy " << copyPath << " cannot be attached: " << attach.lastError().text();
        return false;
    }
    const bool same = sameRows(connection);
    // Detached even when the rows differ, so the fixed name is free for the next call. A failed
    // detach is only logged.
    QSqlQuery detach(connection);
    if (!detach.exec(QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(attachedName))))
        zvDebug() << "Database copy " << copyPath << " cannot be detached: " << detach.lastError().text();
    return same;
}
