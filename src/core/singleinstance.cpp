#include "singleinstance.h"

#include "core/producttypeinfo.h"

SingleInstance::SingleInstance()
    : memory(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
{
}

bool SingleInstance::tryLock()
{
    // A System V segment outlives a killed process. Attaching and detaching
    // again removes such an orphan; a live instance keeps its segment attached.
    if (memory.attach())
        memory.detach();
    return memory.create(512, QSharedMemory::ReadWrite);
}
