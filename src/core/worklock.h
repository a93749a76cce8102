#ifndef WORKLOCK_H
#define WORKLOCK_H

#include <QLockFile>
#include <QString>

// A lock file guarding work that may outlive any time limit: a data folder (held by the copy of
// the program working on it, and by a move writing into it) or an export's work folder. Only a
// live process of this computer holds it; one left by a killed process, an empty one (a power cut)
// or one holding garbage is taken over. What the work left behind is abandoned once its lock is
// taken.
class WorkLock
{
public:
    enum class Result { Taken, HeldByLiveProcess, CannotBeMade };

    explicit WorkLock(const QString &path);
    WorkLock(const WorkLock &) = delete;
    WorkLock &operator=(const WorkLock &) = delete;

    Result take();
    bool isTaken() const;
    void release();
    QString path() const;

    // No live process holds the lock at path (taken and let go again): the work it guards has ended.
    static bool isAbandoned(const QString &path);

private:
    bool heldByLiveProcess() const;

    QString lockPath;
    QLockFile lock;
};

#endif // WORKLOCK_H
