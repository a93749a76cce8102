/*
 * Gives a data folder the system's Russian hunspell pair when it has neither file, and leaves
 * either both copies or none behind.
 */
#include "core/systemdictionary.h"

#include "core/logging.h"
#include "database/database_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Copied in this order, so when the .dic fails, the .aff already copied is removed.
const char *const dictionaryFiles[] = {"ru_RU.aff", "ru_RU.dic"};
}

QString systemDictionaryFolder()
{
    return QStringLiteral("/usr/share/hunspell");
}

bool copySystemDictionaryWhenMissing(const QString &systemFolder, const QString &dataFolder)
{
    const QString dict = dataFolder + QStringLiteral("/dict");
    // Any one file already present stops the copy, so a dictionary in the data folder is never
    // overwritten.
    for (const char *file : dictionaryFiles)
        if (QFileInfo::exists(dict + QLatin1Char('/') + QLatin1String(file)))
            return false;
    // Both sources must be regular files before anything is written.
    for (const char *file : dictionaryFiles)
        if (!QFileInfo(systemFolder + QLatin1Char('/') + QLatin1String(file)).isFile())
            return false;
    QDir().mkpath(dict);
    QStringList copied;
    for (const char *file : dictionaryFiles) {
        const QString target = dict + QLatin1Char('/') + QLatin1String(file);
        if (!copyWhole(systemFolder + QLatin1Char('/') + QLatin1String(file), target)) {
            zvWarning() << "System dictionary file " << file << " could not be copied into " << dict;
            for (const QString &done : copied)
                QFile::remove(done);
            return false;
        }
        copied << target;
    }
    zvDebug() << "System dictionary copied into " << dict;
    return true;
}
