#ifndef EDITTRANSACTION_H
#define EDITTRANSACTION_H

#include <QString>

// The transaction that the open edit dialogs share on the default connection.
namespace EditTransaction {

bool isOpen();
// Begins one unless one is open already.
void ensureOpen();
// True when what the transaction holds is stored (also when none was open: then nothing was
// pending). On failure errorText gets SQLite's reason and the transaction may be gone.
bool commit(QString *errorText);
void rollback();

}

#endif // EDITTRANSACTION_H
