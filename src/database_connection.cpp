/*
 * Creates a named Qt SQLite connection whose lifetime follows the object. The constructor reuses
 * the name or registers it, then sets path and options. open() connects. The destructor closes the
 * connection, drops the member handle and removes the name from Qt's registry. driverIsReady
 * reports whether a connection is open and free of open errors.
 */
#include "database_connection.h"

#include <QSqlDriver>
#include <QSqlError>

QString sqliteDriverName()
{
    return QStringLiteral("QSQLITE");
}

NamedConnection::NamedConnection(const QString &connectionName, const QString &databasePath,
                                 const QString &options)
    : name(connectionName)
{
    database = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                            : QSqlDatabase::addDatabase(sqliteDriverName(), name);
    database.setDatabaseName(databasePath);
    database.setConnectOptions(options);
}

NamedConnection::~NamedConnection()
{
    database.close();
    // The member handle is cleared before removeDatabase; Qt warns when a connection that is still
    // referenced is removed.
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

bool driverIsReady(const QSqlDatabase &connection)
{
    const QSqlDriver *driver = connection.driver();
    return driver && driver->isOpen() && !driver->isOpenError();
}
