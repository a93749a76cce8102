// Where the settings and data folders lie, and the two settings files in them.
#include "database/database.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QStandardPaths>

#include "core/producttypeinfo.h"

namespace {
// The organisation for the probe QSettings, and the folder name under the generic data location.
const char *organisation = "VuDadavaza";

// These four are filled by initPaths and kept for the process; an empty folder or a null pointer
// makes its getter call initPaths.
QString settingsFolder;
QString dataFolder;
// A QPointer reads null once the deleteLater from replaceSettings has taken effect, so the getter
// then builds a new object.
QPointer<QSettings> userSettingsObject;
QPointer<QSettings> dataSettingsObject;

QString folderOfIni(QSettings::Scope scope)
{
    // Made only to learn where Qt would put this scope's INI file; only that file's folder is
    // kept.
    QSettings probe(QSettings::IniFormat, scope, organisation, QStringLiteral("Zvedoc"));
    return QFileInfo(probe.fileName()).absolutePath();
}

bool folderIsWritable(const QString &folder)
{
    // mkpath also succeeds for a folder that already exists; a folder that cannot be made counts
    // as not writable.
    if (!QDir().mkpath(folder))
        return false;
    return QFileInfo(folder).isWritable();
}

void replaceSettings(QPointer<QSettings> &slot, QSettings *fresh)
{
    // sync writes pending changes before the old object goes; deleteLater defers the deletion to
    // the event loop, so the object outlives this call.
    if (slot) {
        slot->sync();
        slot->deleteLater();
    }
    // fresh may be null, as it is from releaseSettings.
    slot = fresh;
}
}

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    // False for folders and anything else that is not a file.
    return info.exists() && info.isFile();
}

// The machine-wide folder is the shared home of the data; where a normal user
// cannot write there (/etc/xdg on Linux) the per-user data folder takes its place.
QString defaultDataPath()
{
    const QString systemFolder = folderOfIni(QSettings::SystemScope);
    if (folderIsWritable(systemFolder))
        return systemFolder;
    const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(generic).absoluteFilePath(QString::fromLatin1(organisation));
}

void Database::initPaths()
{
    settingsFolder = folderOfIni(QSettings::UserScope);
    QDir().mkpath(settingsFolder);
    replaceSettings(userSettingsObject,
                    new QSettings(settingsFolder + QStringLiteral("//settings.ini"), QSettings::IniFormat));

    userSettingsObject->beginGroup(QStringLiteral("Zvedoc"));
    // A dataPath key in the user's settings overrides the default data folder; a missing or empty
    // key falls back to it.
    dataFolder = userSettingsObject->value(QStringLiteral("dataPath"), QString()).toString();
    userSettingsObject->endGroup();
    if (dataFolder.isEmpty())
        dataFolder = defaultDataPath();
    QDir().mkpath(dataFolder);
    // Made absolute against the working directory of this call, so a relative dataPath does not
    // shift if that directory changes later.
    dataFolder = QDir(dataFolder).absolutePath();

    replaceSettings(dataSettingsObject,
                    new QSettings(dataFolder + QStringLiteral("/settings.ini"), QSettings::IniFormat));
}

QString Database::dataPath()
{
    // Each getter checks only its own value; a single initPaths call sets both folders and both
    // settings objects.
    if (dataFolder.isEmpty())
        initPaths();
    return dataFolder;
}

QString Database::settingsPath()
{
    if (settingsFolder.isEmpty())
        initPaths();
    return settingsFolder;
}

QSettings *Database::userSettings()
{
    if (!userSettingsObject)
        initPaths();
    return userSettingsObject;
}

QSettings *Database::dataSettings()
{
    if (!dataSettingsObject)
        initPaths();
    return dataSettingsObject;
}

QString Database::databaseFilePath()
{
    // The data folder, a slash, the application name from ProductTypeInfo and ".db".
    return dataPath() + QStringLiteral("/") + ProductTypeInfo::appName() + QStringLiteral(".db");
}

void Database::releaseSettings()
{
    // Both pointers end up null, so the next userSettings or dataSettings call builds fresh
    // objects.
    replaceSettings(userSettingsObject, nullptr);
    replaceSettings(dataSettingsObject, nullptr);
}
