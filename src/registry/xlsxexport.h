#ifndef XLSXEXPORT_H
#define XLSXEXPORT_H

#include "registry/exportprofile.h"
#include "registry/xlsxdocument.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// Writing chosen documents into an XLSX workbook laid out by one export profile:
// one sheet "Шаблон", the titles in row 1, one row per document from row 2.
namespace XlsxExport {

enum class Result { Written, Cancelled, Failed };

// Rows: the records are being written, rowsWritten so far. Saving: the workbook is being
// packed, checked and copied into place in the background.
enum class Stage { Rows, Saving };

// Called as each stage begins and then every few hundredths of a second, so whoever shows
// it can keep the window answering; answering false stops the export.
using Progress = std::function<bool(Stage stage, int rowsWritten)>;

// "<folder>/Zvedoc-<profile>-export-<yyyy-MM-dd>.xlsx"
QString defaultFileName(const QString &documentsFolder, const QString &profileName, const QDate &day);

// What a column gives for the current record: its formula, its field's text or its value.
QString cellText(const ExportColumn &column, const ExportRow &row);

// The profile's query restricted to the documents whose ids each of its runs is given: JSON lists
// (idLists) of a few thousand ids, so the records come in the database's order. A list in the
// statement's text would take SQLite a tenth of a second to parse at 200,000 ids, and a single
// run gathers all of them before its first record: the window would wait for both.
QString statement(const ExportProfile &profile);
ExportQuery::Parameters idLists(const QList<int> &ids);

// Empty formats get the defaults: bordered, wrapped and centred titles; bordered text cells.
// Writes nothing at fileName unless the whole workbook was built and checked; a file already
// there stays whole until it is replaced, and what is no regular file or is protected from writing
// is refused before any record is read. errorText says, in Russian, why it failed.
Result write(const ExportProfile &profile, const QList<int> &ids, const QString &fileName,
             QXlsx::Format headerFormat, QXlsx::Format dataFormat, QString *errorText,
             const Progress &progress = Progress());

// The data rows from firstRow on, one per record of the query. This thread reads the records
// while another writes them, so the library's work on each cell keeps the window waiting no
// more. A cell that cannot be written names its record and column in errorText.
Result writeRows(const ExportProfile &profile, QXlsx::Document &workbook, ExportQuery &query, int firstRow,
                 const QXlsx::Format &dataFormat, QString *errorText, const Progress &progress = Progress());

}

#endif // XLSXEXPORT_H
