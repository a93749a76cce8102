#ifndef XLSXDOCUMENT_H
#define XLSXDOCUMENT_H

#include "registry/celltext.h"
#include "registry/xlsxformat.h"
#include "registry/xlsxworkfolder.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <atomic>
#include <string_view>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace QXlsx {

// A one-sheet XLSX workbook written through libxlsxwriter in its constant-memory mode,
// so 50,000 records take little memory. That mode asks a few things of the caller:
// - rows are finished top to bottom: once a later row is written or sized, an earlier
//   row can no longer change;
// - the sheet gets its name when the first cell or size is set, so rename it before that.
// Rows and columns count from 1. Cell texts are stored as valid XML text (see CellText).
// Every call returns false on failure and keeps the first failure's text, in Russian, for
// errorString().
class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Stored as text whatever it looks like; an empty text gives a blank cell with the format.
    bool writeString(int row, int column, const QString &text, const Format &format = Format());
    // The same for text in UTF-8, as the database hands it over; it may hold NULs.
    bool writeUtf8String(int row, int column, std::string_view text, const Format &format = Format());
    // A leading "=" is optional. The result is shown by programs that do not calculate on opening.
    bool writeFormula(int row, int column, const QString &formula, const Format &format = Format(),
                      double result = 0);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setRowHeight(int firstRow, int lastRow, double height);

    QStringList sheetNames() const;
    bool renameSheet(const QString &oldName, const QString &newName);

    // Finishes the workbook in its temporary folder and reads it back to be sure it is whole.
    // Nothing can be written afterwards. This is the slow part of a large sheet and touches
    // nothing but the workbook, so it may run on another thread.
    bool build();
    // Builds the workbook unless done, then puts a copy at fileName; a file already there is
    // replaced only by a complete copy and keeps its permissions. A set cancel flag stops it
    // before anything is replaced (false, with an empty errorString()).
    bool saveAs(const QString &fileName, const std::atomic_bool *cancelled = nullptr);
    QString errorString() const;

private:
    lxw_worksheet *sheet();
    lxw_format *workbookFormat(const Format &format);
    bool writeCellText(int row, int column, const char *text, const Format &format);
    bool enterRow(int row);
    bool isCell(int row, int column);
    bool check(int libraryError);
    bool fail(const QString &text);
    bool rowsReachedTheDisk();
    qint64 rowBytes() const;

    XlsxWorkFolder workFolder;
    QByteArray workPath;
    QString bookPath;
    lxw_workbook *book = nullptr;
    lxw_worksheet *worksheet = nullptr;
    bool finished = false;
    QString sheetName;
    int currentRow = 0;
    QList<QPair<Format, lxw_format *>> formats;
    QString error;
    CellText cellText;
    QString lastFormula;
    QByteArray lastFormulaUtf8;
};

}

#endif // XLSXDOCUMENT_H
