/*
 * Locates the folder of default report templates shipped with the program and copies them into a
 * data folder's reports subfolder, either filling only the gaps or overwriting every catalogue
 * template. Both passes walk ReportList::entries() and derive each file name from the entry's
 * templateId, so the catalogue must be initialised first. Overwriting stages the default in a
 * temporary file and swaps it in, removing the staged copy when the swap fails.
 */
#include "print/defaulttemplates.h"

#include "core/logging.h"
#include "core/savetarget.h"
#include "database/database.h"
#include "database/database_files.h"
#include "print/reportlist.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString templateFileName(const ReportInfo &info)
{
    // Templates are named after the catalogue's templateId, so id120 gives id120.zvrpt.
    return info.templateId + QStringLiteral(".zvrpt");
}

bool holdsACatalogueTemplate(const QString &folder)
{
    // One template of any catalogue entry is enough to accept the folder; the others may be
    // absent.
    for (const ReportInfo &info : ReportList::entries())
        if (fileExists(folder + QLatin1Char('/') + templateFileName(info)))
            return true;
    return false;
}

QString reportsFolderOf(const QString &dataFolder)
{
    const QString reports = dataFolder + QStringLiteral("/reports");
    // Created on demand so that copies into it can succeed on a fresh data folder; a failure to
    // create it is not reported here but shows up as failed copies.
    QDir().mkpath(reports);
    return reports;
}

// Through a link the template it leads to is replaced, and the link stays.
bool replaceByDefault(const QString &source, const QString &target)
{
    // The copy is staged next to the file the link resolves to, not next to the link, so the swap
    // replaces the real file.
    const QString file = fileLinkLeadsTo(target);
    const QString staged = temporarySibling(file);
    if (!copyWhole(source, staged))
        return false;
    if (replaceFile(staged, file))
        return true;
    // Dropping the staged copy keeps a failed swap from leaving a temporary file in reports.
    QFile::remove(staged);
    return false;
}

}

QString installedDefaultReportsFolder(const QString &programFolder)
{
    const QString program = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const QString beside = QDir::cleanPath(program + QStringLiteral("/default_reports"));
    const QString installed = QDir::cleanPath(program + QStringLiteral("/../share/zvedoc/default_reports"));
    // The folder beside the program is tried first, then the share layout; after cleanPath,
    // /opt/zvedoc/bin gives /opt/zvedoc/share/zvedoc/default_reports.
    for (const QString &folder : {beside, installed})
        if (holdsACatalogueTemplate(folder))
            return folder;
    // With neither folder holding a template the beside path is still returned, and callers then
    // see a copy failure for each file.
    return beside;
}

QStringList copyMissingDefaultTemplates(const QString &sourceFolder, const QString &dataFolder)
{
    const QString reports = reportsFolderOf(dataFolder);
    QStringList missing;
    for (const ReportInfo &info : ReportList::entries()) {
        const QString name = templateFileName(info);
        const QString target = reports + QLatin1Char('/') + name;
        // Any existing entry is kept, even an edited template; QFileInfo::exists also counts a
        // folder in that place.
        if (QFileInfo::exists(target))
            continue;
        if (copyWhole(sourceFolder + QLatin1Char('/') + name, target)) {
            zvDebug() << "Default template copied: " << target;
        } else {
            zvWarning() << "Default template " << name << " could not be copied from " << sourceFolder;
            missing << name;
        }
    }
    return missing;
}

QStringList restoreDefaultTemplates(const QString &sourceFolder, const QString &dataFolder, QStringList *refusedTargets)
{
    const QString reports = reportsFolderOf(dataFolder);
    QStringList notRestored;
    for (const ReportInfo &info : ReportList::entries()) {
        const QString name = templateFileName(info);
        const QString target = reports + QLatin1Char('/') + name;
        // An empty problem text means the target may be written; otherwise the text is logged and
        // also handed back through refusedTargets when the caller passed one.
        const QString targetProblem = writableTargetProblem(target);
        if (!targetProblem.isEmpty()) {
            zvWarning() << "Template " << target << " not restored: " << targetProblem;
            notRestored << name;
            if (refusedTargets)
                *refusedTargets << targetProblem;
        } else if (!replaceByDefault(sourceFolder + QLatin1Char('/') + name, target)) {
            zvWarning() << "Template " << target << " not restored from " << sourceFolder;
            notRestored << name;
        }
    }
    return notRestored;
}
