#ifndef EXPORTCELLS_H
#define EXPORTCELLS_H

#include "registry/celltext.h"
#include "registry/exportprofile.h"
#include "registry/preparedrows.h"

#include <QList>
#include <QString>

#include <string>
#include <vector>

namespace XlsxExport {

// A piece of a joined cell: a field by its index in the record, or a fixed text.
struct JoinedPiece
{
    int index;
    std::string text;
};

// Where each column's cell comes from, settled once per export rather than once per cell.
struct CellSource
{
    enum Kind { Formula, Blank, Field, Joined, Value };
    Kind kind;
    int index;
    const ExportColumn *column;
    const QXlsx::Format *format;
    std::vector<JoinedPiece> pieces;
};

QList<CellSource> cellSources(const ExportProfile &profile, const ExportRow &row, const QXlsx::Format &dataFormat);

// The current record of an export's query as a batch keeps it for the sheet: a cell for each
// source, as UTF-8 the workbook may hold, then the texts that name the record in a message.
class RecordCells
{
public:
    RecordCells(const ExportQuery &query, const ExportRow &record, const QList<CellSource> &sources);

    void addTo(PreparedRows &rows);

private:
    const ExportQuery &query;
    const ExportRow &record;
    const QList<CellSource> &sources;
    std::vector<int> nameIndexes;
    CellText valueText;
};

// A record of a batch as the user finds it in the list: name, registration number, and its row
// on the sheet. sheetCells: how many of its cells go onto the sheet.
QString recordName(const PreparedRows &rows, int row, int sheetCells, int sheetRow);

}

#endif // EXPORTCELLS_H
