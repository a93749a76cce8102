#ifndef XLSXEXPORT_H
#define XLSXEXPORT_H

#include "registry/exportprofile.h"
#include "registry/xlsxdocument.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

class ExportQuery;

// Writing chosen documents into an XLSX workbook laid out by one export profile:
// one sheet "Шаблон", the titles in row 1, one row per document from row 2.
namespace XlsxExport {

enum class Result { Written, Cancelled, Failed };

// Told the number of data rows written so far; answering false stops the export.
using Progress = std::function<bool(int rowsWritten)>;

// "<folder>/Zvedoc-<profile>-export-<yyyy-MM-dd>.xlsx"
QString defaultFileName(const QString &documentsFolder, const QString &profileName, const QDate &day);

// What a column gives for the current record: its formula, its field's text or its value.
QString cellText(const ExportColumn &column, const ExportRow &row);

// The profile's query restricted to the documents with these ids.
QString statement(const ExportProfile &profile, const QList<int> &ids);

// Empty formats get the defaults: bordered, wrapped and centred titles; bordered text cells.
// Writes nothing at fileName unless the whole workbook was built; errorText says why it failed.
Result write(const ExportProfile &profile, const QList<int> &ids, const QString &fileName,
             QXlsx::Format headerFormat, QXlsx::Format dataFormat, QString *errorText,
             const Progress &progress = Progress());

// The data rows from firstRow on, one per record of the query.
Result writeRows(const ExportProfile &profile, QXlsx::Document &workbook, ExportQuery &query, int firstRow,
                 const QXlsx::Format &dataFormat, const Progress &progress = Progress());

}

#endif // XLSXEXPORT_H
