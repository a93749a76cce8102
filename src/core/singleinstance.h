#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include "core/computerlock.h"
#include "core/worklock.h"

#include <QString>

// Refuses a second copy of the program while a first one runs: a lock for the whole computer,
// named after the application, and a lock file in the data folder, which also holds where the
// temporary folders of two copies differ. Neither is left standing by a copy that was killed.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &dataFolder);
    bool tryLock();
    // The data folder's lock is ours: no other copy works on the folder and no move writes into it.
    bool holdsDataFolder() const;
    static void showAlreadyRunning();

private:
    bool takeDataLock();

    ComputerLock computerLock;
    WorkLock dataLock;
};

#endif // SINGLEINSTANCE_H
