#ifndef TARGETKINDS_H
#define TARGETKINDS_H

#include <QString>
#include <QStringList>
#include <QtTest>

// What a user may name where a file is to be saved, made in a test's own folder: a named pipe, a
// device behind a link, a socket, a folder, a file protected from writing.
namespace TargetKinds {

// Makes a target of that kind at path:
//   "fifo"        a named pipe;
//   "device link" a link to a character device with /dev/null's numbers (1, 3) made beside it as
//                 "<path>.node" (mknod: root only);
//   "socket"      a local socket;
//   "folder"      an empty folder;
//   "read-only"   a file of 0444 holding some bytes;
//   "file link"   a link to a file of 0640 beside it, "<path>.linked", holding some bytes.
// False when it cannot: skipReason then says why, for a QSKIP, when the test's account is the reason.
bool make(const QString &kind, const QString &path, QString *skipReason);

// What lies at path (the link and what it leads to, each by type, mode, inode, device numbers and
// bytes), as text: two equal texts mean it was left as it was.
QString state(const QString &path);

// The permission bits of what path leads to (0644); -1 when there is nothing.
int mode(const QString &path);

// Every name in folder, hidden ones too.
QStringList entries(const QString &folder);

}

// In a test function: makes a target of that kind at path, or skips the test when the test's account
// cannot make one (and fails it when anything else is the reason).
#define ZV_MAKE_TARGET_OR_SKIP(kind, path)                                                            \
    do {                                                                                                   \
        QString targetSkipReason;                                                                     \
        if (!TargetKinds::make(kind, path, &targetSkipReason)) {                                     \
            QVERIFY2(!targetSkipReason.isEmpty(), qPrintable(path));                                  \
            QSKIP(qPrintable(targetSkipReason));                                                      \
        }                                                                                                  \
    } while (false)

#endif // TARGETKINDS_H
