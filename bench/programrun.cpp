/*
 * Prepares a fresh settings tree for starting the real program over a benchmark data folder, and
 * reads or removes its debug log. prepare wipes root, takes the child's environment from
 * TestEnvironment, then writes settings that mark this version as started before and turn tips
 * off.
 */
#include "programrun.h"

#include "core/producttypeinfo.h"
#include "testenvironment.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

QString logPath(const QString &root)
{
    return root + QStringLiteral("/cfg/VuDadavaza/debug.txt");
}

}

bool ProgramRun::provideDictionary(const QString &dataFolder)
{
    QDir().mkpath(dataFolder + QStringLiteral("/dict"));
    for (const QString &file : {QStringLiteral("ru_RU.aff"), QStringLiteral("ru_RU.dic")}) {
        const QString target = dataFolder + QStringLiteral("/dict/") + file;
        // Files already present are kept; a missing system file makes the whole call false.
        if (!QFile::exists(target) && !QFile::copy(QStringLiteral("/usr/share/hunspell/") + file, target))
            return false;
    }
    return true;
}

QProcessEnvironment ProgramRun::prepare(const QString &root, const QString &dataFolder)
{
    // Everything below root is deleted first, so each run starts without old settings or logs.
    QDir(root).removeRecursively();
    const QProcessEnvironment environment = TestEnvironment::childEnvironment(root, dataFolder);
    QSettings ini(root + QStringLiteral("/cfg/VuDadavaza/settings.ini"), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Zvedoc/last_started_version"), ProductTypeInfo::versionString());
    ini.setValue(QStringLiteral("Zvedoc/showTipsOnStartup"), false);
    ini.sync();
    TestEnvironment::keepServersLocal(dataFolder);
    return environment;
}

QByteArray ProgramRun::readLog(const QString &root)
{
    QFile file(logPath(root));
    // A missing or unreadable log gives an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramRun::removeLog(const QString &root)
{
    QFile::remove(logPath(root));
}
