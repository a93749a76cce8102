// One supplement fed and printed to PDF at 100 and at 50,000 records, and batches at 50,000
// records with their time and peak memory, the memory also in a fresh process.
#include "benchdatabase.h"

#include "database/database.h"
#include "engine.h"
#include "print/reportlist.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int largeDatabase = 50000;

// Presses the default button of every message box (the prompts between sheets, the overflow question).
class BoxPresser
{
public:
    BoxPresser()
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            QAbstractButton *button = box->defaultButton();
            if (!button)
                button = box->buttons().value(0);
            if (button)
                button->click();
        });
        timer.start();
    }

private:
    QTimer timer;
};

bool openWithTemplates(int records)
{
    if (!BenchDatabase::open(records))
        return false;
    if (ReportList::entries().isEmpty())
        ReportList::init();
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

// Lets VmHWM measure from now on.
void resetPeakMemory()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Every sheet into its own PDF file of a fresh folder.
void printToFiles(Engine &engine, const QTemporaryDir &folder)
{
    const QString path = folder.path();
    engine.setSheetOutputFile([path](int sqlDocId, int sheet) {
        return path + QStringLiteral("/%1-%2.pdf").arg(sqlDocId).arg(sheet);
    });
}

void BM_PrintOneSupplement(benchmark::State &state)
{
    const int records = int(state.range(0));
    if (!openWithTemplates(records)) {
        state.SkipWithError("no database");
        return;
    }
    BoxPresser presser;
    const int id = BenchDatabase::middleRecord(records);
    for (auto _ : state) {
        QTemporaryDir folder;
        Engine engine;
        printToFiles(engine, folder);
        engine.onDocumentPrint(ReportList::SupplementTwoSheets, id, false, false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
    }
}

void BM_PrintBatch(benchmark::State &state)
{
    const int count = int(state.range(0));
    if (!openWithTemplates(largeDatabase)) {
        state.SkipWithError("no database");
        return;
    }
    BoxPresser presser;
    QList<int> ids;
    for (int i = 0; i < count; ++i)
        ids << 1 + i * (largeDatabase / count);
    for (auto _ : state) {
        QTemporaryDir folder;
        Engine engine;
        printToFiles(engine, folder);
        state.PauseTiming();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const qint64 before = memoryKb("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        engine.onDocumentsPrint(ReportList::SupplementTwoSheets, ids, false, false);
        state.PauseTiming();
        state.counters["peakMB"] = memoryKb("VmHWM:") / 1024.0;
        state.counters["peakGrowthMB"] = (memoryKb("VmHWM:") - before) / 1024.0;
        state.counters["sheets"] = QDir(folder.path()).entryList({"*.pdf"}).size();
        state.ResumeTiming();
    }
}

// The batch as the first work of a new process of this program: what earlier benchmarks left
// allocated cannot hide the batch's own growth.
void BM_PrintBatchFreshProcess(benchmark::State &state)
{
    const QString filter = QStringLiteral("--benchmark_filter=^BM_PrintBatch/%1/").arg(state.range(0));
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
        for (const char *counter : {"peakMB", "peakGrowthMB", "sheets"})
            state.counters[counter] = run.value(QLatin1String(counter)).toDouble();
    }
}

}

BENCHMARK(BM_PrintOneSupplement)->Arg(100)->Arg(largeDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_PrintBatch)->Arg(1)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PrintBatchFreshProcess)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
