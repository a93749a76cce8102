#include "engine.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "printqueue.h"
#include "testenvironment.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

// Records printed through a real CUPS queue by its name, as a college's printer receives them,
// and read back from the PDF the queue wrote.
class PrintQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void startLogListsTheQueue();
    void blanks_data();
    void blanks();
    void batchIsOneJobPerRecord();

private:
    // Prints the record to the queue, or to files when toFiles is set: then the files, in sheet order.
    QStringList print(ReportList::ReportType type, int sqlDocId, int sheets, bool toFiles);
    // The same for a list of one-sheet records printed as one batch.
    QStringList printBatch(ReportList::ReportType type, const QList<int> &sqlDocIds, bool toFiles);
    // Each sheet the queue wrote against the same sheet printed to a file.
    static void compareSheets(const QStringList &queued, const QStringList &files);
    // The share of the dark pixels of one picture that have a dark pixel of the other within a
    // third of a millimetre (at 100 dpi).
    static double inkFoundIn(const QImage &ink, const QImage &other);

    PrintQueue queue;
    std::unique_ptr<PrintJobRecorder> recorder;
    int queueJobs = 0;
};

namespace {

using PrintFixture::ivanov;
using PrintFixture::petrova;

// The first line of the log that starts with the prefix; waits for the program to write it.
QString waitForLogLine(const QString &logPath, const QString &prefix, QProcess &program)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 30000 && program.state() == QProcess::Running) {
        QFile log(logPath);
        if (log.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(log.readAll()).split(QLatin1Char('\n')))
                if (line.contains(prefix))
                    return line;
        }
        QTest::qWait(100);
    }
    return QString();
}

}

void PrintQueueTest::initTestCase()
{
    QString whyNot;
    if (!queue.start(&whyNot))
        QSKIP(qPrintable(QStringLiteral("no CUPS print queue here: ") + whyNot));
    if (!PrintOutput::startPrintTestCase())
        return;
    QString failed;
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
}

void PrintQueueTest::cleanup()
{
    if (recorder)
        PrintJobRecorder::finish(recorder);
}

void PrintQueueTest::startLogListsTheQueue()
{
    const QString root = TestEnvironment::instance()->root() + QStringLiteral("/program");
    QProcess program;
    program.setProcessEnvironment(TestEnvironment::childEnvironment(root, root + QStringLiteral("/data")));
    program.start(QStringLiteral(ZV_PROGRAM_PATH), QStringList());
    QVERIFY(program.waitForStarted());
    const QString line =
        waitForLogLine(root + QStringLiteral("/cfg/VuDadavaza/debug.txt"), QStringLiteral("AvailablePrinters:"), program);
    program.kill();
    program.waitForFinished();
    QVERIFY2(line.contains(QLatin1Char('"') + queue.name() + QLatin1Char('"')), qPrintable(line));
}

QStringList PrintQueueTest::print(ReportList::ReportType type, int sqlDocId, int sheets, bool toFiles)
{
    recorder.reset(new PrintJobRecorder);
    if (sheets > 1)
        recorder->answerer().expectBox(QString(), QStringLiteral("Переверните страницу!"));
    QStringList errors;
    {
        Engine engine;
        connect(&engine, qOverload<QString, QString>(&Engine::error), &engine,
                [&errors](const QString &text, const QString &) { errors << text; });
        if (toFiles)
            recorder->attach(engine);
        engine.onDocumentPrint(type, sqlDocId, false, false);
    }
    if (!errors.isEmpty())
        qWarning() << errors;
    return errors.isEmpty() && recorder->answerer().allAnswered() ? recorder->printedFiles() : QStringList{"failed"};
}

QStringList PrintQueueTest::printBatch(ReportList::ReportType type, const QList<int> &sqlDocIds, bool toFiles)
{
    recorder.reset(new PrintJobRecorder);
    Engine engine;
    if (toFiles)
        recorder->attach(engine);
    engine.onDocumentsPrint(type, sqlDocIds, false, false);
    return recorder->answerer().allAnswered() ? recorder->printedFiles() : QStringList{"failed"};
}

