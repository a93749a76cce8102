#ifndef DATABASE_COMPARE_H
#define DATABASE_COMPARE_H

#include <QSqlDatabase>
#include <QString>

// The database file at copyPath holds the same tables, views, indexes and rows as the connection's
// own database. The copy is attached to the connection for the comparison and detached again.
bool sameDatabaseContents(const QSqlDatabase &connection, const QString &copyPath);

#endif // DATABASE_COMPARE_H
