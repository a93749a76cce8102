#ifndef XLSXDOCUMENT_H
#define XLSXDOCUMENT_H

#include "registry/xlsxformat.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace QXlsx {

// A one-sheet XLSX workbook written through libxlsxwriter in its constant-memory mode,
// so 50,000 records take little memory. That mode asks a few things of the caller:
// - rows are finished top to bottom: once a later row is written or sized, an earlier
//   row can no longer change;
// - the sheet gets its name when the first cell or size is set, so rename it before that.
// Rows and columns count from 1. Every call returns false on failure and keeps the first
// failure's text for errorString().
class Document
{
public:
    Document();
    ~Document();
    Document(const Document &) = delete;
    Document &operator=(const Document &) = delete;

    // Stored as text whatever it looks like; an empty text gives a blank cell with the format.
    bool writeString(int row, int column, const QString &text, const Format &format = Format());
    // The same for text already in UTF-8, as the database hands it over.
    bool writeUtf8String(int row, int column, const char *text, const Format &format = Format());
    // A leading "=" is optional. The result is shown by programs that do not calculate on opening.
    bool writeFormula(int row, int column, const QString &formula, const Format &format = Format(),
                      double result = 0);
    bool setColumnWidth(int firstColumn, int lastColumn, double width);
    bool setRowHeight(int firstRow, int lastRow, double height);

    QStringList sheetNames() const;
    bool renameSheet(const QString &oldName, const QString &newName);

    // Finishes the workbook and puts it at fileName; a file already there is replaced only
    // once the new one is complete. Nothing can be written afterwards.
    bool saveAs(const QString &fileName);
    QString errorString() const;

private:
    const char *utf8(const QString &text);
    lxw_worksheet *sheet();
    lxw_format *workbookFormat(const Format &format);
    bool enterRow(int row);
    bool isCell(int row, int column);
    bool check(int libraryError, const char *what, int first, int second = -1);
    bool fail(const QString &text);
    bool finishWorkbook();

    QTemporaryDir workDir;
    QByteArray workDirPath;
    QString bookPath;
    lxw_workbook *book = nullptr;
    lxw_worksheet *worksheet = nullptr;
    bool finished = false;
    QString sheetName;
    int currentRow = 0;
    QList<QPair<Format, lxw_format *>> formats;
    QString error;
    std::string utf8Buffer;
};

}

#endif // XLSXDOCUMENT_H
