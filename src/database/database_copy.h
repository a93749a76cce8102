#ifndef DATABASE_COPY_H
#define DATABASE_COPY_H

#include <QSqlDatabase>
#include <QString>

#include "database_trouble.h"

// SQLite's own copy of an open connection's database into a new file. The copy is read back with
// the integrity check before it counts. Error text, empty on success; failure (when given)
// receives what SQLite answered. A failed copy leaves nothing behind, no journal either.
// The source file itself is never opened a second time: closing another descriptor of it would
// drop the locks the connection holds.
QString copyDatabase(const QSqlDatabase &source, const QString &destination, SqliteFailure *failure = nullptr);

// The bytes of the connection's database file as they lie on disk, damaged or not, read through
// SQLite's own descriptor of it (another descriptor would drop its locks when closed). The
// destination must not exist yet; a failed copy leaves nothing behind. Error text, empty on success.
QString copyFileAsItIs(const QSqlDatabase &connection, const QString &destination);

// PRAGMA quick_check answers "ok".
bool passesQuickCheck(QSqlDatabase &connection);

#endif // DATABASE_COPY_H
