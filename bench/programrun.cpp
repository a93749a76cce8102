#include "programrun.h"

#include "core/producttypeinfo.h"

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
        if (!QFile::exists(target) && !QFile::copy(QStringLiteral("/usr/share/hunspell/") + file, target))
            return false;
    }
    return true;
}

QProcessEnvironment ProgramRun::prepare(const QString &root, const QString &dataFolder)
{
    QDir(root).removeRecursively();
    QDir().mkpath(root + QStringLiteral("/cfg/VuDadavaza"));
    QDir().mkpath(root + QStringLiteral("/runtime"));
    QDir().mkpath(root + QStringLiteral("/tmp"));
    QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QSettings ini(root + QStringLiteral("/cfg/VuDadavaza/settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Zvedoc/dataPath"), dataFolder);
        ini.setValue(QStringLiteral("Zvedoc/last_started_version"), ProductTypeInfo::versionString());
        ini.setValue(QStringLiteral("Zvedoc/showTipsOnStartup"), false);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/cfg"));
    environment.insert(QStringLiteral("HOME"), root);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/runtime"));
    environment.insert(QStringLiteral("TMPDIR"), root + QStringLiteral("/tmp"));
    return environment;
}

QByteArray ProgramRun::readLog(const QString &root)
{
    QFile file(logPath(root));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void ProgramRun::removeLog(const QString &root)
{
    QFile::remove(logPath(root));
}
