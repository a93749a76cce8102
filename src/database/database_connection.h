#ifndef DATABASE_CONNECTION_H
#define DATABASE_CONNECTION_H

#include <QSqlDatabase>
#include <QString>

struct sqlite3;
class QSqlDriver;

// A connection of its own on a database file, closed and removed when the object goes.
// An existing connection of that name is reused.
class NamedConnection
{
public:
    NamedConnection(const QString &connectionName, const QString &databasePath,
                    const QString &options = QString());
    ~NamedConnection();

    bool open();
    QSqlDatabase &db();
    // The error of the last failed open, trimmed.
    QString errorText() const;

private:
    NamedConnection(const NamedConnection &) = delete;
    NamedConnection &operator=(const NamedConnection &) = delete;

    QString name;
    QSqlDatabase database;
};

// The Qt driver of every connection to the database file.
QString sqliteDriverName();

// SQLite's own handle of an open connection; null otherwise.
sqlite3 *sqliteHandle(const QSqlDatabase &connection);
sqlite3 *sqliteHandle(const QSqlDriver *driver);

// True while a transaction is open on the connection (SQLite is out of autocommit mode); false
// also once SQLite has ended a transaction itself, as it does after a full disk or an I/O error.
bool transactionIsOpen(const QSqlDatabase &connection);

// Commits the open transaction. When the commit fails, whatever SQLite left open is rolled back, so
// no transaction stays behind for later statements to join; false then, with SQLite's reason.
bool commitOrRollBack(QSqlDatabase &connection, QString *errorText);

// True when the connection can take statements.
bool driverIsReady(const QSqlDatabase &connection);

#endif // DATABASE_CONNECTION_H
