/*
 * Puts every folder a test process uses (settings, data, home, runtime, temp and system settings)
 * below one temporary folder, either through this process's environment or in an environment built
 * for a child. The constructor records itself for instance(), moves the folders, writes the data
 * path into the user settings file and points the data folder's server addresses at the local
 * machine. Later data folders are switched with useFreshDataFolder or setDataPath, which rewrite
 * that same settings file.
 */
#include "testenvironment.h"

#include "database/database.h"
#include "modules/network/serveraddresses.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSqlDatabase>

namespace {
// This is set by the most recently constructed TestEnvironment and stays null until one is built.
TestEnvironment *current = nullptr;

// The tips that open at start-up would stand in the way of every test of the main window.
void writeDataPathIni(const QString &settingsFolder, const QString &dataPath)
{
    QDir().mkpath(settingsFolder);
    QSettings ini(settingsFolder + "/settings.ini", QSettings::IniFormat);
    ini.beginGroup("Zvedoc");
    ini.setValue("dataPath", dataPath);
    // The value is written only when absent, so a value a test wrote earlier stays.
    if (!ini.contains("showTipsOnStartup"))
        ini.setValue("showTipsOnStartup", false);
    ini.endGroup();
    ini.sync();
}
}

TestEnvironment::TestEnvironment()
{
    current = this;
    const QString base = dir.path();
    useFoldersBelow(base);
    currentDataPath = base + "/data";
    writeDataPathIni(settingsPath(), currentDataPath);
    keepServersLocal(currentDataPath);
}

void TestEnvironment::keepServersLocal(const QString &dataFolder)
{
    QDir().mkpath(dataFolder);
    QSettings ini(dataFolder + "/settings.ini", QSettings::IniFormat);
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    ini.setValue(QLatin1String(ServerAddresses::updateServerKey), closed);
    ini.setValue(QLatin1String(ServerAddresses::bannerServerKey), closed);
    ini.setValue(QLatin1String(ServerAddresses::forumPageKey), closed + QStringLiteral("/forum"));
    ini.sync();
}

void TestEnvironment::useFoldersBelow(const QString &base)
{
    for (const char *sub : {"cfg", "home", "runtime", "tmp", "share", "system"})
        QDir().mkpath(base + "/" + sub);
    // The runtime folder gets owner-only access, as the XDG base directory rules require.
    QFile::setPermissions(base + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + "/cfg"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(base + "/share"));
    qputenv("HOME", QFile::encodeName(base + "/home"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + "/runtime"));
    qputenv("TMPDIR", QFile::encodeName(base + "/tmp"));
    // System-scope ini settings are read from base/system instead of the machine's own folder.
    QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, base + "/system");
}

TestEnvironment *TestEnvironment::instance()
{
    return current;
}

QString TestEnvironment::root() const
{
    return dir.path();
}

QString TestEnvironment::settingsPath() const
{
    return dir.path() + "/cfg/VuDadavaza";
}

QString TestEnvironment::dataPath() const
{
    return currentDataPath;
}

QString TestEnvironment::systemPath() const
{
    return dir.path() + "/system/VuDadavaza";
}

QString TestEnvironment::useFreshDataFolder()
{
    Database::release();
    // Each call takes the next number, data1 and then data2, so an earlier folder is never reused.
    setDataPath(dir.path() + QString("/data%1").arg(++freshCount));
    return currentDataPath;
}

void TestEnvironment::setDataPath(const QString &path)
{
    Database::releaseSettings();
    currentDataPath = path;
    writeDataPathIni(settingsPath(), path);
    Database::initPaths();
}

QProcessEnvironment TestEnvironment::childEnvironment(const QString &root, const QString &dataPath)
{
    // This builds the same folder layout as useFoldersBelow, but sets it in a copy of this
    // process's environment; the system-scope settings path cannot be passed to a child this way.
    for (const char *sub : {"cfg", "home", "runtime", "tmp", "share", "system"})
        QDir().mkpath(root + "/" + sub);
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeDataPathIni(root + "/cfg/VuDadavaza", dataPath);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root + "/cfg");
    env.insert("XDG_DATA_HOME", root + "/share");
    env.insert("HOME", root + "/home");
    env.insert("XDG_RUNTIME_DIR", root + "/runtime");
    env.insert("TMPDIR", root + "/tmp");
    // The child runs without a visible display unless the caller replaces QT_QPA_PLATFORM, and
    // sanitizer leak reports are turned off.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("ASAN_OPTIONS", "detect_leaks=0");
    return env;
}
