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

// One write inside the transaction that lands whole or leaves the transaction as it was.
bool beginWrite(QString *errorText);
void endWrite(bool keep);

}

#endif // EDITTRANSACTION_H
