/*
 * Counts contacts with a PrintServerContacts endpoint started in initTestCase. It checks that
 * printing into files through a recorder-attached Engine makes no contact, and that a previewed
 * batch sets the printer up exactly as often as a single record does. It also checks that merely
 * constructing a QPrinter registers a contact, which shows the other two checks can see contacts
 * at all. Every count is taken as a difference from the value read just before the work.
 */
#include "engine.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "printservercontacts.h"
#include "testenvironment.h"

#include <QPrinter>
#include <QtTest>

// Printing into files never waits on the print server: a print server address that only counts
// its contacts stands in for the college's.
class PrintServerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void printingToFilesLeavesTheServerAlone_data();
    void printingToFilesLeavesTheServerAlone();
    void batchSetsThePrinterUpOnce();
    void settingAPrinterUpContactsTheServer();

private:
    // Contacts made while the records go to the printer as one batch, each through its preview.
    int contactsOfPreviewedBatch(const QList<int> &records);

    // Started once in initTestCase; its count only grows, so tests compare differences rather than
    // absolute values.
    PrintServerContacts server;
    std::unique_ptr<PrintJobRecorder> recorder;
};

using PrintFixture::ivanov;
using PrintFixture::petrova;
using PrintFixture::sidorov;

void PrintServerTest::initTestCase()
{
    QVERIFY(server.start());
    if (!PrintOutput::startPrintTestCase())
        return;
    QString failed;
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
}

void PrintServerTest::cleanup()
{
    if (recorder)
        PrintJobRecorder::finish(recorder);
}

void PrintServerTest::printingToFilesLeavesTheServerAlone_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<int>>("records");
    QTest::addColumn<int>("sheets");
    QTest::newRow("one diploma") << int(ReportList::Diploma) << QList<int>{ivanov} << 1;
    QTest::newRow("one supplement on two blanks") << int(ReportList::SupplementTwoSheets) << QList<int>{petrova} << 2;
    QTest::newRow("a batch of supplements")
        << int(ReportList::SupplementTwoSheets)
        << QList<int>{ivanov, petrova, sidorov, ivanov, petrova, sidorov, ivanov, petrova, sidorov, ivanov} << 20;
}

void PrintServerTest::printingToFilesLeavesTheServerAlone()
{
    QFETCH(int, type);
    QFETCH(QList<int>, records);
    QFETCH(int, sheets);
    recorder.reset(new PrintJobRecorder);
    const bool batch = records.size() > 1;
    // More sheets than records means the job pauses for the operator. A batch asks for the printed
    // pages to be put back in the tray, and a single record asks for the page to be turned. For
    // example, ten two-sheet supplements give 20 sheets, so the batch box is expected.
    if (sheets > records.size())
        recorder->answerer().expectBox(QString(), batch ? QStringLiteral("Переложите напечатанные страницы обратно в лоток.")
                                                        : QStringLiteral("Переверните страницу!"));
    const int contactsBefore = server.count();
    {
        Engine engine;
        recorder->attach(engine);
        if (batch)
            engine.onDocumentsPrint(ReportList::ReportType(type), records, false, false);
        else
            engine.onDocumentPrint(ReportList::ReportType(type), records.first(), false, false);
    }
    QCOMPARE(recorder->printedFiles().size(), sheets);
    QVERIFY(recorder->errors().isEmpty());
    QCOMPARE(server.count() - contactsBefore, 0);
}

int PrintServerTest::contactsOfPreviewedBatch(const QList<int> &records)
{
    recorder.reset(new PrintJobRecorder);
    // Each record's print preview dialog is expected and rejected, so the batch is set up but
    // nothing is printed.
    for (int i = 0; i < records.size(); ++i)
        recorder->answerer().expectAnyAndReject("QPrintPreviewDialog");
    const int contactsBefore = server.count();
    {
        Engine engine;
        engine.onDocumentsPrint(ReportList::Diploma, records, false, true);
    }
    const bool allShown = recorder->answerer().allAnswered();
    // Finished here because the helper runs twice within one test. A result of -1 marks a run
    // where some preview never appeared, and it can never equal the positive single-record count.
    PrintJobRecorder::finish(recorder);
    return allShown ? server.count() - contactsBefore : -1;
}

// The printer is set up for the batch, not for every record in it.
void PrintServerTest::batchSetsThePrinterUpOnce()
{
    const int oneRecord = contactsOfPreviewedBatch({ivanov});
    QVERIFY(oneRecord > 0);
    // Four records, one of them repeated, must cost exactly as many contacts as one record.
    QCOMPARE(contactsOfPreviewedBatch({ivanov, petrova, sidorov, petrova}), oneRecord);
}

// The server above would see a printer being set up: the test would notice printing that asks it.
void PrintServerTest::settingAPrinterUpContactsTheServer()
{
    const int contactsBefore = server.count();
    // Constructing a printer alone must raise the count; otherwise a zero difference in the other
    // tests would prove nothing.
    QPrinter printer(QPrinter::ScreenResolution);
    QVERIFY(server.count() > contactsBefore);
}

ZV_TEST_MAIN(PrintServerTest)
#include "tst_printserver.moc"
