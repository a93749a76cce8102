#ifndef DATABASE_CLOSESTAMP_H
#define DATABASE_CLOSESTAMP_H

#include <QString>

// A database file closed by the program and not touched since need not be read whole for
// damage at the next start: at 50,000 records that check costs more than the rest of the start.
// The stamp is the file's size, modification time and SQLite's header (with its change counter).

// Remembers the file as it is now, just after the program closed it.
void rememberCleanClose(const QString &databasePath);
// True when the file is still as it was at the last clean close. The stamp is used up, so a run
// that ends without a clean close is always followed by a full check.
bool takeCleanCloseStamp(const QString &databasePath);

#endif // DATABASE_CLOSESTAMP_H
