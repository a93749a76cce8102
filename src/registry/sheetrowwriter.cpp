/*
 * Takes filled batches in order, writes each record as one sheet row with one cell per source, and
 * gives the batch back to the reader. written counts records across batches, so a record's row is
 * firstRow plus the number of records written before it.
 */
#include "sheetrowwriter.h"

SheetRowWriter::SheetRowWriter(QXlsx::Document &workbook, const QList<XlsxExport::CellSource> &sources,
                               double rowHeight, int firstRow)
    : workbook(workbook), sources(sources), rowHeight(rowHeight), firstRow(firstRow)
{
}

bool SheetRowWriter::write(RowHandover &handover)
{
    // The loop ends when filledBatch() returns null.
    while (PreparedRows *rows = handover.filledBatch()) {
        if (!writeBatch(*rows)) {
            // Stopping wakes a reader that is waiting for an empty batch, so it quits instead of
            // filling batches nobody will take.
            handover.stop();
            return false;
        }
        handover.giveBack(rows);
    }
    return true;
}

int SheetRowWriter::rowsWritten() const
{
    return written;
}

QString SheetRowWriter::errorText() const
{
    return error;
}

bool SheetRowWriter::writeBatch(const PreparedRows &rows)
{
    for (int record = 0; record < rows.rowCount(); ++record) {
        // With firstRow 2 and 130 records already written, the next record goes to row 132.
        const int row = firstRow + written;
        // Rows are finished top to bottom, so each gets its height before its cells.
        if (!workbook.setRowHeight(row, row, rowHeight)) {
            error = workbook.errorString();
            return false;
        }
        for (int cell = 0; cell < sources.size(); ++cell) {
            const XlsxExport::CellSource &source = sources.at(cell);
            // Sheet columns count from 1 and cells from 0, so cell 0 goes to column 1.
            if (!writeCell(row, cell + 1, source, rows.text(record, cell), rows.number(record, cell))) {
                error = QStringLiteral("Не удалось выгрузить запись %1, столбец «%2»:\n%3")
                            .arg(XlsxExport::recordName(rows, record, sources.size(), row), source.column->title,
                                 workbook.errorString());
                return false;
            }
        }
        // Counted only after all its cells are written, so rowsWritten() never includes a
        // half-written row.
        ++written;
    }
    return true;
}

bool SheetRowWriter::writeCell(int row, int column, const XlsxExport::CellSource &source, std::string_view text,
                               double number)
{
    // Formula cells pass the column's formula together with the number the reader prepared; every
    // other cell writes its text.
    if (source.kind == XlsxExport::CellSource::Formula)
        return workbook.writeFormula(row, column, source.column->formula, *source.format, number);
    return workbook.writeUtf8String(row, column, text, *source.format);
}
