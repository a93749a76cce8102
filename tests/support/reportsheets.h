#ifndef REPORTSHEETS_H
#define REPORTSHEETS_H

#include <QString>

class ReportPage;

// Report pages printed into PDF files, one file a sheet, to read back with the other PrintOutput functions.
namespace PrintOutput {

// Lets every sheet of the page's prints go into its own PDF file, sheet-<n>.pdf, in a new empty folder
// below parent; returns the folder.
QString printSheetsIntoNewFolder(ReportPage &page, const QString &parent);
QString sheetFile(const QString &folder, int sheet);
// Prints only the first sheet, without a box on the way, into a new folder below parent; the path of its PDF.
QString printFirstSheet(ReportPage &page, const QString &parent, bool dataMode = true);

}

#endif // REPORTSHEETS_H
