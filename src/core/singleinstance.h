#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include "core/computerlock.h"

#include <QLockFile>
#include <QString>

// Refuses a second copy of the program while a first one runs: a lock for the whole computer,
// named after the application, and a lock file in the data folder, which also holds where the
// temporary folders of two copies differ. Neither is left standing by a copy that was killed.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &dataFolder);
    bool tryLock();
    static void showAlreadyRunning();

private:
    bool takeDataLock();
    bool heldByLiveProcess() const;

    ComputerLock computerLock;
    QString lockPath;
    QLockFile dataLock;
};

#endif // SINGLEINSTANCE_H
