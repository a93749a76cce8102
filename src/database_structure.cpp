// Bringing a database file into the shape of the table registry: create, add, rebuild.
#include "database.h"

#include "core/logging.h"
#include "database_connection.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

QString trimmedError(const QSqlDatabase &connection)
{
    return connection.lastError().text().trimmed();
}

QString trimmedError(const QSqlQuery &query)
{
    return query.lastError().text().trimmed();
}

// A query that fails (a locked file, for one) is an error, never a missing table or column.
QString findTable(QSqlDatabase &connection, const QString &tableName, bool *exists)
{
    *exists = false;
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1';").arg(tableName)))
        return QStringLiteral("Database::checkDbStructure: ") + trimmedError(query);
    while (query.next())
        if (query.value(QStringLiteral("name")).toString() == tableName)
            *exists = true;
    return QString();
}

QString findColumn(QSqlDatabase &connection, const QString &tableName, const QString &columnName, bool *exists)
{
    *exists = false;
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT COUNT(*) AS CNTREC FROM pragma_table_info('%1') WHERE name='%2'")
                        .arg(tableName, columnName))
        || !query.next())
        return QStringLiteral("Database::checkDbStructure: ") + trimmedError(query);
    *exists = query.value(QStringLiteral("CNTREC")).toInt() >= 1;
    return QString();
}

// Only a file whose contents SQLite rejects is broken; any other failure to read it
// (locked by another program, no access, I/O error) says nothing about its contents.
bool contentsAreUnreadable(const QSqlError &error)
{
    // SQLite's extended result codes keep the primary code in the low 8 bits. Masking with 0xff
    // maps, for example, SQLITE_CORRUPT_INDEX to SQLITE_CORRUPT. An empty code converts to 0 and
    // so counts as an access problem.
    const int primaryCode = error.nativeErrorCode().toInt() & 0xff;
    return primaryCode == SQLITE_NOTADB || primaryCode == SQLITE_CORRUPT;
}

QString probeReading(QSqlDatabase &connection, bool *fileUnavailable)
{
    // Opening does not read the file, but this query makes SQLite read its header and schema. On
    // success fileUnavailable is left untouched.
    QSqlQuery probe(connection);
    if (probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && probe.next())
        return QString();
    *fileUnavailable = !contentsAreUnreadable(probe.lastError());
    return QStringLiteral("Database::checkDbStructure: ") + trimmedError(probe);
}

QStringList existingColumns(QSqlDatabase &connection, const QString &tableName)
{
    QStringList names;
    QSqlQuery query(connection);
    // If the query fails the list stays empty, and every column is then treated as absent from the
    // old table.
    query.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tableName));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool hasIntegerAffinity(const DBColumn &column)
{
    // This follows SQLite's first affinity rule: any declared type containing INT, such as INTEGER
    // or BIGINT, gets integer affinity.
    return column.type.contains(QLatin1String("INT"), Qt::CaseInsensitive);
}

