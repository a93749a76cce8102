// One supplement fed and printed to PDF at 100 and at 50,000 records, and batches at 50,000
// records with their time and peak memory, the memory also in a fresh process. Each has its
// floor: the very same sheets, recorded beforehand from the program's own painting, drawn again
// into the same PDF files. The floor draws every glyph, line and QR module of the print and writes
// the same files; it leaves out only what the program adds: reading the template, the feed's
// queries and the layout. A batch's memory is compared cold (the first print of a process whose
// window is up, as the user's is) and warm (after another record's print), the floor likewise:
// cold, the floor paints each sheet from the record just before it replays it and keeps nothing,
// so it too pays the printer plugin, the fonts and the PDF writer inside the measurement.
#include "benchdatabase.h"
#include "sheetrecording.h"

#include "ZvReport/abstractfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/units.h"
#include "database/database.h"
#include "engine.h"
#include "print/documentfeed.h"
#include "print/reportlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int largeDatabase = 50000;
constexpr int singlePrints = 5;

// Presses the default button of every message box (the prompts between sheets, the overflow
// question) as soon as it shows, so no benchmark waits for a poll.
class BoxPresser : public QObject
{
public:
    BoxPresser() { qApp->installEventFilter(this); }
    ~BoxPresser() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QMessageBox *>(watched);
        if (box && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(
                box,
                [box] {
                    QAbstractButton *button = box->defaultButton();
                    if (!button)
                        button = box->buttons().value(0);
                    if (button)
                        button->click();
                },
                Qt::QueuedConnection);
        return false;
    }
};

bool openWithTemplates(int records)
{
    if (!BenchDatabase::open(records))
        return false;
    if (ReportList::entries().isEmpty())
        ReportList::init();
    // A college prints with its requisites filled: no question before the blanks.
    const QList<QPair<QString, QString>> requisites{
        {"OrgName_1", "Бюджетное профессиональное образовательное учреждение «Колледж связи»"},
        {"City", "г. Вологда"},
        {"Boss_1", "Сидоров Алексей Иванович"},
        {"Boss_2", "Кузнецова Мария Петровна"},
        {"RegionCode", "35"}};
    for (const auto &requisite : requisites) {
        if (Database::variable(requisite.first).isEmpty() && !Database::setVariable(requisite.first, requisite.second))
            return false;
    }
    const QString reports = Database::dataPath() + QStringLiteral("/reports");
    QDir().mkpath(reports);
    for (const ReportInfo &info : ReportList::entries()) {
        const QString name = info.templateId + QStringLiteral(".zvrpt");
        if (!QFile::exists(reports + "/" + name)
            && !QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/") + name, reports + "/" + name))
            return false;
    }
    return true;
}

// Resident memory in kilobytes: "VmRSS" now, "VmHWM" the peak.
qint64 memoryKb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key)) + 1).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Of the memory left resident after a batch, the pages of shared libraries and font files the
// batch paged in: they are read from disk once for every process that maps them, and given back
// under pressure without being written anywhere.
void countSharedGrowth(benchmark::State &state, qint64 filesBefore)
{
    state.counters["fileGrowthMB"] = (memoryKb("RssFile:") + memoryKb("RssShmem:") - filesBefore) / 1024.0;
}

// Lets VmHWM measure from now on.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// A window with text, painted, as the program's main window is before anyone prints: the widgets
// and the screen's font are set up on both sides of a comparison.
void paintAWindow()
{
    static QLabel *label = nullptr;
    if (label)
        return;
    label = new QLabel(QStringLiteral("Документы об образовании: 50 000 записей"));
    qAddPostRoutine([] { delete label; });
    label->show();
    QApplication::processEvents();
    label->grab();
}

// Every sheet into its own PDF file of a fresh folder.
void printToFiles(Engine &engine, const QTemporaryDir &folder)
{
    const QString path = folder.path();
    engine.setSheetOutputFile([path](int sqlDocId, int sheet) {
        return path + QStringLiteral("/%1-%2.pdf").arg(sqlDocId).arg(sheet);
    });
}

// Every sheet of a record as the program paints it.
struct RecordedSheets
{
    int sqlDocId = 0;
    int resolution = 0;
    std::vector<std::unique_ptr<SheetRecording>> sheets;
};

