#ifndef DEFAULTTEMPLATES_H
#define DEFAULTTEMPLATES_H

#include <QString>
#include <QStringList>

// The default templates installed with the program, and their copies in a data folder's "reports".

// Beside the program (as in the build tree), else <program folder>/../share/zvedoc/default_reports (as
// `cmake --install` lays them out): the first that holds a template of the catalogue. When neither does, the
// folder beside the program, where they are looked for first. An empty programFolder is the running program's.
QString installedDefaultReportsFolder(const QString &programFolder = QString());

// Copies every catalogue template missing from <dataFolder>/reports from sourceFolder; a template present is
// never touched. The file names that are still missing.
QStringList copyMissingDefaultTemplates(const QString &sourceFolder, const QString &dataFolder);

// Puts the default in place of every catalogue template of <dataFolder>/reports. A template is replaced only
// once its default has been copied whole beside it; otherwise it stays as it was. What lies in a template's
// place and is no regular file, or is protected from writing, stays too, and refusedTargets gets why (naming
// it). Through a link the template it leads to is replaced and the link stays. The file names not restored.
QStringList restoreDefaultTemplates(const QString &sourceFolder, const QString &dataFolder,
                                    QStringList *refusedTargets = nullptr);

#endif // DEFAULTTEMPLATES_H
