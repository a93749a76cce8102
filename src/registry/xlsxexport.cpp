#include "xlsxexport.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "core/savetarget.h"
#include "registry/exportcells.h"
#include "registry/rowhandover.h"
#include "registry/sheetrowwriter.h"

#include <QDir>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace XlsxExport {

namespace {

constexpr int titleRow = 1;
constexpr int firstDataRow = 2;
// Often enough for the window to answer within a tenth of a second, while it waits.
constexpr qint64 progressIntervalMs = 10;
constexpr std::chrono::milliseconds waitSlice(5);
// A batch is written in a few thousandths of a second; a few of them keep the writer busy
// while the reader waits for the window.
constexpr int rowsPerBatch = 128;
// SQLite gathers a run's ids in a few thousandths of a second.
constexpr size_t idsPerRun = 10000;
constexpr int batchesInFlight = 8;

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

// Waits for work on another thread while the caller answers every few hundredths of a second;
// false once an answer asked to stop (the work goes on then).
template <typename T>
bool waitAnswering(std::future<T> &work, const std::function<bool()> &answer)
{
    while (work.wait_for(waitSlice) != std::future_status::ready)
        if (!answer())
            return false;
    return true;
}

// The progress of the rows, told at most every progressIntervalMs: the rows on the sheet so far.
class RowsProgress
{
public:
    RowsProgress(const Progress &progress, const SheetRowWriter &writer) : progress(progress), writer(writer)
    {
        sinceTold.start();
    }

    bool isDue() const
    {
        return progress && sinceTold.hasExpired(progressIntervalMs);
    }

    // False once the user asked to stop.
    bool tell()
    {
        sinceTold.restart();
        return !progress || progress(Stage::Rows, writer.rowsWritten());
    }

private:
    const Progress &progress;
    const SheetRowWriter &writer;
    QElapsedTimer sinceTold;
};

enum class Reading { Done, Cancelled, WriterStopped };

// The records of the query, in batches to the writer. The window's thread reads them, a little at
// a time, and tells the progress between.
Reading readRecords(ExportQuery &query, RecordCells &cells, RowHandover &handover, RowsProgress &progress)
{
    bool more = true;
    while (more) {
        PreparedRows *batch;
        while (!(batch = handover.emptyBatch(waitSlice))) {
            if (handover.isStopped())
                return Reading::WriterStopped;
            if (progress.isDue() && !progress.tell())
                return Reading::Cancelled;
        }
        while (batch->rowCount() < rowsPerBatch && !progress.isDue() && (more = query.next()))
            cells.addTo(*batch);
        handover.pass(batch);
        if (progress.isDue() && !progress.tell())
            return Reading::Cancelled;
    }
    return Reading::Done;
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

ExportQuery::Parameters idLists(const QList<int> &ids)
{
    // Sorted and without repeats, one run's records follow the last's as in a run for all of them.
    auto sorted = std::make_shared<std::vector<int>>(ids.begin(), ids.end());
    std::sort(sorted->begin(), sorted->end());
    sorted->erase(std::unique(sorted->begin(), sorted->end()), sorted->end());
    return [sorted, from = size_t(0)]() mutable {
        if (from >= sorted->size())
            return QByteArray();
        const size_t to = std::min(sorted->size(), from + idsPerRun);
        QByteArray list;
        list.reserve(int(to - from) * 7 + 2);
        list += '[';
        for (size_t at = from; at < to; ++at) {
            if (at > from)
                list += ',';
            list += QByteArray::number((*sorted)[at]);
        }
        list += ']';
        from = to;
        return list;
    };
}

Result write(const ExportProfile &profile, const QList<int> &ids, const QString &fileName,
             QXlsx::Format headerFormat, QXlsx::Format dataFormat, QString *errorText, const Progress &progress)
{
    // Told before the records are read; the copy into place asks again.
    const QString targetProblem = writableTargetProblem(fileName);
    if (!targetProblem.isEmpty())
        return failWith(targetProblem, errorText);
    ExportQuery query(statement(profile), idLists(ids));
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
    if (!waitAnswering(saving, [&] { return !progress || progress(Stage::Saving, rowsWritten); })) {
        cancelled = true;
        // The packing cannot stop halfway: the window goes on answering until it ends.
        waitAnswering(saving, [&] {
            progress(Stage::Saving, rowsWritten);
            return true;
        });
    }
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
    if (progress && !progress(Stage::Rows, 0))
        return Result::Cancelled;
    RecordCells cells(query, record, sources);
    RowHandover handover(batchesInFlight);
    SheetRowWriter writer(workbook, sources, profile.rowHeight, firstRow);
    auto writing = std::async(std::launch::async, [&] { return writer.write(handover); });
    RowsProgress rowsProgress(progress, writer);
    Reading reading = readRecords(query, cells, handover, rowsProgress);
    const bool readWhole = reading == Reading::Done && query.errorText().isEmpty();
    if (readWhole) {
        handover.finish();
        if (!waitAnswering(writing, [&] { return !rowsProgress.isDue() || rowsProgress.tell(); }))
            reading = Reading::Cancelled;
    }
    if (!readWhole || reading == Reading::Cancelled)
        handover.stop();
    const bool written = writing.get();
    if (reading == Reading::Cancelled)
        return Result::Cancelled;
    if (!written) {
        *errorText = writer.errorText();
        return Result::Failed;
    }
    if (!query.errorText().isEmpty()) {
        *errorText = QStringLiteral("Не удалось прочитать записи из базы данных:\n%1").arg(query.errorText());
        return Result::Failed;
    }
    return Result::Written;
}

}