RecordedSheets recordSheets(int sqlDocId)
{
    RecordedSheets recorded;
    recorded.sqlDocId = sqlDocId;
    ReportPage page;
    if (!page.load(Engine::reportFilePath(ReportList::SupplementTwoSheets), nullptr)
        || !documentFeed(&page, sqlDocId, true))
        return recorded;
    page.setDataMode(true);
    recorded.resolution = page.resolution();
    QPdfWriter like(QStringLiteral("/dev/null"));
    like.setResolution(recorded.resolution);
    like.setPageLayout(page.pageLayout());
    const double s = page.dotsPerMm();
    const double sheetHeight = page.sheetRect().height();
    for (int sheet = 0; sheet < page.pagesCount(); ++sheet) {
        recorded.sheets.emplace_back(new SheetRecording(like));
        QPainter painter(recorded.sheets.back().get());
        for (AbstractField *field : page.fields())
            field->paint(&painter, s, sheetHeight * sheet);
    }
    return recorded;
}

// One recorded sheet into its own PDF file, written as the program writes a sheet of the template
// (landscape A4) into a file.
bool replaySheet(const RecordedSheets &recorded, int sheet, const QString &folder)
{
    QPdfWriter writer(folder + QStringLiteral("/%1-%2.pdf").arg(recorded.sqlDocId).arg(sheet));
    writer.setResolution(recorded.resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    recorded.sheets.at(size_t(sheet))->replay(painter);
    return painter.end();
}

QList<int> batchIds(int count)
{
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << 1 + i * (largeDatabase / count);
    return ids;
}

// The records printed one after another by the single-print benchmarks: each run prints another
// record, as a user does, so nothing laid out for the last one can answer for the next.
QList<int> singlePrintIds(int records)
{
    QList<int> ids;
    for (int i = 0; i < singlePrints; ++i)
        ids << qMin(records, BenchDatabase::middleRecord(records) + i);
    return ids;
}

void BM_PrintOneSupplement(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!openWithTemplates(records)) {
        state.SkipWithError("no database");
        return;
    }
    BoxPresser presser;
    const QList<int> ids = singlePrintIds(records);
    int run = 0;
    for (auto _ : state) {
        const int id = ids.at(run++ % ids.size());
        QTemporaryDir folder;
        Engine engine;
        printToFiles(engine, folder);
        engine.onDocumentPrint(ReportList::SupplementTwoSheets, id, false, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
    }
}

// Second argument 1: another record was printed before, as when the user printed earlier in the
// session; the fonts, the PDF writer and the template's pictures are then set up already, as they
// are for the floor, whose recording painted the same sheets. 0: the batch is the first print.
void BM_PrintBatch(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool afterAPrint = state.range(1) != 0;
    if (!openWithTemplates(largeDatabase)) {
        state.SkipWithError("no database");
        return;
    }
    paintAWindow();
    BoxPresser presser;
    const QList<int> ids = batchIds(count);
    if (afterAPrint) {
        QTemporaryDir folder;
        Engine engine;
        printToFiles(engine, folder);
        engine.onDocumentPrint(ReportList::SupplementTwoSheets, ids.first() + 1, false, false);
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        Engine engine;
        printToFiles(engine, folder);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 before = memoryKb("VmRSS:");
        const qint64 filesBefore = memoryKb("RssFile:") + memoryKb("RssShmem:");
        resetPeakMemory();
        state.ResumeTiming();
        engine.onDocumentsPrint(ReportList::SupplementTwoSheets, ids, false, false);
        state.PauseTiming();
        state.counters["peakMB"] = memoryKb("VmHWM:") / 1024.0;
        state.counters["peakGrowthMB"] = (memoryKb("VmHWM:") - before) / 1024.0;
        countSharedGrowth(state, filesBefore);
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
        state.ResumeTiming();
    }
}

void BM_PrintOneSupplementFloor(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!openWithTemplates(records)) {
        state.SkipWithError("no database");
        return;
    }
    std::vector<RecordedSheets> prints;
    for (int id : singlePrintIds(records))
        prints.push_back(recordSheets(id));
    int run = 0;
    for (auto _ : state) {
        const RecordedSheets &recorded = prints.at(size_t(run++) % prints.size());
        QTemporaryDir folder;
        for (int sheet = 0; sheet < int(recorded.sheets.size()); ++sheet) {
            if (!replaySheet(recorded, sheet, folder.path()))
                state.SkipWithError("replay failed");
        }
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
    }
}

