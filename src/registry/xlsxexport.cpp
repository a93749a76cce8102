#include "xlsxexport.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace XlsxExport {

namespace {

constexpr int titleRow = 1;
constexpr int firstDataRow = 2;
// Often enough for the window to answer within a tenth of a second, while it waits.
constexpr qint64 progressIntervalMs = 10;
constexpr std::chrono::milliseconds savingPollInterval(15);
// Of a value that names a record in a message.
constexpr int shownNameLength = 60;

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

QList<CellSource> cellSources(const ExportProfile &profile, const ExportRow &row, const QXlsx::Format &dataFormat)
{
    QList<CellSource> sources;
    for (const ExportColumn &column : profile.columns) {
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

// One record's cells, written as the profile's columns say.
class RecordWriter
{
public:
    RecordWriter(QXlsx::Document &workbook, const ExportQuery &query, const ExportRow &record)
        : workbook(workbook), query(query), record(record)
    {
    }

    bool write(int row, int column, const CellSource &source)
    {
        switch (source.kind) {
        case CellSource::Formula:
            return workbook.writeFormula(row, column, source.column->formula, *source.format,
                                         source.column->value ? source.column->value(record).toDouble() : 0);
        case CellSource::Blank:
            return workbook.writeUtf8String(row, column, std::string_view(), *source.format);
        case CellSource::Field:
            return workbook.writeUtf8String(row, column, query.utf8(source.index), *source.format);
        case CellSource::Joined:
            joined.clear();
            for (const JoinedPiece &piece : source.pieces)
                joined += piece.index >= 0 ? query.utf8(piece.index) : std::string_view(piece.text);
            return workbook.writeUtf8String(row, column, joined, *source.format);
        case CellSource::Value:
            break;
        }
        return workbook.writeString(row, column, cellText(*source.column, record), *source.format);
    }

private:
    QXlsx::Document &workbook;
    const ExportQuery &query;
    const ExportRow &record;
    std::string joined;
};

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

QString shortened(const QString &text)
{
    const QString simple = text.simplified();
    return simple.size() <= shownNameLength ? simple : simple.left(shownNameLength) + QStringLiteral("…");
}

// The record as the user finds it in the list: name, registration number, and its row on the sheet.
QString recordName(const ExportRow &record, int sheetRow)
{
    const QString name = shortened(record.text(QStringLiteral("fio1")) + QLatin1Char(' ')
                                   + record.text(QStringLiteral("fio2")) + QLatin1Char(' ')
                                   + record.text(QStringLiteral("fio3")));
    QStringList where;
    const QString number = shortened(record.text(QStringLiteral("regNumber")));
    if (!number.isEmpty())
        where << QStringLiteral("рег. номер %1").arg(number);
    where << QStringLiteral("строка %1 листа").arg(sheetRow);
    return QStringLiteral("«%1» (%2)").arg(name.isEmpty() ? QStringLiteral("без имени") : name,
                                          where.join(QStringLiteral(", ")));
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

QString statement(const ExportProfile &profile)
{
    return profile.query
           + QStringLiteral(" AND %1 IN (%2)").arg(profile.idColumn, QStringLiteral("SELECT value FROM json_each(?)"));
}

QByteArray idList(const QList<int> &ids)
{
    QByteArray list;
    list.reserve(ids.size() * 7 + 2);
    list += '[';
    for (int id : ids) {
        if (list.size() > 1)
            list += ',';
        list += QByteArray::number(id);
    }
    list += ']';
    return list;
}

Result write(const ExportProfile &profile, const QList<int> &ids, const QString &fileName,
             QXlsx::Format headerFormat, QXlsx::Format dataFormat, QString *errorText, const Progress &progress)
{
    ExportQuery query(statement(profile), idList(ids));
    if (!query.isActive())
        return failWith(QStringLiteral("Не удалось прочитать записи из базы данных:\n%1").arg(query.errorText()),
                        errorText);

    QXlsx::Document workbook;
    // The sheet's name is fixed once it holds cells.
    if (!workbook.renameSheet(workbook.sheetNames().value(0), sheetName)
        || !writeTitles(profile, workbook, withHeaderDefaults(headerFormat)))
        return failWith(workbook.errorString(), errorText);

    QString rowsError;
    const Result rows =
        writeRows(profile, workbook, query, firstDataRow, withDataDefaults(dataFormat), &rowsError, progress);
    if (rows != Result::Written) {
        if (rows == Result::Failed)
            failWith(rowsError, errorText);
        return rows;
    }
    const int rowsWritten = query.recordNumber();
    if (progress && !progress(Stage::Saving, rowsWritten))
        return Result::Cancelled;

    // Packing a large sheet takes seconds: the caller's window keeps answering meanwhile.
    std::atomic_bool cancelled(false);
    auto saving = std::async(std::launch::async, [&] { return workbook.saveAs(fileName, &cancelled); });
    while (saving.wait_for(savingPollInterval) != std::future_status::ready)
        if (progress && !cancelled && !progress(Stage::Saving, rowsWritten))
            cancelled = true;
    if (saving.get())
        return Result::Written;
    if (cancelled && workbook.errorString().isEmpty())
        return Result::Cancelled;
    return failWith(workbook.errorString(), errorText);
}

Result writeRows(const ExportProfile &profile, QXlsx::Document &workbook, ExportQuery &query, int firstRow,
                 const QXlsx::Format &dataFormat, QString *errorText, const Progress &progress)
{
    const ExportRow record(query);
    const QList<CellSource> sources = cellSources(profile, record, dataFormat);
    RecordWriter writer(workbook, query, record);
    if (progress && !progress(Stage::Rows, 0))
        return Result::Cancelled;
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    int row = firstRow;
    while (query.next()) {
        // Rows are finished top to bottom, so each gets its height before its cells.
        if (!workbook.setRowHeight(row, row, profile.rowHeight)) {
            *errorText = workbook.errorString();
            return Result::Failed;
        }
        int column = 1;
        for (const CellSource &source : sources) {
            if (!writer.write(row, column, source)) {
                *errorText = QStringLiteral("Не удалось выгрузить запись %1, столбец «%2»:\n%3")
                                 .arg(recordName(record, row), source.column->title, workbook.errorString());
                return Result::Failed;
            }
            ++column;
        }
        ++row;
        if (progress && sinceProgress.hasExpired(progressIntervalMs)) {
            if (!progress(Stage::Rows, row - firstRow))
                return Result::Cancelled;
            sinceProgress.restart();
        }
    }
    if (!query.errorText().isEmpty()) {
        *errorText = QStringLiteral("Не удалось прочитать записи из базы данных:\n%1").arg(query.errorText());
        return Result::Failed;
    }
    return Result::Written;
}

}
