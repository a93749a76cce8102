#ifndef SHEETROWWRITER_H
#define SHEETROWWRITER_H

#include "registry/exportcells.h"
#include "registry/rowhandover.h"
#include "registry/xlsxdocument.h"

#include <QList>
#include <QString>

#include <atomic>

// The writing side of an export: the records handed over go onto the sheet one row each, from
// firstRow on, on whichever thread runs write(). The window's thread only reads the records
// meanwhile, so the library's work on each cell keeps it waiting no more.
class SheetRowWriter
{
public:
    SheetRowWriter(QXlsx::Document &workbook, const QList<XlsxExport::CellSource> &sources, double rowHeight,
                   int firstRow);

    // Until the reader finishes or the handover stops. A failure stops the handover, and
    // errorText() then names the record and column in Russian.
    bool write(RowHandover &handover);
    // So far; may be asked from any thread.
    int rowsWritten() const;
    QString errorText() const;

private:
    bool writeBatch(const PreparedRows &rows);
    bool writeCell(int row, int column, const XlsxExport::CellSource &source, std::string_view text, double number);

    QXlsx::Document &workbook;
    const QList<XlsxExport::CellSource> &sources;
    const double rowHeight;
    const int firstRow;
    std::atomic_int written{0};
    QString error;
};

#endif // SHEETROWWRITER_H
