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

private:
    // Prints the record to the queue, or to files when toFiles is set: then the files, in sheet order.
    QStringList print(ReportList::ReportType type, int sqlDocId, int sheets, bool toFiles);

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

void PrintQueueTest::blanks_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sqlDocId");
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("words");   // on the first sheet, placed as on a PDF printed to a file
    QTest::addColumn<QString>("qrCode");      // of the first sheet; empty when the blank has none

    QTest::newRow("diploma") << int(ReportList::Diploma) << ivanov << 1
                             << QStringList{"Иванов", "09.02.07", "Техник-программист", "Кузнецова"} << QString();
    QTest::newRow("diploma with honours") << int(ReportList::DiplomaWithHonours) << petrova << 1
                                          << QStringList{"Петрова", "ДУБЛИКАТ", "13.01.10"} << QString();
    QTest::newRow("supplement") << int(ReportList::Supplement) << ivanov << 1
                                << QStringList{"Иванов", "0001234"}
                                << QString("Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023 | профильный уровень | "
                                           "ООО «Вектор» | КОД 1.1 | результат: 85 из 100 баллов");
    QTest::newRow("supplement on two sheets")
        << int(ReportList::SupplementTwoSheets) << petrova << 2 << QStringList{"Петрова", "0005678"}
        << QString("Петрова Анна Викторовна | 112405 0005678 | 28.06.2024 | базовый уровень | "
                   "КОД 13.01.10-1-2024 | результат: 72 из 100 баллов");
}

void PrintQueueTest::blanks()
{
    QFETCH(int, type);
    QFETCH(int, sqlDocId);
    QFETCH(int, sheets);
    QFETCH(QStringList, words);
    QFETCH(QString, qrCode);

    QCOMPARE(print(ReportList::ReportType(type), sqlDocId, sheets, false), QStringList());
    queueJobs += sheets;
    const QStringList written = queue.waitForFiles(queueJobs);
    QVERIFY2(written.size() == queueJobs, qPrintable(queue.errorLog()));
    const QStringList queued = written.mid(queueJobs - sheets);

    // The same record printed to files shows where every word belongs on the sheet.
    const QStringList files = print(ReportList::ReportType(type), sqlDocId, sheets, true);
    QCOMPARE(files.size(), sheets);

    for (int sheet = 0; sheet < sheets; ++sheet)
        QCOMPARE(PrintOutput::pdfText(queued[sheet]).simplified(), PrintOutput::pdfText(files[sheet]).simplified());
    const QList<PrintOutput::Word> queuedWords = PrintOutput::pdfWords(queued.first());
    const QList<PrintOutput::Word> fileWords = PrintOutput::pdfWords(files.first());
    for (const QString &word : qAsConst(words)) {
        const QRectF got = PrintOutput::wordBox(queuedWords, word);
        const QRectF expected = PrintOutput::wordBox(fileWords, word);
        QVERIFY2(got.isValid() && expected.isValid(), qPrintable(word));
        const QPointF shift = got.center() - expected.center();
        QVERIFY2(qAbs(shift.x()) < 1.0 && qAbs(shift.y()) < 1.0,
                 qPrintable(QStringLiteral("%1 moved by %2, %3 mm").arg(word).arg(shift.x()).arg(shift.y())));
    }
    if (!qrCode.isEmpty()) {
        const QString png = queued.first() + QStringLiteral(".qr");
        QVERIFY(PrintOutput::pdfToPng(queued.first(), png, 300));
        QCOMPARE(PrintOutput::qrCodes(png + QStringLiteral(".png")), QStringList{qrCode});
    }
}

ZV_TEST_MAIN(PrintQueueTest)
#include "tst_printqueue.moc"
