/*
 * Reads an xlsx file back through a Python script that uses openpyxl, and turns the script's JSON
 * output into Workbook, Sheet and Cell values. available() checks that the interpreter can import
 * openpyxl. read() runs the script, parses its standard output and appends the sheet names and
 * sheets. rowTexts() reads one row of a parsed sheet.
 */
#include "xlsxreadback.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

const char *const python = "/usr/bin/python3";

// The script loads the book twice: value is what the cell holds (a formula's text), and shown is
// the result stored with the file, read with data_only. Borders come in the order left, right,
// top, bottom, with an absent side as an empty string. Only columns with a custom width are
// listed, keyed by letter, and row heights are keyed by row number.
const char *const script = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
shown = openpyxl.load_workbook(sys.argv[1], data_only=True)
def style(side):
    return (side.style or '') if side is not None else ''
out = {'sheetNames': book.sheetnames, 'sheets': []}
for ws in book.worksheets:
    rows = []
    for row, shownRow in zip(ws.iter_rows(), shown[ws.title].iter_rows()):
        cells = []
        for c, s in zip(row, shownRow):
            b = c.border
            cells.append({'value': c.value, 'shown': s.value, 'type': c.data_type, 'numberFormat': c.number_format,
                          'borders': [style(b.left), style(b.right), style(b.top), style(b.bottom)],
                          'wrap': bool(c.alignment.wrap_text), 'horizontal': c.alignment.horizontal or '',
                          'vertical': c.alignment.vertical or ''})
        rows.append(cells)
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    heights = {str(k): d.height for k, d in ws.row_dimensions.items() if d.height is not None}
    out['sheets'].append({'name': ws.title, 'rows': rows, 'widths': widths, 'heights': heights})
json.dump(out, sys.stdout)
)";

XlsxReadBack::Cell cellFrom(const QJsonObject &json)
{
    XlsxReadBack::Cell cell;
    // A JSON null leaves the field at its default QVariant.
    if (!json.value("value").isNull())
        cell.value = json.value("value").toVariant();
    if (!json.value("shown").isNull())
        cell.shown = json.value("shown").toVariant();
    cell.dataType = json.value("type").toString();
    cell.numberFormat = json.value("numberFormat").toString();
    for (const QJsonValue &border : json.value("borders").toArray())
        cell.borders << border.toString();
    cell.wrap = json.value("wrap").toBool();
    cell.horizontal = json.value("horizontal").toString();
    cell.vertical = json.value("vertical").toString();
    return cell;
}

XlsxReadBack::Sheet sheetFrom(const QJsonObject &json)
{
    XlsxReadBack::Sheet sheet;
    sheet.name = json.value("name").toString();
    for (const QJsonValue &row : json.value("rows").toArray()) {
        QList<XlsxReadBack::Cell> cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cellFrom(cell.toObject());
        sheet.rows << cells;
    }
    const QJsonObject widths = json.value("widths").toObject();
    for (auto it = widths.begin(); it != widths.end(); ++it)
        sheet.widths.insert(it.key(), it.value().toDouble());
    const QJsonObject heights = json.value("heights").toObject();
    for (auto it = heights.begin(); it != heights.end(); ++it)
        sheet.heights.insert(it.key().toInt(), it.value().toDouble());
    return sheet;
}

}

bool XlsxReadBack::available(QString *why)
{
    QProcess process;
    process.start(python, {"-c", "import openpyxl"});
    // A zero exit from importing openpyxl means the module is installed.
    if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        return true;
    *why = QStringLiteral("%1 with openpyxl (python3-openpyxl) is needed").arg(python);
    return false;
}

bool XlsxReadBack::read(const QString &path, Workbook *workbook, QString *errorText)
{
    QProcess process;
    // With -c, the path arrives in the script as sys.argv[1].
    process.start(python, {"-c", script, path});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *errorText = QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput(), &parseError);
    if (json.isNull()) {
        *errorText = parseError.errorString();
        return false;
    }
    // Names and sheets are appended to what the workbook already holds; nothing is cleared first.
    for (const QJsonValue &name : json.object().value("sheetNames").toArray())
        workbook->sheetNames << name.toString();
    for (const QJsonValue &sheet : json.object().value("sheets").toArray())
        workbook->sheets << sheetFrom(sheet.toObject());
    return true;
}

QStringList XlsxReadBack::rowTexts(const Sheet &sheet, int row)
{
    QStringList texts;
    // row counts from 1, as in the spreadsheet. value() gives an empty list for row 0 or a row
    // past the end, so the result is then empty.
    for (const Cell &cell : sheet.rows.value(row - 1))
        texts << cell.value.toString();
    return texts;
}
