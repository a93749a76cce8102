#ifndef DATABASE_DAMAGEWATCH_H
#define DATABASE_DAMAGEWATCH_H

#include <QString>

// SQLite reports every "malformed" (SQLITE_CORRUPT) and "not a database" (SQLITE_NOTADB) result
// through its error log, whichever connection and whichever code path met it: the Qt driver, the
// list's own reading, a model. The watch only takes note there (never calling SQLite or showing
// anything inside a statement) and asks the event loop to deal with it (Database::onDamageReported).

// Makes SQLite's error log report damage; must run before the first connection opens, so main()
// calls it first of all. False when SQLite was already in use.
bool watchForDatabaseDamage();

// True once damage was reported since the last forgetReportedDamage(); the text SQLite gave.
bool damageReported();
QString reportedDamageText();
void forgetReportedDamage();

// While one lives, a report is not taken for damage of the database in use: the start-up check
// judges that file itself, and restore sources and fresh copies are other files.
class DamageWatchPause
{
public:
    DamageWatchPause();
    ~DamageWatchPause();

private:
    DamageWatchPause(const DamageWatchPause &) = delete;
    DamageWatchPause &operator=(const DamageWatchPause &) = delete;
};

#endif // DATABASE_DAMAGEWATCH_H
