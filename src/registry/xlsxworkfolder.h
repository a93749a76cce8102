#ifndef XLSXWORKFOLDER_H
#define XLSXWORKFOLDER_H

#include "core/worklock.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

// The folder an export builds its workbook in: "Zvedoc-XXXXXX" in the temporary folder, locked
// while the export lives and removed with it. An export that was killed leaves its folder
// behind; making a new one removes those leftovers: folders of this user whose lock no running
// program holds any more, and the lockless ones that older versions left (nothing but a
// workbook, untouched for a day).
class XlsxWorkFolder
{
public:
    XlsxWorkFolder();
    XlsxWorkFolder(const XlsxWorkFolder &) = delete;
    XlsxWorkFolder &operator=(const XlsxWorkFolder &) = delete;

    bool isValid() const;
    // Why the folder could not be made.
    QString errorString() const;
    QString path() const;
    QString filePath(const QString &name) const;

    // "Zvedoc-XXXXXX": the name of every such folder, as a pattern.
    static QString namePattern();

private:
    void removeLeftovers() const;

    QTemporaryDir dir;
    std::unique_ptr<WorkLock> lock;
    QString error;
};

#endif // XLSXWORKFOLDER_H
