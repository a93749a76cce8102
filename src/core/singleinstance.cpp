#include "singleinstance.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSysInfo>

#include <cerrno>
#include <signal.h>

SingleInstance::SingleInstance(const QString &dataFolder)
    : computerLock(QStringLiteral("80DC931E-8738-886b-8227-") + ProductTypeInfo::appName())
    , lockPath(dataFolder + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".lock"))
    , dataLock(lockPath)
{
    dataLock.setStaleLockTime(0);
}

bool SingleInstance::tryLock()
{
    // Said on standard error only: a refused copy leaves the running copy's log alone.
    if (!takeDataLock()) {
        qWarning("Refused: a running copy holds %s", qPrintable(lockPath));
        return false;
    }
    if (computerLock.tryLock())
        return true;
    if (dataLock.isLocked())
        dataLock.unlock();
    return false;
}

// Only a lock file that a live process of this computer holds stands in the way. One left by a
// killed process, an empty one (a power cut) or one holding garbage is taken over; one that cannot
// be made or taken over is passed by, and the database step tells what is wrong with the folder.
bool SingleInstance::takeDataLock()
{
    if (dataLock.tryLock(0))
        return true;
    if (dataLock.error() != QLockFile::LockFailedError) {
        zvDebug() << "Lock file " << lockPath << " cannot be made: " << int(dataLock.error());
        return true;
    }
    if (heldByLiveProcess())
        return false;
    dataLock.removeStaleLockFile();
    if (dataLock.tryLock(0))
        return true;
    zvDebug() << "Lock file " << lockPath << " cannot be taken over";
    return !heldByLiveProcess();
}

bool SingleInstance::heldByLiveProcess() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    if (!dataLock.getLockInfo(&pid, &host, &application) || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    if (!host.isEmpty() && host != QSysInfo::machineHostName())
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

void SingleInstance::showAlreadyRunning()
{
    QMessageBox box;
    box.setText(QStringLiteral("Приложение уже запущено на этом компьютере!\n"
                               "Одновременный запуск нескольких копий приложения запрещён."));
    box.exec();
}
