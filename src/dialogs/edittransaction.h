#ifndef EDITTRANSACTION_H
#define EDITTRANSACTION_H

#include <QObject>
#include <QString>

#include <functional>

// The transaction that the open edit dialogs share on the default connection.
//
// SQLite may end a transaction by itself when a write fails (a full disk, an I/O error). While an
// edit dialog holds the guard, the connection then commits nothing on its own: any statement that
// would be committed outside the dialogs' transaction is refused until a new one is begun, and
// wasLost() says what happened.
namespace EditTransaction {

bool isOpen();
// Begins one unless one is open already; a begun transaction is no longer lost.
void ensureOpen();
// True when what the transaction holds is stored (also when none was open: then nothing was
// pending). On failure errorText gets SQLite's reason and the transaction may be gone.
bool commit(QString *errorText);
void rollback();

// An open edit dialog holds the guard; heldRecord names the record whose rows it may have written
// into the transaction (below 1: none yet).
void holdGuard(const void *dialog, const std::function<int()> &heldRecord);
void releaseGuard(const void *dialog);
// SQLite ended the transaction by itself since it was begun.
bool wasLost();

// Writes that belong to no open record (the organisation's requisites, the directory of chairs) and
// are stored at once, in a transaction of their own, whatever the open records' dialogs do later.
// SQLite cannot commit part of a transaction: the rows the open records hold unsaved are read, their
// transaction is rolled back, these writes are committed, and the rows are written into the
// dialogs' transaction begun again, still theirs to save or discard. Where the rows cannot be
// written back, the dialogs hear it as a lost transaction.
bool writeAndCommit(const std::function<bool()> &writes, QString *errorText);

// Tells, once control is back in the event loop, that SQLite ended the transaction by itself.
class Watch : public QObject
{
    Q_OBJECT
public:
    static Watch *instance();

signals:
    void lost();
};

}

#endif // EDITTRANSACTION_H
