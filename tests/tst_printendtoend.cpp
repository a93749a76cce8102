/*
 * Prints the default templates, installed once per test case, through an Engine whose jobs a
 * PrintJobRecorder turns into PDF files. It then checks each sheet's text, row order and QR code
 * against fixture records and their database rows. Each test gets a fresh recorder in init(), and
 * cleanup() hands it to PrintJobRecorder::finish. print() attaches that recorder to a new Engine
 * and returns only the files of jobs recorded after the call began. Expected message boxes are
 * registered on the recorder's answerer before printing, and tests check afterwards that every
 * expected box was answered or that none was seen.
 */
#include "database/database.h"
#include "engine.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QtTest>

// The shipped default templates, filled from a fixture database and printed to PDF.
class PrintEndToEndTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void diplomas_data();
    void diplomas();
    void supplementOnOneSheet();
    void supplementOnTwoSheets();
    void longSupplementDoesNotFitOneSheet();

private:
    // Modal boxes on the way are answered by the test's answerer.
    QStringList print(ReportList::ReportType type, int sqlDocId, bool background = false);
    // Reads one column of the ViewSpoDetails rows for a record, turning a literal backslash-n into
    // a newline and simplifying white space so the values can be matched against extracted PDF
    // text.
    static QStringList hoursRows(int sqlDocId, int column);
    // Fails the calling test unless every row is found in the text, each one after the end of the
    // previous match.
    static void verifyRowsInOrder(const QString &text, const QStringList &rows);

    // Its answerer answers the boxes each test expects; any other box fails the test.
    std::unique_ptr<PrintJobRecorder> recorder;
};

namespace {
using PrintFixture::ivanov;
using PrintFixture::petrova;

// Returns PrintOutput::pdfTexts unchanged; the row-order checks pass raw as true, and the content
// checks pass false.
QString simplifiedText(const QStringList &pdfs, bool raw)
{
    return PrintOutput::pdfTexts(pdfs, raw);
}
}

void PrintEndToEndTest::initTestCase()
{
    // When startPrintTestCase returns false, the templates are not installed and the function
    // returns without failing.
    if (!PrintOutput::startPrintTestCase())
        return;
    QString failed;
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
}

void PrintEndToEndTest::init()
{
    recorder.reset(new PrintJobRecorder);
}

void PrintEndToEndTest::cleanup()
{
    PrintJobRecorder::finish(recorder);
}

// The PDF files of the printed sheets, in printing order.
QStringList PrintEndToEndTest::print(ReportList::ReportType type, int sqlDocId, bool background)
{
    // Jobs recorded before this call are skipped, because printedFiles(firstJob) starts at this
    // index, so only the sheets of this call are returned.
    const int firstJob = recorder->jobs().size();
    Engine engine;
    // The recorder has to be attached before onDocumentPrint to capture the job; the Engine is
    // destroyed when print() returns.
    recorder->attach(engine);
    engine.onDocumentPrint(type, sqlDocId, background, false);
    return recorder->printedFiles(firstJob);
}

QStringList PrintEndToEndTest::hoursRows(int sqlDocId, int column)
{
    QStringList rows;
    // The record id is formatted straight into the query, and rows come back in the order the view
    // yields them, which verifyRowsInOrder then expects on the sheet.
    QSqlQuery query(QStringLiteral("SELECT * FROM ViewSpoDetails WHERE spoId = %1").arg(sqlDocId));
    while (query.next())
        rows << query.value(column).toString().replace(QLatin1String("\\n"), QLatin1String("\n")).simplified();
    return rows;
}

void PrintEndToEndTest::verifyRowsInOrder(const QString &text, const QStringList &rows)
{
    // Guards against a near-empty table, on which an order check would pass trivially.
    QVERIFY(rows.size() > 10);
    int position = 0;
    for (const QString &row : rows) {
        // Searching from the end of the last match makes order count: for rows A then B and the
        // text "B A", A is found at 2, the search resumes at 3, and B is not found.
        const int found = text.indexOf(row, position);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("row '%1' missing or out of order").arg(row)));
        position = found + row.size();
    }
}

void PrintEndToEndTest::diplomas_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sqlDocId");
    QTest::addColumn<QStringList>("texts");

    // The type column takes a raw ReportType value, cast back in diplomas(); the second column is
    // the fixture record printed.
    QTest::newRow("diploma") << 401 << ivanov
                             << QStringList{"Иванов", "Пётр Сергеевич", "по специальности", "09.02.07",
                                            "Информационные системы и программирование", "Техник-программист",
                                            "125", "30 июня 2023", "20 июня 2023", "Кузнецова М.П.",
                                            "Сидоров А.И.", "Колледж связи и информатики", "г. Вологда"};
    QTest::newRow("diploma with honours, duplicate")
        << 404 << petrova
        << QStringList{"Петрова", "Анна Викторовна", "ДУБЛИКАТ", "по профессии", "13.01.10", "231",
                       "28 июня 2024", "18 июня 2024", "Кузнецова М.П.", "Сидоров А.И."};
}

