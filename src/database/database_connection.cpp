/*
 * Wraps Qt's SQLite connections and reaches through to SQLite itself. NamedConnection owns a named
 * connection for as long as it lives. The free functions get SQLite's raw handle from the Qt
 * driver and use it to tell whether a transaction is still open. commitOrRollBack builds on
 * transactionIsOpen, which builds on sqliteHandle.
 */
#include "database_connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QVariant>

#include <sqlite3.h>

QString sqliteDriverName()
{
    return QStringLiteral("QSQLITE");
}

NamedConnection::NamedConnection(const QString &connectionName, const QString &databasePath,
                                 const QString &options)
    : name(connectionName)
{
    // Reusing a registered name keeps addDatabase from replacing a connection that is still in
    // use. The false argument keeps it closed until the path and options below are set.
    database = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                            : QSqlDatabase::addDatabase(sqliteDriverName(), name);
    database.setDatabaseName(databasePath);
    database.setConnectOptions(options);
}

NamedConnection::~NamedConnection()
{
    database.close();
    // The member's reference must be dropped before removeDatabase, which otherwise finds the
    // connection still in use and warns.
    database = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

bool NamedConnection::open()
{
    return database.open();
}

QSqlDatabase &NamedConnection::db()
{
    return database;
}

QString NamedConnection::errorText() const
{
    return database.lastError().text().trimmed();
}

bool commitOrRollBack(QSqlDatabase &connection, QString *errorText)
{
    if (connection.commit())
        return true;
    *errorText = connection.lastError().text().trimmed();
    // A failed commit may leave the transaction open, or SQLite may already have rolled it back.
    // Rolling back only while it is still open avoids a second, meaningless error.
    if (transactionIsOpen(connection))
        connection.rollback();
    return false;
}

bool driverIsReady(const QSqlDatabase &connection)
{
    const QSqlDriver *driver = connection.driver();
    return driver && driver->isOpen() && !driver->isOpenError();
}

sqlite3 *sqliteHandle(const QSqlDatabase &connection)
{
    return connection.isValid() && connection.isOpen() ? sqliteHandle(connection.driver()) : nullptr;
}

sqlite3 *sqliteHandle(const QSqlDriver *driver)
{
    const QVariant handle = driver && driver->isOpen() ? driver->handle() : QVariant();
    // The driver hands the handle out as a QVariant holding a sqlite3*. Any other type name yields
    // null rather than a wrong cast.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

bool transactionIsOpen(const QSqlDatabase &connection)
{
    sqlite3 *handle = sqliteHandle(connection);
    // sqlite3_get_autocommit returns 0 only inside an explicit transaction.
    return handle && sqlite3_get_autocommit(handle) == 0;
}
