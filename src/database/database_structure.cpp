// Bringing a database file into the shape of the table registry: create, add, rebuild.
#include "database.h"

#include "core/logging.h"
#include "database_connection.h"
#include "database_copy.h"
#include "database_wholecheck.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

namespace {

const QString repairSavepoint = QStringLiteral("change_column_type");

// What SQLite answered to the last failure described below; it tells what kind of trouble
// ended the check. The whole check reads on a thread of its own, with its own answer.
thread_local SqliteFailure lastFailure;

QString describeFailure(const QSqlError &error, const QSqlDriver *driver)
{
    sqlite3 *handle = sqliteHandle(driver);
    lastFailure = {error.nativeErrorCode().toInt(), handle ? sqlite3_system_errno(handle) : 0};
    return error.text().trimmed();
}

QString trimmedError(const QSqlDatabase &connection)
{
    return describeFailure(connection.lastError(), connection.driver());
}

QString trimmedError(const QSqlQuery &query)
{
    return describeFailure(query.lastError(), query.driver());
}

QString checkFailure(const QSqlQuery &query, DatabaseTrouble *trouble)
{
    const QString error = QStringLiteral("Database::checkDbStructure: ") + trimmedError(query);
    *trouble = readingTroubleOf(lastFailure);
    return error;
}

// Names are compared as SQLite compares them: without regard to the case of Latin letters.
bool sameName(const QString &first, const QString &second)
{
    return first.compare(second, Qt::CaseInsensitive) == 0;
}

// A query that fails (a locked file, for one) is an error, never a missing table or column.
QString findTable(QSqlDatabase &connection, const QString &tableName, bool *exists, DatabaseTrouble *trouble)
{
    *exists = false;
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name='%1' COLLATE NOCASE;")
                        .arg(tableName)))
        return checkFailure(query, trouble);
    while (query.next())
        if (sameName(query.value(QStringLiteral("name")).toString(), tableName))
            *exists = true;
    return QString();
}

// Each column of the table with its declared type, keyed by its name in lower case (names compare
// as in sameName): one query per table, not two per column.
QString readColumnTypes(QSqlDatabase &connection, const QString &tableName, QHash<QString, QString> *types,
                        DatabaseTrouble *trouble)
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(tableName)))
        return checkFailure(query, trouble);
    while (query.next())
        types->insert(query.value(0).toString().toLower(), query.value(1).toString());
    if (query.lastError().isValid())
        return checkFailure(query, trouble);
    return QString();
}

