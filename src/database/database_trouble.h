#ifndef DATABASE_TROUBLE_H
#define DATABASE_TROUBLE_H

#include <QString>

class QSqlDatabase;
class QSqlError;

// What stood in the way of reading or changing the database file. Only a file SQLite cannot
// read as a database, or one whose structure cannot be brought to the schema, may ever be
// replaced by an empty one; every other trouble leaves the file as it is.
enum class DatabaseTrouble {
    None,
    InUse,             // another program holds a lock on it
    NoWriteAccess,     // read-only file or folder, no permission
    DiskFull,
    InputOutput,       // the medium failed, or a cause that says nothing about the contents
    Malformed,         // SQLite calls it malformed or not a database
    Damaged,           // readable, but the integrity check finds faults
    StructureMismatch  // the statements that bring it to the schema fail
};

// A failed SQLite call: its result code (primary or extended) and the system's error number of the
// file operation that failed, if one did (a full disk shows only there when SQLite calls it an I/O error).
struct SqliteFailure
{
    int code = 0;
    int systemErrno = 0;
};

// Of a failed statement that changes the file.
DatabaseTrouble troubleOf(const SqliteFailure &failure);
// Of a statement that only reads or locks: its failure is never taken for a structure fault.
DatabaseTrouble readingTroubleOf(const SqliteFailure &failure);

// A failed write as the user reads it: the cause where SQLite names one, then SQLite's own text.
QString writeFailureText(const QSqlDatabase &connection, const QSqlError &error);

// The message for a trouble that leaves the file untouched and ends the start-up, naming the file.
QString untouchedFileText(DatabaseTrouble trouble, const QString &databasePath, const QString &error);

#endif // DATABASE_TROUBLE_H
