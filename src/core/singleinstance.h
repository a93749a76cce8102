#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QLockFile>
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
    static void showAlreadyRunning();

private:
    bool takeSegment();
    bool takeSegmentWithin(int milliseconds);
    bool takeDataLock();
    bool heldByLiveProcess() const;

    QSharedMemory memory;
    QString lockPath;
    QLockFile dataLock;
};

#endif // SINGLEINSTANCE_H
