#ifndef OWNTRANSACTION_H
#define OWNTRANSACTION_H

#include <QString>

#include <functional>

// Runs writes in a transaction of their own on the default connection and commits them: all or
// nothing. Refused while another transaction is open, whose commit or rollback would decide about
// these writes too. A COMMIT that fails is rolled back, so no transaction is left behind.
bool writeInOwnTransaction(const std::function<bool()> &writes, QString *errorText);

#endif // OWNTRANSACTION_H
