/*
 * Sends a report page's sheets to PDF files: printSheetsIntoNewFolder creates a folder and
 * installs a callback mapping each sheet number to sheet-<n>.pdf, and printFirstSheet uses it and
 * returns the first sheet's file.
 */
#include "reportsheets.h"

#include "ZvReport/reportpage.h"

#include <QTemporaryDir>

QString PrintOutput::printSheetsIntoNewFolder(ReportPage &page, const QString &parent)
{
    QTemporaryDir folder(parent + QStringLiteral("/print-XXXXXX"));
    // Kept on disk after the QTemporaryDir goes out of scope, because the callback and the caller
    // still use the path.
    folder.setAutoRemove(false);
    const QString path = folder.path();
    page.setSheetOutputFile([path](int sheet) { return sheetFile(path, sheet); });
    return path;
}

QString PrintOutput::sheetFile(const QString &folder, int sheet)
{
    return folder + QStringLiteral("/sheet-%1.pdf").arg(sheet);
}

QString PrintOutput::printFirstSheet(ReportPage &page, const QString &parent, bool dataMode)
{
    const QString folder = printSheetsIntoNewFolder(page, parent);
    page.print(dataMode, -1, false, 0);
    // Sheets are numbered from 0, so this is the first sheet's file.
    return sheetFile(folder, 0);
}