// The INSERT that moves the rows of the old table into the rebuilt one. A NOT NULL column the
// old table lacks gets a neutral value, so that rows can move at all; the key is numbered anew.
QString rowTransferSql(QSqlDatabase &connection, const DBTable &table, const QString &oldTable)
{
    // Example: the registry has id (sequence_col), name TEXT NOT NULL, qty INTEGER NOT NULL and
    // note TEXT, and the old table has only id and note. The result is INSERT INTO t (id, name,
    // qty, note) SELECT id, '', 0, note FROM tmp_table_t.
    const QStringList present = existingColumns(connection, oldTable);
    QStringList targets;
    QStringList sources;
    for (const DBColumn &column : table.columns) {
        if (present.contains(column.name, Qt::CaseInsensitive)) {
            targets << column.name;
            sources << column.name;
        } else if (column.constraint == QLatin1String("NOT NULL") && column.name != table.sequence_col) {
            targets << column.name;
            sources << (hasIntegerAffinity(column) ? QStringLiteral("0") : QStringLiteral("''"));
        }
    }
    return QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4;")
        .arg(table.name, targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")), oldTable);
}

// SQLite cannot add a NOT NULL column without a default, nor a key column, by ALTER TABLE.
bool needsRebuildToAdd(const DBTable &table, const DBColumn &column)
{
    return column.constraint == QLatin1String("NOT NULL") || column.name == table.sequence_col;
}

QString runOrRollback(QSqlDatabase &connection, const QString &statement, const QString &errorPrefix)
{
    QSqlQuery query(connection);
    if (query.exec(statement))
        return QString();
    const QString error = errorPrefix + trimmedError(query);
    zvDebug() << statement;
    // The whole transaction is rolled back. In changeColumnType each later step is then skipped,
    // and nothing of the rebuild remains.
    connection.rollback();
    return error;
}

QString createTableOrRollback(QSqlDatabase &connection, const DBTable &table)
{
    const QString error = Database::createTable(connection, table);
    if (!error.isEmpty())
        connection.rollback();
    return error;
}

QString commitOrRollback(QSqlDatabase &connection)
{
    if (connection.commit())
        return QString();
    // The message carries the changeColumnType prefix because that rebuild is the only caller.
    const QString error = QStringLiteral("Database::changeColumnType COMMIT: ") + trimmedError(connection);
    connection.rollback();
    return error;
}

// This runs in two passes. First, missing columns are found, and those that ALTER TABLE can add
// are added at once. Then the declared types of the remaining columns are compared. A column left
// for a rebuild, or any column with a wrong type, leads to a single rebuild of the whole table at
// the end.
QString checkTable(QSqlDatabase &connection, const DBTable &table)
{
    bool exists = false;
    QString error = findTable(connection, table.name, &exists);
    if (!error.isEmpty())
        return error;
    if (!exists) {
        zvDebug() << "Table '" << table.name << "' does not exist";
        // A missing table is created whole from the registry, so no column checks follow for it.
        return Database::createTable(connection, table);
    }
    bool rebuild = false;
    QSet<QString> missing;
    for (const DBColumn &column : table.columns) {
        error = findColumn(connection, table.name, column.name, &exists);
        if (!error.isEmpty())
            return error;
        if (exists)
            continue;
        zvDebug() << "Column '" << column.name << "' in table '" << table.name << "' does not exist";
        missing.insert(column.name);
        // Missing NOT NULL and key columns are not added here; the rebuild creates them along with
        // the table.
        if (needsRebuildToAdd(table, column)) {
            rebuild = true;
            continue;
        }
        error = Database::createColumn(connection, table, column.name);
        if (!error.isEmpty())
            return error;
    }
    for (const DBColumn &column : table.columns) {
        // Columns that were missing get the registry's type either when added or in the rebuild,
        // so only columns that already existed are compared.
        if (missing.contains(column.name)
            || Database::checkColumnType(connection, table.name, column.name, column.type))
            continue;
        zvDebug() << "Column '" << column.name << "' in table '" << table.name << "' has wrong type";
        rebuild = true;
    }
    return rebuild ? Database::changeColumnType(connection, table.name) : QString();
}

}

