// One supplement fed and printed to PDF at 100 and at 50,000 records, and batches at 50,000
// records, each printed above its floor (see withfloor.h): the very same sheets painted directly
// into the same PDF files, every text drawn from its characters, font and place, every line and QR
// module as a rectangle, from a recording of the program's own painting made beforehand (see
// sheetrecording.h). The floor leaves out only what the program adds: reading the template, the
// feed's queries and the layout. A batch's peak memory is measured in a fresh process of its own,
// the floor's too, so nothing an earlier benchmark left allocated hides the batch's growth: cold
// (the first print of a process whose window is up, as the user's is) and warm (after another
// record's print). The floor's process reads the recorded sheets from a file and never runs the
// program's printing code.
#include "benchdatabase.h"
#include "sheetrecording.h"
#include "withfloor.h"

#include "ZvReport/abstractfield.h"
#include "ZvReport/reportpage.h"
#include "database/database.h"
#include "engine.h"
#include "print/documentfeed.h"
#include "print/reportlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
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

// Set for a batch's own process, where its memory tells the batch's growth. In a process that ran
// other benchmarks before, what they left allocated hides it: no memory is reported there.
const char freshProcess[] = "ZV_BENCH_FRESH_PROCESS";

// The memory a batch takes: the resident peak of the process, its growth from before the batch
// and, of the memory left resident after it, the pages of shared libraries and font files the batch
// paged in (read from disk once for every process that maps them, and given back under pressure
// without being written anywhere).
class BatchMemory
{
public:
    void start()
    {
        before = memoryKb("VmRSS:");
        filesBefore = memoryKb("RssFile:") + memoryKb("RssShmem:");
        // Lets VmHWM measure from now on.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }

    void report(benchmark::State &state) const
    {
        if (qEnvironmentVariableIsEmpty(freshProcess))
            return;
        state.counters["peakMB"] = memoryKb("VmHWM:") / 1024.0;
        state.counters["peakGrowthMB"] = (memoryKb("VmHWM:") - before) / 1024.0;
        state.counters["fileGrowthMB"] = (memoryKb("RssFile:") + memoryKb("RssShmem:") - filesBefore) / 1024.0;
    }

private:
    qint64 before = 0;
    qint64 filesBefore = 0;
};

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

// Every sheet of a record as the program paints it, recorded.
struct RecordedSheets
{
    int sqlDocId = 0;
    QList<QByteArray> sheets;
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
    QPdfWriter like(QStringLiteral("/dev/null"));
    like.setResolution(page.resolution());
    like.setPageLayout(page.pageLayout());
    const double s = page.dotsPerMm();
    const double sheetHeight = page.sheetRect().height();
    for (int sheet = 0; sheet < page.pagesCount(); ++sheet) {
        SheetRecording recording(like);
        QPainter painter(&recording);
        for (AbstractField *field : page.fields())
            field->paint(&painter, s, sheetHeight * sheet);
        painter.end();
        recorded.sheets << recording.calls();
    }
    return recorded;
}

// One recorded sheet into its own PDF file, written as the program writes a sheet of the template
// (landscape A4) into a file: at the screen's resolution, as the program lays its pages out.
bool replaySheet(int sqlDocId, int sheet, const QByteArray &calls, const QString &folder)
{
    QPdfWriter writer(folder + QStringLiteral("/%1-%2.pdf").arg(sqlDocId).arg(sheet));
    writer.setResolution(qRound(QGuiApplication::primaryScreen()->logicalDotsPerInchY()));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    SheetRecording::replay(calls, painter);
    return painter.end();
}

bool replaySheets(const RecordedSheets &recorded, const QString &folder)
{
    for (int sheet = 0; sheet < recorded.sheets.size(); ++sheet)
        if (!replaySheet(recorded.sqlDocId, sheet, recorded.sheets.at(sheet), folder))
            return false;
    return !recorded.sheets.isEmpty();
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
        BatchMemory memory;
        memory.start();
        state.ResumeTiming();
        engine.onDocumentsPrint(ReportList::SupplementTwoSheets, ids, false, false);
        state.PauseTiming();
        memory.report(state);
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
        if (!replaySheets(recorded, folder.path()))
            state.SkipWithError("replay failed");
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
    }
}

// The recorded sheets of a batch, in the order the batch prints them (every record's first sheet,
// then every record's second one), and of the other record printed before a warm batch.
QString recordedBatchPath(int count)
{
    return BenchDatabase::folderFor(largeDatabase) + QStringLiteral("/recorded-batch-%1.bin").arg(count);
}

QString recordedOtherPath(int count)
{
    return BenchDatabase::folderFor(largeDatabase) + QStringLiteral("/recorded-other-%1.bin").arg(count);
}

// Set for a floor's own process: the parent has recorded the batch, the child only reads it.
const char recordedBatchReady[] = "ZV_BENCH_RECORDED_BATCH_READY";

bool writeSheets(const QString &path, const std::vector<RecordedSheets> &records)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    for (int sheet = 0;; ++sheet) {
        int written = 0;
        for (const RecordedSheets &record : records) {
            if (sheet >= record.sheets.size())
                continue;
            out << qint32(record.sqlDocId) << qint32(sheet) << record.sheets.at(sheet);
            ++written;
        }
        if (written == 0)
            break;
    }
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Records the batch through the program's painting and writes it down for the floor.
bool writeRecordedBatch(int count)
{
    if (!openWithTemplates(largeDatabase))
        return false;
    const QList<int> ids = batchIds(count);
    std::vector<RecordedSheets> batch;
    for (int sqlDocId : ids)
        batch.push_back(recordSheets(sqlDocId));
    return writeSheets(recordedOtherPath(count), {recordSheets(ids.first() + 1)})
           && writeSheets(recordedBatchPath(count), batch);
}

