#include "singleinstance.h"

#include "core/producttypeinfo.h"

#include <QMessageBox>

SingleInstance::SingleInstance(const QString &dataFolder)
    : memory(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
    , dataLock(dataFolder + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".lock"))
{
    dataLock.setStaleLockTime(0);
}

bool SingleInstance::tryLock()
{
    // A lock left by a killed process names a dead pid and is taken over.
    return takeSegment() && dataLock.tryLock(0);
}

// A System V segment outlives a killed process. Attaching and detaching again
// removes such an orphan, while a live instance keeps its segment attached.
// The segment's key comes from the key file's inode, so an orphan of another
// key file can stand in the way of a new one: the second round removes it.
bool SingleInstance::takeSegment()
{
    for (int round = 0; round < 2; ++round) {
        if (memory.attach())
            memory.detach();
        if (memory.create(512, QSharedMemory::ReadWrite))
            return true;
        if (memory.error() != QSharedMemory::AlreadyExists)
            return false;
    }
    return false;
}

void SingleInstance::showAlreadyRunning()
{
    QMessageBox box;
    box.setText(QStringLiteral("Приложение уже запущено на этом компьютере!\n"
                               "Одновременный запуск нескольких копий приложения запрещён."));
    box.exec();
}
