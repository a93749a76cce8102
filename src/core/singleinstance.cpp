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
    // A System V segment outlives a killed process. Attaching and detaching
    // again removes such an orphan; a live instance keeps its segment attached.
    if (memory.attach())
        memory.detach();
    if (!memory.create(512, QSharedMemory::ReadWrite))
        return false;
    // A lock left by a killed process names a dead pid and is taken over.
    return dataLock.tryLock(0);
}

void SingleInstance::showAlreadyRunning()
{
    QMessageBox box;
    box.setText(QStringLiteral("Приложение уже запущено на этом компьютере!\n"
                               "Одновременный запуск нескольких копий приложения запрещён."));
    box.exec();
}
