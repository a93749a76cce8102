#ifndef VERSIONFILE_H
#define VERSIONFILE_H

#include <QByteArray>
#include <QString>

// The update server's version file, read from bytes alone: whatever the server sends.
struct VersionNumber
{
    int major = 0;
    int minor = 0;
    int patch = 0;
};

// "X.Y.Z": exactly three decimal numbers from 0 to 255. Anything else (a missing or extra
// part, a letter, 256) is no version at all, never a version 0.
bool parseVersionText(const QString &text, VersionNumber *version);
// Negative, zero or positive as a is older than, the same as or newer than b.
int compareVersions(const VersionNumber &a, const VersionNumber &b);

struct VersionFile
{
    enum Result { Read, Unreadable, Foreign };
    Result result = Unreadable;
    qint64 errorLine = 0;
    qint64 errorColumn = 0;
    QString errorMessage;
    QString lastVersion;
    QString downloadLink;
    QString downloadLink64;
};

// Root "zv-versions"; the children named appName hold lastVersion, downloadLink and
// downloadLink64, later ones overriding earlier ones.
VersionFile readVersionFile(const QByteArray &data, const QString &appName);

// The 64-bit link on a 64-bit system when the file gives a web address for it, else the
// common one; empty when neither is a web address.
QString chooseDownloadLink(const VersionFile &file, const QString &cpuArchitecture);

#endif // VERSIONFILE_H
