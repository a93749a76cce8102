#ifndef DATABASE_CLOSESTAMP_H
#define DATABASE_CLOSESTAMP_H

#include <QDateTime>
#include <QString>

// A database file closed by the program and not touched since need not be read whole for
// damage at the next start: at 50,000 records that check costs more than the rest of the start.
// The stamp is the file's size, modification time and SQLite's header (with its change counter).
// Damage that keeps all three (bad sectors, a copy that keeps the times) is still found, because
// the trust is bounded: the whole check runs again every tenth start and at least once a week.

// When the file last passed the whole check, and how many starts have trusted the stamp since.
struct WholeCheckHistory
{
    static const int maxTrustedStarts = 9;
    static const int maxTrustedDays = 7;

    QDateTime lastCheck;
    int trustedStarts = 0;

    // True when a start at `now` may skip the whole check once more. A last check in the
    // future (a clock set back) allows nothing.
    bool allowsSkipAt(const QDateTime &now) const;
    // The history after a start that skipped the check.
    WholeCheckHistory afterTrustedStart() const;
};

// Remembers the file as it is now, just after the program closed it, with its check history.
void rememberCleanClose(const QString &databasePath, const WholeCheckHistory &history);
// The history stored with the last clean close when the file is still as it was then; an empty
// history (that allows no skip) otherwise. The stamp is used up, so a run that ends without a
// clean close is always followed by a whole check.
WholeCheckHistory takeCleanCloseStamp(const QString &databasePath);

#endif // DATABASE_CLOSESTAMP_H