void PrintEndToEndTest::diplomas()
{
    QFETCH(int, type);
    QFETCH(int, sqlDocId);
    QFETCH(QStringList, texts);
    const QStringList pdfs = print(ReportList::ReportType(type), sqlDocId);
    QVERIFY(recorder->errors().isEmpty());
    QCOMPARE(pdfs.size(), 1);
    const QString text = simplifiedText(pdfs, false);
    for (const QString &expected : qAsConst(texts))
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in: ") + text));
    // A diploma must print without any message box being shown.
    QVERIFY(recorder->answerer().seen().isEmpty());
}

void PrintEndToEndTest::supplementOnOneSheet()
{
    const QStringList pdfs = print(ReportList::Supplement, ivanov);
    QVERIFY(recorder->errors().isEmpty());
    QCOMPARE(pdfs.size(), 1);
    QVERIFY2(recorder->answerer().seen().isEmpty(), "a short table fits the sheet without a question");

    const QString text = simplifiedText(pdfs, false);
    for (const char *expected : {"Иванов", "Пётр", "Сергеевич", "112404 0001234", "125", "30 июня 2023",
                                 "05 июня 2003", "к диплому о среднем профессиональном образовании"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
    // This record's one-sheet supplement must not carry the honours wording.
    QVERIFY(!text.contains(QStringLiteral("с отличием")));
    // Column 1 must appear in view order in the raw text, while column 2 values only need to be
    // present in the non-raw text.
    verifyRowsInOrder(simplifiedText(pdfs, true), hoursRows(ivanov, 1));
    for (const QString &hours : hoursRows(ivanov, 2))
        QVERIFY2(text.contains(hours), qPrintable(hours));

    // Rendered at 300 dpi; pdfToPng appends ".png" to the path it is given, which is why the next
    // line reads "supplement.png".
    QVERIFY(PrintOutput::pdfToPng(pdfs.first(), recorder->filePath(QStringLiteral("supplement")), 300));
    QCOMPARE(PrintOutput::qrCodes(recorder->filePath(QStringLiteral("supplement.png"))),
             QStringList{"Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023 | профильный уровень | "
                         "ООО «Вектор» | КОД 1.1 | результат: 85 из 100 баллов"});
}

void PrintEndToEndTest::supplementOnTwoSheets()
{
    // Registered before printing because the two-sheet job stops between sheets to ask for the
    // page to be turned; allAnswered() later confirms the box appeared.
    recorder->answerer().expectBox(QString(), QStringLiteral("Переверните страницу!"));
    const QStringList pdfs = print(ReportList::SupplementTwoSheets, petrova);
    QVERIFY(recorder->errors().isEmpty());
    QVERIFY(recorder->answerer().allAnswered());
    QCOMPARE(pdfs.size(), 2);

    // Sheet 0 is the face and sheet 1 the back; each is read on its own, so a text that lands on
    // the wrong sheet fails.
    const QString face = simplifiedText({pdfs[0]}, false);
    for (const char *expected : {"Петрова", "Анна", "Викторовна", "112405 0005678", "231", "ДУБЛИКАТ",
                                 "к диплому о среднем профессиональном образовании", "с отличием"})
        QVERIFY2(face.contains(QString::fromUtf8(expected)), expected);
    const QString back = simplifiedText({pdfs[1]}, false);
    for (const char *expected : {"Расчёт освещения цеха", "Монтаж щита управления", "Курсовые работы выполнены",
                                 "Демонстрационный экзамен"})
        QVERIFY2(back.contains(QString::fromUtf8(expected)), expected);
    // Row order is checked across both sheets' text joined in printing order.
    verifyRowsInOrder(simplifiedText(pdfs, true), hoursRows(petrova, 1));

    QVERIFY(PrintOutput::pdfToPng(pdfs.first(), recorder->filePath(QStringLiteral("face")), 300));
    QCOMPARE(PrintOutput::qrCodes(recorder->filePath(QStringLiteral("face.png"))),
             QStringList{"Петрова Анна Викторовна | 112405 0005678 | 28.06.2024 | базовый уровень | "
                         "КОД 13.01.10-1-2024 | результат: 72 из 100 баллов"});
}

void PrintEndToEndTest::longSupplementDoesNotFitOneSheet()
{
    // The box is answered No, so the supplement that does not fit one sheet is abandoned and no
    // file is expected.
    recorder->answerer().expectBox(QStringLiteral("Внимание!"), QStringLiteral("Данные таблиц не помещаются"),
                        QDialogButtonBox::No);
    const QStringList pdfs = print(ReportList::Supplement, petrova);
    QVERIFY(recorder->answerer().allAnswered());
    QVERIFY(pdfs.isEmpty());
}

ZV_TEST_MAIN(PrintEndToEndTest)
#include "tst_printendtoend.moc"
