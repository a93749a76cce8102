#ifndef SQLHELPERS_H
#define SQLHELPERS_H

#include "database/database_connection.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Running SQL in tests and reading the answers back. Without a connection the default one is used,
// which is the program's own once the database is open.
namespace SqlHelpers {

// Runs every ";"-separated statement of the file, skipping "--" comment lines; false on the first failure.
bool runSqlFile(const QString &path, QString *errorText);
// Empty when the statement ran, else the error followed by the statement.
QString run(const QString &sql, const QSqlDatabase &db = QSqlDatabase::database());
// The first column of every row; one "failed: <error>" entry when the query fails.
QStringList column(const QString &sql, const QSqlDatabase &db = QSqlDatabase::database());
// Every row with its values; one row holding "failed: <error>" when the query fails.
QList<QVariantList> rows(const QString &sql, const QSqlDatabase &db = QSqlDatabase::database());
// As rows, with every value as text.
QList<QStringList> textRows(const QString &sql, const QSqlDatabase &db = QSqlDatabase::database());
// The first value of the first row, empty without a row; "ERROR <SQLite's text>" when the query fails.
QString scalar(const QString &sql, const QSqlDatabase &db = QSqlDatabase::database());

// A connection of its own on a database file, as another program or an older version would open it.
class SideConnection
{
public:
    enum LockWait { WaitForLocks, FailAtOnceWhenLocked };

    explicit SideConnection(const QString &databasePath, LockWait wait = WaitForLocks);

    bool isOpen() const;
    QString openError() const;
    QString run(const QString &sql);
    QList<QVariantList> rows(const QString &sql);
    QString scalar(const QString &sql);

private:
    NamedConnection connection;
    bool opened;
};

// Rows of CourseworkDetails that make the file a few hundred kilobytes, so that it has pages no
// structure query reads; empty when they were stored, the error otherwise.
QString fillCourseworks(SideConnection &raw, int rows);

// One value read from a database file on a side connection.
QString scalarInFile(const QString &databasePath, const QString &sql,
                     SideConnection::LockWait wait = SideConnection::WaitForLocks);

}

#endif // SQLHELPERS_H