QString Database::checkDbStructure(const QString &databasePath, bool *fileUnavailable)
{
    bool unavailable = false;
    // When the caller passes null, a local flag takes its place, so the code below can always
    // write through the pointer.
    if (!fileUnavailable)
        fileUnavailable = &unavailable;
    *fileUnavailable = false;
    NamedConnection check(databasePath + QStringLiteral("checkdbstatus"), databasePath);
    if (!check.open()) {
        // SQLite opens without reading, so a failure here is about access, not contents.
        *fileUnavailable = true;
        return QStringLiteral("Database::checkDbStructure: ") + check.errorText();
    }
    const QString probeError = probeReading(check.db(), fileUnavailable);
    if (!probeError.isEmpty())
        return probeError;
    // Views are dropped before any table changes. updateViews recreates them from the resource
    // script.
    dropViews(check.db());
    // Checking stops at the first table that fails, and the tables after it stay unchecked.
    for (const DBTable &table : tables()) {
        const QString error = checkTable(check.db(), table);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

QString Database::createTable(QSqlDatabase &connection, const DBTable &table)
{
    if (!driverIsReady(connection))
        return QStringLiteral("Database::createTable: driver is not opened ") + trimmedError(connection);
    QSqlQuery query(connection);
    if (!query.exec(createTableSql(table)))
        return QStringLiteral("Database::createTable: ") + trimmedError(query);
    return QString();
}

QString Database::createColumn(QSqlDatabase &connection, const DBTable &table, const QString &columnName)
{
    // The column must be registered for the table. Its type and constraint come from that registry
    // entry, which is found ignoring letter case.
    const DBColumn *column = table.column(columnName);
    if (!column)
        return QStringLiteral("Unable to update database. The '") + columnName
               + QStringLiteral("' column that is being created is not registered");
    if (!driverIsReady(connection))
        return QStringLiteral("Database::createColumn: ") + trimmedError(connection);
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("ALTER TABLE '%1' ADD COLUMN '%2' %3 %4;")
                        .arg(table.name, column->name, column->type, column->constraint)))
        return QStringLiteral("Database::createColumn: ") + trimmedError(query);
    return QString();
}

bool Database::checkColumnType(QSqlDatabase &connection, const QString &tableName, const QString &columnName,
                               const QString &type)
{
    QSqlQuery query(connection);
    // The declared type must match the registry's text exactly; 'integer' against 'INTEGER', for
    // example, counts as wrong and triggers a rebuild. A failed query also counts as a wrong type.
    query.exec(QStringLiteral("SELECT COUNT(*) AS CNTREC FROM pragma_table_info('%1') WHERE name='%2' AND type='%3';")
                   .arg(tableName, columnName, type));
    return query.next() && query.value(QStringLiteral("CNTREC")).toInt() > 0;
}

// Rebuilds the table from the registry and moves its rows over; the values keep their stored form.
QString Database::changeColumnType(QSqlDatabase &connection, const QString &tableName)
{
    if (!driverIsReady(connection))
        return QStringLiteral("Database::changeColumnType: ") + trimmedError(connection);
    const DBTable table = tables().value(tableName);
    // The table is renamed to tmp_table_<name>. Any table already under that name is dropped first
    // so the rename can succeed.
    const QString oldTable = QStringLiteral("tmp_table_") + tableName;
    // All steps share one transaction. Each helper rolls back when it fails and the chain below
    // skips the rest, so the table ends up either rebuilt with its rows or unchanged.
    if (!connection.transaction())
        return QStringLiteral("Database::changeColumnType BEGIN: ") + trimmedError(connection);

    QString error = runOrRollback(connection, QStringLiteral("DROP TABLE IF EXISTS %1;").arg(oldTable),
                                  QStringLiteral("Database::changeColumnType DROP: "));
    if (error.isEmpty())
        error = runOrRollback(connection, QStringLiteral("ALTER TABLE %1 RENAME TO %2;").arg(tableName, oldTable),
                              QStringLiteral("Database::changeColumnType ALTER: "));
    if (error.isEmpty())
        error = createTableOrRollback(connection, table);
    if (error.isEmpty())
        error = runOrRollback(connection,
                              rowTransferSql(connection, table, oldTable),
                              QStringLiteral("Database::changeColumnType INSERT: "));
    if (error.isEmpty())
        error = runOrRollback(connection, QStringLiteral("DROP TABLE IF EXISTS %1;").arg(oldTable),
                              QStringLiteral("Database::changeColumnType DROP 2: "));
    if (error.isEmpty())
        error = commitOrRollback(connection);
    return error;
}

QString Database::createDb(const QString &databasePath)
{
    // Every registered table is created on a connection of its own, which is removed when this
    // returns. Creation stops at the first failure, and tables created before it stay.
    NamedConnection creation(databasePath + QStringLiteral("_create_database"), databasePath);
    if (!creation.open())
        return QStringLiteral("Cant opeb db: ") + creation.errorText();
    for (const DBTable &table : tables()) {
        const QString error = createTable(creation.db(), table);
        if (!error.isEmpty())
            return error;
    }
    return QString();
}
