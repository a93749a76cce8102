#ifndef SINGLEINSTANCE_H
#define SINGLEINSTANCE_H

#include <QSharedMemory>

// Refuses a second copy of the program: a shared memory segment named after
// the application, held for the life of the process.
class SingleInstance
{
public:
    SingleInstance();
    bool tryLock();

private:
    QSharedMemory memory;
};

#endif // SINGLEINSTANCE_H