// Sheet by sheet from the file into a PDF file each, one sheet read at a time, as the program
// reads a record when it prints it. The number of sheets, -1 when one failed.
int replayFile(const QString &path, const QString &folder)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    QDataStream in(&file);
    int sheets = 0;
    while (!in.atEnd()) {
        qint32 sqlDocId = 0;
        qint32 sheet = 0;
        QByteArray calls;
        in >> sqlDocId >> sheet >> calls;
        if (in.status() != QDataStream::Ok || !replaySheet(sqlDocId, sheet, calls, folder))
            return -1;
        ++sheets;
    }
    return sheets;
}

// Second argument 1: warm, another record's sheets painted into a PDF first, as the program printed
// another record before its warm batch. 0: cold, the batch's are the first sheets of the process
// (in a fresh process; in this one the recording has painted them already).
void BM_PrintBatchFloor(benchmark::State &state)
{
    const int count = int(state.range(0));
    const bool warm = state.range(1) != 0;
    if (qEnvironmentVariableIsEmpty(recordedBatchReady) && !writeRecordedBatch(count)) {
        state.SkipWithError("no database");
        return;
    }
    paintAWindow();
    for (auto _ : state) {
        QTemporaryDir folder;
        state.PauseTiming();
        if (warm) {
            QTemporaryDir otherFolder;
            if (replayFile(recordedOtherPath(count), otherFolder.path()) <= 0) {
                state.SkipWithError("no recorded sheets");
                return;
            }
        }
        BatchMemory memory;
        memory.start();
        state.ResumeTiming();
        if (replayFile(recordedBatchPath(count), folder.path()) <= 0)
            state.SkipWithError("replay failed");
        state.PauseTiming();
        memory.report(state);
        state.ResumeTiming();
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        if (state.counters["sheets"] == 0)
            state.SkipWithError("nothing printed");
    }
}

// Runs `benchmark` with those arguments as the first work of a new process of this program and
// takes its time and memory.
void runInFreshProcess(benchmark::State &state, const QString &benchmark, const QProcessEnvironment &environment)
{
    const QString filter
        = QStringLiteral("--benchmark_filter=^%1/%2/%3/").arg(benchmark).arg(state.range(0)).arg(state.range(1));
    for (auto _ : state) {
        QProcess child;
        QProcessEnvironment childEnvironment = environment;
        childEnvironment.insert(QLatin1String(freshProcess), QStringLiteral("1"));
        child.setProcessEnvironment(childEnvironment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {filter, QStringLiteral("--benchmark_format=json")});
        if (!child.waitForFinished(600000) || child.exitCode() != 0) {
            state.SkipWithError("the child benchmark failed");
            return;
        }
        const QJsonArray runs = QJsonDocument::fromJson(child.readAllStandardOutput()).object().value("benchmarks").toArray();
        if (runs.isEmpty() || runs.first().toObject().value("error_occurred").toBool()) {
            state.SkipWithError("the child benchmark reported nothing");
            return;
        }
        const QJsonObject run = runs.first().toObject();
        state.SetIterationTime(run.value("real_time").toDouble() / 1000);
        for (const char *counter : {"peakMB", "peakGrowthMB", "fileGrowthMB", "sheets"})
            state.counters[counter] = run.value(QLatin1String(counter)).toDouble();
    }
}

// The batch in a process of its own. Second argument: 0 the batch as the first print, 1 the batch
// after one other record's print.
void BM_PrintBatchFreshProcess(benchmark::State &state)
{
    // The database is opened exclusively: the child can have it only once this process lets go.
    BenchDatabase::close();
    runInFreshProcess(state, QStringLiteral("BM_PrintBatch"), QProcessEnvironment::systemEnvironment());
}

// The floor's batch in a process of its own, from the sheets this process recorded.
void BM_PrintBatchFreshProcessFloor(benchmark::State &state)
{
    if (!writeRecordedBatch(int(state.range(0)))) {
        state.SkipWithError("no database");
        return;
    }
    BenchDatabase::close();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(recordedBatchReady), QStringLiteral("1"));
    runInFreshProcess(state, QStringLiteral("BM_PrintBatch_floor"), environment);
}

void fivePrints(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(5);
}

void oneBatch(benchmark::internal::Benchmark *b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1);
}

void freshProcesses(benchmark::internal::Benchmark *b)
{
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
}

const bool registered
    = registerWithFloor("BM_PrintOneSupplement", BM_PrintOneSupplement, BM_PrintOneSupplementFloor,
                        {{100}, {largeDatabase}}, fivePrints)
      && registerWithFloor("BM_PrintBatch", BM_PrintBatch, BM_PrintBatchFloor,
                           {{1, 0}, {100, 0}, {200, 0}, {1, 1}, {200, 1}}, oneBatch)
      && registerWithFloor("BM_PrintBatchFreshProcess", BM_PrintBatchFreshProcess, BM_PrintBatchFreshProcessFloor,
                           {{200, 0}, {200, 1}}, freshProcesses);

}