// Sheet by sheet as the batch prints: every record's first sheet, then every record's second one.
// Cold, each record's sheets are painted just before they are replayed and dropped after.
bool replayBatch(const QList<int> &ids, const std::vector<RecordedSheets> &recordedBatch, const QString &folder)
{
    for (int sheet = 0;; ++sheet) {
        int replayed = 0;
        for (int i = 0; i < ids.size(); ++i) {
            const bool recorded = size_t(i) < recordedBatch.size();
            const RecordedSheets painted = recorded ? RecordedSheets() : recordSheets(ids.at(i));
            const RecordedSheets &record = recorded ? recordedBatch.at(size_t(i)) : painted;
            if (sheet >= int(record.sheets.size()))
                continue;
            if (!replaySheet(record, sheet, folder))
                return false;
            ++replayed;
        }
        if (replayed == 0)
            return true;
    }
}

// Second argument 1: warm, the sheets recorded beforehand and another record's sheets replayed
// into a PDF first, as the program printed another record before its warm batch. 0: cold.
void BM_PrintBatchFloor(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool warm = state.range(1) != 0;
    if (!openWithTemplates(largeDatabase)) {
        state.SkipWithError("no database");
        return;
    }
    paintAWindow();
    const QList<int> ids = batchIds(count);
    std::vector<RecordedSheets> batch;
    if (warm) {
        for (int sqlDocId : ids)
            batch.push_back(recordSheets(sqlDocId));
        QTemporaryDir folder;
        const RecordedSheets other = recordSheets(ids.first() + 1);
        for (int sheet = 0; sheet < int(other.sheets.size()); ++sheet)
            replaySheet(other, sheet, folder.path());
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        state.PauseTiming();
        const qint64 before = memoryKb("VmRSS:");
        const qint64 filesBefore = memoryKb("RssFile:") + memoryKb("RssShmem:");
        resetPeakMemory();
        state.ResumeTiming();
        if (!replayBatch(ids, batch, folder.path()))
            state.SkipWithError("replay failed");
        state.PauseTiming();
        state.counters["peakMB"] = memoryKb("VmHWM:") / 1024.0;
        state.counters["peakGrowthMB"] = (memoryKb("VmHWM:") - before) / 1024.0;
        countSharedGrowth(state, filesBefore);
        state.ResumeTiming();
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
    }
}

// The batch as the first work of a new process of this program: what earlier benchmarks left
// allocated cannot hide the batch's own growth. Second argument: 0 the batch as the first print,
// 1 the batch after one other record's print; 2 and 3 their floors.
void BM_PrintBatchFreshProcess(benchmark::State &state)
{
    const int kind = int(state.range(1));
    const QString benchmark = kind >= 2 ? QStringLiteral("BM_PrintBatchFloor") : QStringLiteral("BM_PrintBatch");
    const QString filter
        = QStringLiteral("--benchmark_filter=^%1/%2/%3/").arg(benchmark).arg(state.range(0)).arg(kind % 2);
    // The database is opened exclusively: the child can have it only once this process lets go.
    BenchDatabase::close();
    for (auto _ : state) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {filter, QStringLiteral("--benchmark_format=json")});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the child benchmark failed");
            return;
        }
        const QJsonArray runs = QJsonDocument::fromJson(child.readAllStandardOutput()).object().value("benchmarks").toArray();
        if (runs.isEmpty()) {
            state.SkipWithError("the child benchmark reported nothing");
            return;
        }
        const QJsonObject run = runs.first().toObject();
        state.SetIterationTime(run.value("real_time").toDouble() / 1000);
        for (const char *counter : {"peakMB", "peakGrowthMB", "fileGrowthMB", "sheets"})
            state.counters[counter] = run.value(QLatin1String(counter)).toDouble();
    }
}

}

BENCHMARK(BM_PrintOneSupplement)->Arg(100)->Arg(largeDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrintOneSupplementFloor)->Arg(100)->Arg(largeDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrintBatch)->Args({1, 0})->Args({100, 0})->Args({200, 0})->Args({1, 1})->Args({200, 1})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintBatchFloor)->Args({1, 1})->Args({100, 1})->Args({200, 1})->Args({200, 0})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintBatchFreshProcess)
    ->Args({200, 0})
    ->Args({200, 2})
    ->Args({200, 1})
    ->Args({200, 3})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
