#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include "core/worklock.h"

#include <QSharedMemory>
#include <QString>

// Refuses a second copy of the program: a shared memory segment named after
// the application, held for the life of the process, and a lock file in the
// data folder, which also holds where the temp folders of two copies differ.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &dataFolder);
    bool tryLock();
    // The data folder's lock is ours: no other copy works on the folder and no move writes into it.
    bool holdsDataFolder() const;
    static void showAlreadyRunning();

private:
    bool takeSegment();
    bool takeSegmentWithin(int milliseconds);
    bool takeDataLock();

    QSharedMemory memory;
    WorkLock dataLock;
};

#endif // SINGLEINSTANCE_H
