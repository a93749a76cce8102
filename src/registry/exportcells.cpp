/*
 * Turns export records into sheet rows. cellSources settles once per export how each profile
 * column's cell is made. RecordCells::addTo appends the current record as one cell per source,
 * then four trailing cells with fio1, fio2, fio3 and regNumber, which recordName reads back. The
 * sources point into the profile's columns and formats, so the profile must outlive them.
 */
#include "exportcells.h"

#include "registry/xlsxexport.h"

#include <QStringList>

namespace XlsxExport {

namespace {

// The fields that name a record, in the order recordName() reads them.
const QStringList nameFields{QStringLiteral("fio1"), QStringLiteral("fio2"), QStringLiteral("fio3"),
                             QStringLiteral("regNumber")};
// Of a value that names a record in a message.
constexpr int shownNameLength = 60;

QString shortened(const QString &text)
{
    const QString simple = text.simplified();
    return simple.size() <= shownNameLength ? simple : simple.left(shownNameLength) + QStringLiteral("…");
}

}

QList<CellSource> cellSources(const ExportProfile &profile, const ExportRow &row, const QXlsx::Format &dataFormat)
{
    QList<CellSource> sources;
    for (const ExportColumn &column : profile.columns) {
        // Value is the fallback for a column with no formula, field or parts. A column without a
        // data format of its own points at the shared one.
        CellSource source{CellSource::Value, -1, &column,
                          column.dataFormat.isEmpty() ? &dataFormat : &column.dataFormat, {}};
        if (!column.formula.isEmpty()) {
            source.kind = CellSource::Formula;
        } else if (!column.field.isEmpty() && column.field.trimmed().isEmpty()) {
            source.kind = CellSource::Blank;
        } else if (!column.field.isEmpty()) {
            source.kind = CellSource::Field;
            source.index = row.indexOf(column.field);
        } else if (!column.parts.isEmpty()) {
            source.kind = CellSource::Joined;
            for (const ExportPart &part : column.parts)
                source.pieces.push_back(part.isField ? JoinedPiece{row.indexOf(part.text), std::string()}
                                                     : JoinedPiece{-1, part.text.toStdString()});
        }
        sources << source;
    }
    return sources;
}

RecordCells::RecordCells(const ExportQuery &query, const ExportRow &record, const QList<CellSource> &sources)
    : query(query), record(record), sources(sources)
{
    for (const QString &field : nameFields)
        nameIndexes.push_back(record.indexOf(field));
}

void RecordCells::addTo(PreparedRows &rows)
{
    rows.addRow();
    for (const CellSource &source : sources) {
        switch (source.kind) {
        case CellSource::Formula:
            // A column without a value function gives 0. The continue skips the shared endCell()
            // below.
            rows.endCell(source.column->value ? source.column->value(record).toDouble() : 0);
            continue;
        case CellSource::Blank:
            break;
        case CellSource::Field:
            rows.append(query.utf8(source.index));
            break;
        case CellSource::Joined:
            for (const JoinedPiece &piece : source.pieces)
                rows.append(piece.index >= 0 ? query.utf8(piece.index) : std::string_view(piece.text));
            break;
        case CellSource::Value:
            rows.append(valueText.fromUtf16(cellText(*source.column, record)));
            break;
        }
        rows.endCell();
    }
    // These cells follow the sheet cells in nameFields order, which recordName counts on from
    // sheetCells.
    for (int index : nameIndexes) {
        rows.append(query.utf8(index));
        rows.endCell();
    }
}

QString recordName(const PreparedRows &rows, int row, int sheetCells, int sheetRow)
{
    const auto field = [&](int name) {
        const std::string_view text = rows.text(row, sheetCells + name);
        return QString::fromUtf8(text.data(), int(text.size()));
    };
    // simplified() collapses the spaces left by missing parts, so a record with no name parts
    // shows as «без имени». A 70-character name is cut to 60 plus an ellipsis.
    const QString name = shortened(field(0) + QLatin1Char(' ') + field(1) + QLatin1Char(' ') + field(2));
    QStringList where;
    const QString number = shortened(field(3));
    if (!number.isEmpty())
        where << QStringLiteral("рег. номер %1").arg(number);
    where << QStringLiteral("строка %1 листа").arg(sheetRow);
    return QStringLiteral("«%1» (%2)").arg(name.isEmpty() ? QStringLiteral("без имени") : name,
                                          where.join(QStringLiteral(", ")));
}

}