void PrintQueueTest::compareSheets(const QStringList &queued, const QStringList &files)
{
    QCOMPARE(queued.size(), files.size());
    for (int sheet = 0; sheet < files.size(); ++sheet) {
        QCOMPARE(PrintOutput::pdfPageCount(queued[sheet]), 1);
        const QImage expectedPicture = PrintOutput::rasterise(files[sheet], 100);
        const QImage gotPicture = PrintOutput::rasterise(queued[sheet], 100).transformed(QTransform().rotate(90));
        QCOMPARE(gotPicture.size(), expectedPicture.size());
        QVERIFY(PrintOutput::darkPixels(expectedPicture, expectedPicture.rect()) > 1000);
        const double expectedFound = inkFoundIn(expectedPicture, gotPicture);
        const double gotFound = inkFoundIn(gotPicture, expectedPicture);
        QVERIFY2(expectedFound > 0.93 && gotFound > 0.93,
                 qPrintable(QStringLiteral("sheet %1: %2 of the file's ink is on the queue's sheet, %3 of the "
                                           "queue's ink on the file's")
                                .arg(sheet + 1).arg(expectedFound).arg(gotFound)));
    }
}

double PrintQueueTest::inkFoundIn(const QImage &ink, const QImage &other)
{
    constexpr int reach = 1;
    const auto dark = [](const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; };
    int inked = 0;
    int found = 0;
    for (int y = reach; y < ink.height() - reach; ++y) {
        for (int x = reach; x < ink.width() - reach; ++x) {
            if (!dark(ink, x, y))
                continue;
            ++inked;
            bool near = false;
            for (int dy = -reach; dy <= reach && !near; ++dy)
                for (int dx = -reach; dx <= reach && !near; ++dx)
                    near = dark(other, x + dx, y + dy);
            found += near ? 1 : 0;
        }
    }
    return inked ? double(found) / inked : 0.0;
}

void PrintQueueTest::blanks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sqlDocId");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QString>("qrCode");   // of the first sheet; empty when the blank has none

    QTest::newRow("diploma") << int(ReportList::Diploma) << ivanov << 1 << QString();
    QTest::newRow("diploma with honours") << int(ReportList::DiplomaWithHonours) << petrova << 1 << QString();
    QTest::newRow("supplement") << int(ReportList::Supplement) << ivanov << 1
                                << QString("Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023 | профильный уровень | "
                                           "ООО «Вектор» | КОД 1.1 | результат: 85 из 100 баллов");
    QTest::newRow("supplement on two sheets")
        << int(ReportList::SupplementTwoSheets) << petrova << 2
        << QString("Петрова Анна Викторовна | 112405 0005678 | 28.06.2024 | базовый уровень | "
                   "КОД 13.01.10-1-2024 | результат: 72 из 100 баллов");
}

// The queue turns the job into PostScript and back into PDF, which keeps the glyphs and their places
// but not the letters they stand for (pdftotext reads neither its text nor its word boxes). Each sheet
// is compared as a picture with the same sheet printed to a file; the QR code is read from the queue's.
// A landscape sheet comes out on portrait paper, turned a quarter to the left, as a printer feeds it.
void PrintQueueTest::blanks()
{
    QFETCH(int, type);
    QFETCH(int, sqlDocId);
    QFETCH(int, sheets);
    QFETCH(QString, qrCode);

    QCOMPARE(print(ReportList::ReportType(type), sqlDocId, sheets, false), QStringList());
    queueJobs += sheets;
    const QStringList written = queue.waitForFiles(queueJobs);
    QVERIFY2(written.size() == queueJobs, qPrintable(queue.errorLog()));
    const QStringList queued = written.mid(queueJobs - sheets);

    const QStringList files = print(ReportList::ReportType(type), sqlDocId, sheets, true);
    QCOMPARE(files.size(), sheets);
    compareSheets(queued, files);
    if (QTest::currentTestFailed())
        return;
    if (!qrCode.isEmpty()) {
        const QString png = queued.first() + QStringLiteral(".qr");
        QVERIFY(PrintOutput::pdfToPng(queued.first(), png, 300));
        QCOMPARE(PrintOutput::qrCodes(png + QStringLiteral(".png")), QStringList{qrCode});
    }
}

// The records of a batch share one printer, and each record's sheet is still a job of its own.
void PrintQueueTest::batchIsOneJobPerRecord()
{
    const QList<int> records{ivanov, petrova, ivanov};
    QCOMPARE(printBatch(ReportList::Diploma, records, false), QStringList());
    queueJobs += records.size();
    const QStringList written = queue.waitForFiles(queueJobs);
    QVERIFY2(written.size() == queueJobs, qPrintable(queue.errorLog()));

    const QStringList files = printBatch(ReportList::Diploma, records, true);
    QCOMPARE(files.size(), records.size());
    compareSheets(written.mid(queueJobs - records.size()), files);
}

ZV_TEST_MAIN(PrintQueueTest)
#include "tst_printqueue.moc"