// Only a file whose contents SQLite rejects is malformed; any other failure to read it
// (locked by another program, no access, I/O error) says nothing about its contents.
QString probeReading(QSqlDatabase &connection, DatabaseTrouble *trouble)
{
    QSqlQuery probe(connection);
    if (probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")) && probe.next())
        return QString();
    return checkFailure(probe, trouble);
}

// A damaged page that the structure queries never touch still shows here. Run on the whole
// check's thread, on a connection of that thread.
QString checkIntegrity(const QString &databasePath, DatabaseTrouble *trouble)
{
    NamedConnection reader(databasePath + QStringLiteral("_whole_check"), databasePath);
    if (!reader.open()) {
        const QString error = QStringLiteral("Database::checkDbStructure: ") + trimmedError(reader.db());
        *trouble = readingTroubleOf(lastFailure);
        return error;
    }
    QSqlQuery query(reader.db());
    if (!query.exec(QStringLiteral("PRAGMA quick_check"))) {
        const QString error = checkFailure(query, trouble);
        if (*trouble == DatabaseTrouble::Malformed)
            *trouble = DatabaseTrouble::Damaged;
        return error;
    }
    QStringList findings;
    while (query.next() && findings.size() < 5)
        findings << query.value(0).toString();
    if (findings == QStringList(QStringLiteral("ok")))
        return QString();
    *trouble = DatabaseTrouble::Damaged;
    return QStringLiteral("PRAGMA quick_check: ") + findings.join(QStringLiteral("; "));
}

QStringList existingColumns(QSqlDatabase &connection, const QString &tableName)
{
    QStringList names;
    QSqlQuery query(connection);
    query.exec(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(tableName));
    while (query.next())
        names << query.value(0).toString();
    return names;
}

bool hasIntegerAffinity(const DBColumn &column)
{
    return column.type.contains(QLatin1String("INT"), Qt::CaseInsensitive);
}

// The INSERT that moves the rows of the old table into the rebuilt one. A NOT NULL column the
// old table lacks gets a neutral value, so that rows can move at all; the key is numbered anew.
QString rowTransferSql(QSqlDatabase &connection, const DBTable &table, const QString &oldTable)
{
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

QString run(QSqlDatabase &connection, const QString &statement, const QString &errorPrefix)
{
    QSqlQuery query(connection);
    if (query.exec(statement))
        return QString();
    zvDebug() << statement;
    return errorPrefix + trimmedError(query);
}

// The rebuild is a savepoint, so that it is one transaction of its own or a part of the repair's.
// Releasing the outermost savepoint commits, and may fail again: then the transaction goes whole.
void rollBackRebuild(QSqlDatabase &connection)
{
    const bool undone = QSqlQuery(connection).exec(QStringLiteral("ROLLBACK TO SAVEPOINT %1").arg(repairSavepoint))
                        && QSqlQuery(connection).exec(QStringLiteral("RELEASE SAVEPOINT %1").arg(repairSavepoint));
    if (!undone && transactionIsOpen(connection))
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
}

QString runOrRollback(QSqlDatabase &connection, const QString &statement, const QString &errorPrefix)
{
    const QString error = run(connection, statement, errorPrefix);
    if (!error.isEmpty())
        rollBackRebuild(connection);
    return error;
}

QString createTableOrRollback(QSqlDatabase &connection, const DBTable &table)
{
    const QString error = Database::createTable(connection, table);
    if (!error.isEmpty())
        rollBackRebuild(connection);
    return error;
}

QString commitOrRollback(QSqlDatabase &connection)
{
    return runOrRollback(connection, QStringLiteral("RELEASE SAVEPOINT %1").arg(repairSavepoint),
                         QStringLiteral("Database::changeColumnType COMMIT: "));
}

// What one table lacks against the registry; found without changing anything.
struct TableRepair
{
    const DBTable *table = nullptr;
    bool create = false;
    QStringList columnsToAdd;
    bool rebuild = false;

    bool needed() const { return create || rebuild || !columnsToAdd.isEmpty(); }
};

QString inspectTable(QSqlDatabase &connection, const DBTable &table, TableRepair *repair, DatabaseTrouble *trouble)
{
    repair->table = &table;
    bool exists = false;
    QString error = findTable(connection, table.name, &exists, trouble);
    if (!error.isEmpty())
        return error;
    if (!exists) {
        zvDebug() << "Table '" << table.name << "' does not exist";
        repair->create = true;
        return QString();
    }
    QHash<QString, QString> types;
    error = readColumnTypes(connection, table.name, &types, trouble);
    if (!error.isEmpty())
        return error;
    QSet<QString> missing;
    for (const DBColumn &column : table.columns) {
        if (types.contains(column.name.toLower()))
            continue;
        zvDebug() << "Column '" << column.name << "' in table '" << table.name << "' does not exist";
        missing.insert(column.name);
        if (needsRebuildToAdd(table, column))
            repair->rebuild = true;
        else
            repair->columnsToAdd << column.name;
    }
    for (const DBColumn &column : table.columns) {
        if (missing.contains(column.name) || types.value(column.name.toLower()) == column.type)
            continue;
        zvDebug() << "Column '" << column.name << "' in table '" << table.name << "' has wrong type";
        repair->rebuild = true;
    }
    return QString();
}

QString inspectTables(QSqlDatabase &connection, QList<TableRepair> *repairs, DatabaseTrouble *trouble)
{
    for (const DBTable &table : Database::tables()) {
        TableRepair repair;
        const QString error = inspectTable(connection, table, &repair, trouble);
        if (!error.isEmpty())
            return error;
        if (repair.needed())
            repairs->append(repair);
    }
    return QString();
}

QString applyRepair(QSqlDatabase &connection, const TableRepair &repair)
{
    if (repair.create)
        return Database::createTable(connection, *repair.table);
    for (const QString &column : repair.columnsToAdd) {
        const QString error = Database::createColumn(connection, *repair.table, column);
        if (!error.isEmpty())
            return error;
    }
    return repair.rebuild ? Database::changeColumnType(connection, repair.table->name) : QString();
}

// The copy is read on a connection of its own while the check holds the write lock: it shows the
// file exactly as the repair finds it. Only SQLite opens the file again, so no lock is lost.
QString takeSafetyCopy(const QString &databasePath, const QString &copyPath, DatabaseTrouble *trouble)
{
    if (copyPath.isEmpty() || QFileInfo(databasePath).size() <= 0)
        return QString();
    NamedConnection reader(databasePath + QStringLiteral("_safety_copy"), databasePath,
                           QStringLiteral("QSQLITE_OPEN_READONLY"));
    SqliteFailure failure;
    const QString error = reader.open() ? copyDatabase(reader.db(), copyPath, &failure) : reader.errorText();
    if (error.isEmpty())
        return QString();
    zvDebug() << "Safety copy " << copyPath << " failed: " << error;
    *trouble = readingTroubleOf(failure);
    if (*trouble == DatabaseTrouble::Malformed)
        *trouble = DatabaseTrouble::InputOutput;
    return QStringLiteral("не удалось сохранить копию '%1' перед исправлением структуры: %2").arg(copyPath, error);
}

// The views are dropped without a word about failures; a view still there tells that the file or its
// folder takes no writes (no journal can be made), and dropping it once more tells why.
QString dropViewsOrFail(QSqlDatabase &connection, DatabaseTrouble *trouble)
{
    Database::dropViews(connection);
    QSqlQuery left(connection);
    left.exec(QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view' LIMIT 1"));
    QString error;
    if (left.next())
        error = run(connection, QStringLiteral("DROP VIEW IF EXISTS %1;").arg(left.value(0).toString()),
                    QStringLiteral("Database::dropViews: "));
    if (!error.isEmpty())
        *trouble = readingTroubleOf(lastFailure);
    else if (!transactionIsOpen(connection)) {
        // SQLite ends the transaction itself on a full disk or an I/O error.
        error = QStringLiteral("Database::dropViews: the transaction was ended by an error");
        *trouble = DatabaseTrouble::InputOutput;
    }
    return error;
}

// The views go first, so that no view stands in the way of a rebuilt table.
QString applyRepairs(QSqlDatabase &connection, const QList<TableRepair> &repairs, DatabaseTrouble *trouble)
{
    const QString viewsError = dropViewsOrFail(connection, trouble);
    if (!viewsError.isEmpty())
        return viewsError;
    for (const TableRepair &repair : repairs) {
        lastFailure = SqliteFailure();
        const QString error = applyRepair(connection, repair);
        if (!error.isEmpty()) {
            *trouble = troubleOf(lastFailure);
            return error;
        }
    }
    return QString();
}

// Every change of the check, the dropped views included, is one transaction: a failure at any
// step leaves the file as it was. The write lock is taken before the safety copy.
QString repairInOneTransaction(QSqlDatabase &connection, const QString &databasePath, const QString &copyPath,
                               const QList<TableRepair> &repairs, DatabaseTrouble *trouble)
{
    QString error = run(connection, QStringLiteral("BEGIN IMMEDIATE"), QStringLiteral("Database::checkDbStructure: "));
    if (!error.isEmpty()) {
        *trouble = readingTroubleOf(lastFailure);
        return error;
    }
    if (!repairs.isEmpty())
        error = takeSafetyCopy(databasePath, copyPath, trouble);
    if (error.isEmpty())
        error = applyRepairs(connection, repairs, trouble);
    if (error.isEmpty()) {
        error = run(connection, QStringLiteral("COMMIT"), QStringLiteral("Database::checkDbStructure COMMIT: "));
        if (!error.isEmpty())
            *trouble = troubleOf(lastFailure);
    }
    if (!error.isEmpty())
        QSqlQuery(connection).exec(QStringLiteral("ROLLBACK"));
    return error;
}

}

QString Database::checkDbStructure(const QString &databasePath, DatabaseTrouble *trouble,
                                   const QString &safetyCopyPath, bool knownSound)
{
    DatabaseTrouble ignored = DatabaseTrouble::None;
    if (!trouble)
        trouble = &ignored;
    *trouble = DatabaseTrouble::None;
    NamedConnection check(databasePath + QStringLiteral("checkdbstatus"), databasePath);
    if (!check.open()) {
        // SQLite opens without reading, so a failure here is about access, not contents.
        *trouble = DatabaseTrouble::NoWriteAccess;
        return QStringLiteral("Database::checkDbStructure: ") + check.errorText();
    }
    QString error = probeReading(check.db(), trouble);
    if (error.isEmpty() && !knownSound)
        error = runWholeCheck([&databasePath, trouble] { return checkIntegrity(databasePath, trouble); });
    QList<TableRepair> repairs;
    if (error.isEmpty())
        error = inspectTables(check.db(), &repairs, trouble);
    if (error.isEmpty())
        error = repairInOneTransaction(check.db(), databasePath, safetyCopyPath, repairs, trouble);
    return error;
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
    query.exec(QStringLiteral("SELECT COUNT(*) AS CNTREC FROM pragma_table_info('%1') "
                              "WHERE name='%2' COLLATE NOCASE AND type='%3';")
                   .arg(tableName, columnName, type));
    return query.next() && query.value(QStringLiteral("CNTREC")).toInt() > 0;
}

// Rebuilds the table from the registry and moves its rows over; the values keep their stored form.
QString Database::changeColumnType(QSqlDatabase &connection, const QString &tableName)
{
    if (!driverIsReady(connection))
        return QStringLiteral("Database::changeColumnType: ") + trimmedError(connection);
    const DBTable table = tables().value(tableName);
    const QString oldTable = QStringLiteral("tmp_table_") + tableName;
    const QString begin = run(connection, QStringLiteral("SAVEPOINT %1").arg(repairSavepoint),
                              QStringLiteral("Database::changeColumnType BEGIN: "));
    if (!begin.isEmpty())
        return begin;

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
