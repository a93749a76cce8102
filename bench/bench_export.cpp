// The XLSX export of 10,000 records in each profile, against the same cells written straight
// through libxlsxwriter (the floor: no query, no conversions, the texts ready as UTF-8, no check
// of the result and no copy into place); and the window's longest wait during exports of
// 50,000 and 200,000 records.
#include "benchdatabase.h"

#include "registry/exportprofile.h"
#include "registry/exportprogressdialog.h"
#include "registry/xlsxexport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr int databaseRecords = 50000;
constexpr int exportedRecords = 10000;

const ExportProfile &profile(const char *key)
{
    static ExportProfiles profiles;
    if (profiles.isEmpty())
        addStandardExportProfiles(profiles);
    return profiles[QLatin1String(key)];
}

QList<int> exportedIds()
{
    QList<int> ids;
    for (int id = 1; id <= exportedRecords; ++id)
        ids << id;
    return ids;
}

QString outputFile(const char *key)
{
    return QDir::temp().filePath(QStringLiteral("bench-export-%1.xlsx").arg(QLatin1String(key)));
}

// Every data cell of the export as UTF-8, read once before the floor is timed.
std::vector<std::vector<std::string>> exportedCells(const ExportProfile &profile)
{
    std::vector<std::vector<std::string>> rows;
    ExportQuery query(XlsxExport::statement(profile), XlsxExport::idLists(exportedIds()));
    const ExportRow row(query);
    while (query.next()) {
        std::vector<std::string> cells;
        for (const ExportColumn &column : profile.columns)
            cells.push_back(XlsxExport::cellText(column, row).toStdString());
        rows.push_back(cells);
    }
    return rows;
}

