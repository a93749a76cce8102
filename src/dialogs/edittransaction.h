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

void holdGuard();
void releaseGuard();
// SQLite ended the transaction by itself since it was begun.
bool wasLost();

// Writes that must be stored at once although an edit dialog may be open (the organisation's
// requisites, asked for while printing from an editor). With no edit dialog open they run in a
// transaction of their own. Otherwise they go into the dialogs' transaction, which is committed and
// begun again; that is refused while it holds anything else, which the commit would store unasked.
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
