#ifndef DATABASE_FOREIGNLOCK_H
#define DATABASE_FOREIGNLOCK_H

#include <QString>
#include <QStringList>

// What SQLite keeps beside a database file: its rollback journal, its write-ahead log and that
// log's index. A journal or log left by another database is played into whatever file takes the
// database's name, so they travel with their database and never stay beside another one.
QStringList databaseCompanionSuffixes();

// Holds a database file of another program (not one this process has open) the way SQLite's own
// exclusive lock does: while held, no SQLite of another process begins to read or write it.
// Released when destroyed.
class ForeignDatabaseLock
{
public:
    explicit ForeignDatabaseLock(const QString &databasePath);
    ~ForeignDatabaseLock();
    ForeignDatabaseLock(const ForeignDatabaseLock &) = delete;
    ForeignDatabaseLock &operator=(const ForeignDatabaseLock &) = delete;

    // False when another process holds the file, or has it open with a write-ahead log; true when
    // there is no such regular file or it cannot be opened.
    bool take();

private:
    QString path;
    int descriptor = -1;
};

#endif // DATABASE_FOREIGNLOCK_H