void writeDirectly(const ExportProfile &profile, const std::vector<std::vector<std::string>> &rows,
                   const QString &path)
{
    QByteArray tmpdir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Шаблон");
    lxw_format *header = workbook_add_format(book);
    format_set_border(header, LXW_BORDER_THIN);
    format_set_text_wrap(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    lxw_format *data = workbook_add_format(book);
    format_set_border(data, LXW_BORDER_THIN);
    format_set_num_format(data, "@");
    lxw_col_t column = 0;
    for (const ExportColumn &profileColumn : profile.columns) {
        worksheet_write_string(sheet, 0, column, profileColumn.title.toUtf8().constData(), header);
        worksheet_set_column(sheet, column, column, profileColumn.width, nullptr);
        ++column;
    }
    lxw_row_t row = 1;
    for (const std::vector<std::string> &cells : rows) {
        worksheet_set_row(sheet, row, profile.rowHeight, nullptr);
        for (column = 0; column < cells.size(); ++column) {
            if (!profile.columns.at(int(column)).formula.isEmpty())
                worksheet_write_formula_num(sheet, row, column, cells[column].c_str(), data, double(row));
            else
                worksheet_write_string(sheet, row, column, cells[column].c_str(), data);
        }
        ++row;
    }
    workbook_close(book);
}

void BM_ExportXlsx(benchmark::State &state, const char *key)
{
    if (!BenchDatabase::open(databaseRecords)) {
        state.SkipWithError("no database");
        return;
    }
    const QList<int> ids = exportedIds();
    for (auto _ : state) {
        QString error;
        if (XlsxExport::write(profile(key), ids, outputFile(key), QXlsx::Format(), QXlsx::Format(), &error)
            != XlsxExport::Result::Written) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["records"] = exportedRecords;
}

void BM_ExportXlsxDirect(benchmark::State &state, const char *key)
{
    if (!BenchDatabase::open(databaseRecords)) {
        state.SkipWithError("no database");
        return;
    }
    const std::vector<std::vector<std::string>> rows = exportedCells(profile(key));
    for (auto _ : state)
        writeDirectly(profile(key), rows, outputFile(key));
    state.counters["records"] = double(rows.size());
}

// The time a run took on the wall and in the processor (every thread of the process).
struct Spent
{
    double wallMs = 0;
    double processorMs = 0;
};

template <typename Work>
Spent timed(Work work)
{
    const auto processor = [] {
        timespec now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    };
    QElapsedTimer wall;
    const double processorStart = processor();
    wall.start();
    work();
    return {wall.nsecsElapsed() / 1e6, processor() - processorStart};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Both in turns, so a machine busy with other work slows them alike: the ratios are the figures
// to watch. "ratio" is the median of the runs' wall-time ratios, "cpu_ratio" that of the
// processor time the whole process spent (less disturbed by other programs), "best_ratio" that
// of the fastest runs. The first export
// of the process is the cold case a user meets; "cold_ms" is its time.
void BM_ExportXlsxAgainstDirect(benchmark::State &state, const char *key)
{
    if (!BenchDatabase::open(databaseRecords)) {
        state.SkipWithError("no database");
        return;
    }
    const QList<int> ids = exportedIds();
    const std::vector<std::vector<std::string>> rows = exportedCells(profile(key));
    std::vector<double> exportMs, directMs, ratios, processorRatios;
    for (auto _ : state) {
        QString error;
        bool written = true;
        const Spent exported = timed([&] {
            written = XlsxExport::write(profile(key), ids, outputFile(key), QXlsx::Format(), QXlsx::Format(), &error)
                      == XlsxExport::Result::Written;
        });
        if (!written) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        const Spent direct = timed([&] { writeDirectly(profile(key), rows, outputFile(key)); });
        exportMs.push_back(exported.wallMs);
        directMs.push_back(direct.wallMs);
        ratios.push_back(exported.wallMs / direct.wallMs);
        processorRatios.push_back(exported.processorMs / direct.processorMs);
    }
    state.counters["cold_ms"] = exportMs.front();
    state.counters["export_ms"] = median(exportMs);
    state.counters["direct_ms"] = median(directMs);
    state.counters["ratio"] = median(ratios);
    state.counters["cpu_ratio"] = median(processorRatios);
    // The fastest run of each: the least disturbed by other programs.
    state.counters["best_ratio"] = *std::min_element(exportMs.begin(), exportMs.end())
                                   / *std::min_element(directMs.begin(), directMs.end());
}

}

BENCHMARK_CAPTURE(BM_ExportXlsxAgainstDirect, FRDO, "FRDO")->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK_CAPTURE(BM_ExportXlsxAgainstDirect, export, "export")->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK_CAPTURE(BM_ExportXlsx, FRDO, "FRDO")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportXlsxDirect, FRDO, "FRDO")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportXlsx, export, "export")->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_ExportXlsxDirect, export, "export")->Unit(benchmark::kMillisecond)->Iterations(5);

namespace {

// The window's side of a large export: the export runs as the window runs it, with its progress
// dialog, while a timer that fires every 2 ms notes how long the window went without answering.
// "stall_ms" is the longest such wait (the goal: within 100 ms); the export's own time is
// "export_ms". The first run of a size is the cold one (the database pages not yet read).
void BM_ExportWindowStall(benchmark::State &state, const char *key)
{
    const int records = int(state.range(0));
    if (!BenchDatabase::open(records)) {
        state.SkipWithError("no database");
        return;
    }
    QList<int> ids;
    for (int id = 1; id <= records; ++id)
        ids << id;
    QWidget window;
    window.resize(800, 600);
    window.show();
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - lastTick);
        lastTick = now;
    });
    double exportMs = 0;
    for (auto _ : state) {
        QString error;
        clock.start();
        lastTick = 0;
        tick.start(2);
        const XlsxExport::Result result =
            ExportProgressDialog::run(&window, profile(key), ids, outputFile(key), QXlsx::Format(), QXlsx::Format(),
                                      &error);
        const qint64 now = clock.elapsed();
        longest = qMax(longest, now - lastTick);
        tick.stop();
        exportMs = qMax(exportMs, double(now));
        if (result != XlsxExport::Result::Written) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
    }
    state.counters["stall_ms"] = double(longest);
    state.counters["export_ms"] = exportMs;
}

}

BENCHMARK_CAPTURE(BM_ExportWindowStall, export, "export")->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK_CAPTURE(BM_ExportWindowStall, FRDO, "FRDO")->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(2);
