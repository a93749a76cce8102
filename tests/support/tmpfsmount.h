#ifndef TMPFSMOUNT_H
#define TMPFSMOUNT_H

#include <QString>

// A small tmpfs mounted for one test: a real disk that fills up, with the errors a full disk
// gives. Mounting takes root; where it cannot be done, whyNot() says why (for QSKIP).
class TmpfsMount
{
public:
    TmpfsMount(const QString &path, int kilobytes);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount &) = delete;
    TmpfsMount &operator=(const TmpfsMount &) = delete;

    bool isMounted() const;
    QString whyNot() const;
    QString path() const;

    // Fills the disk with a file of its own until only about `bytesLeft` stay free.
    bool fill(qint64 bytesLeft);
    qint64 bytesFree() const;

private:
    QString mountPoint;
    QString error;
    bool mounted = false;
};

#endif // TMPFSMOUNT_H
