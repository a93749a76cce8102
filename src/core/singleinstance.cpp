#include "singleinstance.h"

#include "core/producttypeinfo.h"

#include <QMessageBox>

SingleInstance::SingleInstance(const QString &dataFolder)
    : computerLock(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
    , dataLock(dataFolder + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".lock"))
{
}

bool SingleInstance::tryLock()
{
    // Said on standard error only: a refused copy leaves the running copy's log alone.
    if (!takeDataLock()) {
        qWarning("Refused: a running copy holds %s", qPrintable(dataLock.path()));
        return false;
    }
    if (computerLock.tryLock())
        return true;
    dataLock.release();
    return false;
}

bool SingleInstance::holdsDataFolder() const
{
    return dataLock.isTaken();
}

// A lock file that cannot be made is passed by: the database step tells what is wrong with the folder.
bool SingleInstance::takeDataLock()
{
    return dataLock.take() != WorkLock::Result::HeldByLiveProcess;
}

void SingleInstance::showAlreadyRunning()
{
    QMessageBox box;
    box.setText(QStringLiteral("Приложение уже запущено на этом компьютере!\n"
                               "Одновременный запуск нескольких копий приложения запрещён."));
    box.exec();
}
