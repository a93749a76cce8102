#include "xlsxexport.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"

#include <QDir>
#include <QStringList>

namespace XlsxExport {

namespace {

constexpr int titleRow = 1;
constexpr int firstDataRow = 2;
constexpr int progressStep = 500;

const QString sheetName = QStringLiteral("Шаблон");

QXlsx::Format withHeaderDefaults(QXlsx::Format format)
{
    if (!format.isEmpty())
        return format;
    format.setBorderStyle(QXlsx::Format::BorderThin);
    format.setTextWrap(true);
    format.setHorizontalAlignment(QXlsx::Format::AlignHCenter);
    format.setVerticalAlignment(QXlsx::Format::AlignVCenter);
    return format;
}

QXlsx::Format withDataDefaults(QXlsx::Format format)
{
    if (!format.isEmpty())
        return format;
    format.setBorderStyle(QXlsx::Format::BorderThin);
    format.setNumberFormat(QStringLiteral("@"));
    return format;
}

// Where each column's cell comes from, settled once per export rather than once per cell.
struct CellSource
{
    enum Kind { Formula, Blank, Field, Value };
    Kind kind;
    int index;
    const ExportColumn *column;
    const QXlsx::Format *format;
};

QList<CellSource> cellSources(const ExportProfile &profile, const ExportRow &row, const QXlsx::Format &dataFormat)
{
    QList<CellSource> sources;
    for (const ExportColumn &column : profile.columns) {
        CellSource source{CellSource::Value, -1, &column,
                          column.dataFormat.isEmpty() ? &dataFormat : &column.dataFormat};
        if (!column.formula.isEmpty())
            source.kind = CellSource::Formula;
        else if (!column.field.isEmpty() && column.field.trimmed().isEmpty())
            source.kind = CellSource::Blank;
        else if (!column.field.isEmpty()) {
            source.kind = CellSource::Field;
            source.index = row.indexOf(column.field);
        }
        sources << source;
    }
    return sources;
}

bool writeCell(QXlsx::Document &workbook, int row, int column, const CellSource &source, const ExportQuery &query,
               const ExportRow &record)
{
    switch (source.kind) {
    case CellSource::Formula:
        return workbook.writeFormula(row, column, source.column->formula, *source.format,
                                     source.column->value ? source.column->value(record).toDouble() : 0);
    case CellSource::Blank:
        return workbook.writeString(row, column, QString(), *source.format);
    case CellSource::Field:
        return workbook.writeUtf8String(row, column, query.utf8(source.index), *source.format);
    case CellSource::Value:
        break;
    }
    return workbook.writeString(row, column, cellText(*source.column, record), *source.format);
}

bool writeTitles(const ExportProfile &profile, QXlsx::Document &workbook, const QXlsx::Format &headerFormat)
{
    int column = 1;
    for (const ExportColumn &profileColumn : profile.columns) {
        const QXlsx::Format &format = profileColumn.headerFormat.isEmpty() ? headerFormat : profileColumn.headerFormat;
        if (!workbook.writeString(titleRow, column, profileColumn.title, format))
            return false;
        if (profileColumn.width > 0 && !workbook.setColumnWidth(column, column, profileColumn.width))
            return false;
        ++column;
    }
    return true;
}

Result failWith(const QString &text, QString *errorText)
{
    zvDebug() << "exportToXlsx " << text;
    if (errorText)
        *errorText = text;
    return Result::Failed;
}

}

QString defaultFileName(const QString &documentsFolder, const QString &profileName, const QDate &day)
{
    QString name = ProductTypeInfo::appName();
    if (!profileName.isEmpty())
        name += QLatin1Char('-') + profileName;
    name += QStringLiteral("-export-") + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".xlsx");
    return QDir(documentsFolder).filePath(name);
}

QString cellText(const ExportColumn &column, const ExportRow &row)
{
    if (!column.formula.isEmpty())
        return column.formula;
    if (!column.field.isEmpty())
        return column.field.trimmed().isEmpty() ? QString() : row.text(column.field);
    return column.value ? column.value(row) : QString();
}

QString statement(const ExportProfile &profile, const QList<int> &ids)
{
    QStringList numbers;
    numbers.reserve(ids.size());
    for (int id : ids)
        numbers << QString::number(id);
    return profile.query + QStringLiteral(" AND %1 IN (%2)").arg(profile.idColumn, numbers.join(QLatin1Char(',')));
}

Result write(const ExportProfile &profile, const QList<int> &ids, const QString &fileName,
             QXlsx::Format headerFormat, QXlsx::Format dataFormat, QString *errorText, const Progress &progress)
{
    ExportQuery query(statement(profile, ids));
    if (!query.isActive())
        return failWith(QStringLiteral("Не удалось прочитать записи из базы данных:\n%1").arg(query.errorText()),
                        errorText);

    QXlsx::Document workbook;
    // The sheet's name is fixed once it holds cells.
    if (!workbook.renameSheet(workbook.sheetNames().value(0), sheetName)
        || !writeTitles(profile, workbook, withHeaderDefaults(headerFormat)))
        return failWith(workbook.errorString(), errorText);

    const Result rows = writeRows(profile, workbook, query, firstDataRow, withDataDefaults(dataFormat), progress);
    if (rows == Result::Cancelled)
        return rows;
    if (rows == Result::Failed) {
        const QString reason = query.errorText().isEmpty() ? workbook.errorString() : query.errorText();
        return failWith(QStringLiteral("Не удалось выгрузить записи:\n%1").arg(reason), errorText);
    }
    if (!workbook.saveAs(fileName))
        return failWith(workbook.errorString(), errorText);
    return Result::Written;
}

Result writeRows(const ExportProfile &profile, QXlsx::Document &workbook, ExportQuery &query, int firstRow,
                 const QXlsx::Format &dataFormat, const Progress &progress)
{
    const ExportRow record(query);
    const QList<CellSource> sources = cellSources(profile, record, dataFormat);
    int row = firstRow;
    while (query.next()) {
        // Rows are finished top to bottom, so each gets its height before its cells.
        if (!workbook.setRowHeight(row, row, profile.rowHeight))
            return Result::Failed;
        int column = 1;
        for (const CellSource &source : sources)
            if (!writeCell(workbook, row, column++, source, query, record))
                return Result::Failed;
        ++row;
        if (progress && (row - firstRow) % progressStep == 0 && !progress(row - firstRow))
            return Result::Cancelled;
    }
    if (!query.errorText().isEmpty())
        return Result::Failed;
    return Result::Written;
}

}
