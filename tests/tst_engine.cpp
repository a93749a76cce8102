/*
 * Drives Engine's print requests, onDocumentPrint for one record and onDocumentsPrint for a batch,
 * against templates written as JSON into the data path's reports folder before each call. A
 * PrintJobRecorder, made fresh in init and attached in printWith, gathers the PDF jobs, the error
 * boxes and the message boxes its ModalAnswerer answered. printedMarks reads each job's PDF text
 * back to get the sheet marks in print order. Requisites changed through setRequisite are saved on
 * their first change and written back in cleanup, after the recorder is finished. Tests that need
 * their own output path call setSheetOutputFile themselves and attach the recorder only when they
 * need its file names.
 */
#include "database/database.h"
#include "engine.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "ZvReport/reportpage.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

// Print requests against small templates that mark every sheet with the
// student's surname, printed into one PDF file per sheet.
class EngineTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Removing and recreating the reports folder ensures no template survives from an earlier
    // test; the tests that expect a template to be absent rely on this.
    void init();
    // The recorder is finished before the saved requisite values are written back, and the map is
    // then cleared for the next test.
    void cleanup();

    void catalogue();
    void reportFilePathPerType_data();
    void reportFilePathPerType();
    void printsEverySheetWithPrompts_data();
    void printsEverySheetWithPrompts();
    void eachTypePrintsItsOwnTemplate_data();
    void eachTypePrintsItsOwnTemplate();
    void batchPrintsSheetPasses_data();
    void batchPrintsSheetPasses();
    void missingTemplateIsReported_data();
    void missingTemplateIsReported();
    void brokenTemplateStops();
    void brokenTemplateStopsBatchOnce();
    void templateWithoutSheetsIsReported_data();
    void templateWithoutSheetsIsReported();
    void hugeBackgroundIsRefused();
    void missingRecordStops();
    void missingRecordsAreAskedAboutFirst_data();
    void missingRecordsAreAskedAboutFirst();
    void batchOfMissingRecordsPrintsNothing();
    void batchFreesEachRecordsPage();
    void logLinesNameTheirPlace();
    void negativeIdPrintsNothing();
    void unwritableFileStopsBatchOnce();
    void declinedOverflowDropsRecordFromLaterSheets();
    void batchAsksAboutBackgroundOnce_data();
    void batchAsksAboutBackgroundOnce();
    void previewShowsEachRecord();
    void backgroundPictureOfTemplate();
    void emptyRequisitesAreAskedAbout_data();
    void emptyRequisitesAreAskedAbout();
    void requisitesTheTemplateDoesNotPrintAreNotAsked();

private:
    // A non-empty mark is appended after the sheet number, so a test can tell which template file
    // a sheet came from.
    void writeTemplate(ReportList::ReportType type, int sheets, const QString &mark = QString());
    void writeOverflowTemplate(ReportList::ReportType type);
    QStringList printedMarks() const;
    // Fails unless every box the test expected was answered and no box arrived that was not
    // expected; either failure lists the unexpected box texts.
    void printWith(const std::function<void(Engine &)> &request);
    // The fixture's requisites come back after each test.
    void setRequisite(const QString &key, const QString &value);
    // Holds each key's value from before the test's first change to it; later changes to the same
    // key leave the saved value alone.
    QMap<QString, QString> savedRequisites;

    // Its answerer answers the boxes each test expects; any other box fails the test.
    std::unique_ptr<PrintJobRecorder> recorder;
};

namespace {
using PrintFixture::ivanov;
using PrintFixture::petrova;
using PrintFixture::sidorov;

QString reportsFolder()
{
    return Database::dataPath() + QStringLiteral("/reports");
}

QJsonObject textField(double y, const QString &id)
{
    return QJsonObject{{"x", 20.0}, {"y", y}, {"width", 250.0}, {"height", 12.0}, {"id", id}, {"alignFlags", 0x21}};
}

QString templatePath(ReportList::ReportType type)
{
    // The file name is the catalogue's templateId plus ".zvrpt"; only types present in the
    // catalogue are passed here.
    return reportsFolder() + QStringLiteral("/%1.zvrpt").arg(ReportList::find(type)->templateId);
}
}

void EngineTest::initTestCase()
{
    PrintOutput::startPrintTestCase();
}

void EngineTest::init()
{
    recorder.reset(new PrintJobRecorder);
    QDir(reportsFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(reportsFolder()));
}

void EngineTest::cleanup()
{
    PrintJobRecorder::finish(recorder);
    for (auto it = savedRequisites.cbegin(); it != savedRequisites.cend(); ++it)
        QVERIFY(Database::setVariable(it.key(), it.value()));
    savedRequisites.clear();
}

void EngineTest::setRequisite(const QString &key, const QString &value)
{
    if (!savedRequisites.contains(key))
        savedRequisites.insert(key, Database::variable(key));
    QVERIFY(Database::setVariable(key, value));
}

// Sheet k of the canvas starts k page heights (210 mm on landscape A4) further down.
void EngineTest::writeTemplate(ReportList::ReportType type, int sheets, const QString &mark)
{
    QJsonArray fields;
    for (int sheet = 0; sheet < sheets; ++sheet)
        fields.append(textField(sheet * 210.0 + 20.0,
                                QStringLiteral("$V{Last_Name} лист %1 %2").arg(sheet + 1).arg(mark)));
    const QJsonObject json{{"orientation", 1}, {"pagesCount", sheets}, {"textFields", fields}};
    QVERIFY(TestFiles::writeJson(templatePath(type), json));
}

// Places for 60 mm of rows: the long table of record 1 does not fit, the short one of record 3 does.
void EngineTest::writeOverflowTemplate(ReportList::ReportType type)
{
    const QJsonObject table{{"x", 20.0},
                            {"y", 60.0},
                            {"headerIsVisible", false},
                            {"columnCount", 1},
                            {"rowHeight", 5.0},
                            {"mModelName", "ViewSpoDetails"},
                            {"drawBorders", true},
                            {"columnsWidth", QJsonArray{120.0}},
                            {"headerNames", QJsonArray{"Предмет"}},
                            {"columnIds", QJsonArray{"$D{ViewSpoDetails.col1}"}},
                            {"columnsAlign", QJsonArray{1}},
                            {"splitsCount", 1},
                            {"maxSplitHeight", QJsonArray{60.0}},
                            {"splitX", QJsonArray{0.0}},
                            {"splitY", QJsonArray{0.0}}};
    // Two sheets, with the text fields at 20 and 230 mm so each sheet carries its own mark; the
    // table sits on sheet 1.
    const QJsonObject json{{"orientation", 1},
                           {"pagesCount", 2},
                           {"textFields", QJsonArray{textField(20.0, "$V{Last_Name} лист 1 "),
                                                     textField(230.0, "$V{Last_Name} лист 2 ")}},
                           {"tableFields", QJsonArray{table}}};
    QVERIFY(TestFiles::writeJson(templatePath(type), json));
}

void EngineTest::printWith(const std::function<void(Engine &)> &request)
{
    Engine engine;
    recorder->attach(engine);
    request(engine);
    const ModalAnswerer &answerer = recorder->answerer();
    QVERIFY2(answerer.allAnswered(), qPrintable(answerer.unexpected().join(QLatin1Char('\n'))));
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join(QLatin1Char('\n'))));
}

// The "<surname> лист N" marks of the printed sheets, in the order the jobs were printed.
QStringList EngineTest::printedMarks() const
{
    // Captures one non-space word, " лист " and a single digit, so sheet numbers above 9 would be
    // cut to their first digit.
    static const QRegularExpression mark(QStringLiteral("(\\S+ лист \\d)"));
    QStringList marks;
    for (const PrintJobRecorder::Job &job : recorder->jobs()) {
        // Jobs whose file was never written add no mark at all.
        if (!QFile::exists(job.path))
            continue;
        const QRegularExpressionMatch match = mark.match(PrintOutput::pdfText(job.path));
        // A PDF without a mark adds "?", so the list still shows that the job was printed.
        marks << (match.hasMatch() ? match.captured(1) : QStringLiteral("?"));
    }
    return marks;
}

// Four entries in type order 401 to 404, each with a filler; types 400 and 0 are not in the
// catalogue, so find returns null for them.
void EngineTest::catalogue()
{
    const QList<ReportInfo> &entries = ReportList::entries();
    QCOMPARE(entries.size(), 4);
    const QList<QPair<int, QString>> expected{{401, "id120"}, {402, "id121"}, {403, "id121double"}, {404, "id124"}};
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(int(entries[i].type), expected[i].first);
        QCOMPARE(entries[i].templateId, expected[i].second);
        QVERIFY(entries[i].filler);
        QCOMPARE(ReportList::find(expected[i].first)->templateId, expected[i].second);
    }
    QCOMPARE(entries[0].shortTitle, QStringLiteral("Бланк диплома о среднем профессиональном образовании"));
    QCOMPARE(entries[3].fullTitle, QStringLiteral("Бланк диплома о среднем профессиональном образовании с отличием "
                                                  "(Приказ № 390 от 02.06.2022г.)"));
    // The two-sheet entry's full title is the supplement's title plus a warning line about two
    // copies.
    QCOMPARE(entries[2].fullTitle, entries[1].fullTitle + QStringLiteral("\nДва экземпляра бланка!"));
    QVERIFY(!ReportList::find(400));
    QVERIFY(!ReportList::find(0));
}

void EngineTest::reportFilePathPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("diploma") << 401 << "id120.zvrpt";
    QTest::newRow("supplement") << 402 << "id121.zvrpt";
    QTest::newRow("two sheets") << 403 << "id121double.zvrpt";
    QTest::newRow("honours") << 404 << "id124.zvrpt";
}

void EngineTest::reportFilePathPerType()
{
    QFETCH(int, type);
    QFETCH(QString, fileName);
    // The path is the data path's reports folder plus the templateId and ".zvrpt", for each of the
    // four types.
    QCOMPARE(Engine::reportFilePath(ReportList::ReportType(type)), Database::dataPath() + "/reports/" + fileName);
}

// One sheet asks nothing; before sheet 2 the user is told to turn the page, and before sheet 3 to
// insert the next sheet. Both prompts have an empty title.
void EngineTest::printsEverySheetWithPrompts_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("prompts");
    QTest::newRow("one sheet") << 1 << QStringList();
    QTest::newRow("two sheets") << 2 << QStringList{"Переверните страницу!"};
    QTest::newRow("three sheets") << 3 << QStringList{"Переверните страницу!", "Вставьте следующий лист"};
}

void EngineTest::printsEverySheetWithPrompts()
{
    QFETCH(int, sheets);
    QFETCH(QStringList, prompts);
    writeTemplate(ReportList::Supplement, sheets);
    for (const QString &prompt : prompts)
        recorder->answerer().expectBox(QString(), prompt);

    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Supplement, ivanov, false, false); });

    QStringList expected;
    for (int sheet = 1; sheet <= sheets; ++sheet)
        expected << QStringLiteral("Иванов лист %1").arg(sheet);
    QCOMPARE(printedMarks(), expected);
    // The prompts must appear in exactly this order, with nothing else in between.
    QCOMPARE(recorder->answerer().seenTexts(), prompts);
    QVERIFY(recorder->errors().isEmpty());
}

void EngineTest::eachTypePrintsItsOwnTemplate_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("401") << 401;
    QTest::newRow("402") << 402;
    QTest::newRow("403") << 403;
    QTest::newRow("404") << 404;
}

// Every type's template is written with its own templateId as the mark, so a sheet printed from
// the wrong file would show the other id.
void EngineTest::eachTypePrintsItsOwnTemplate()
{
    QFETCH(int, type);
    for (const ReportInfo &info : ReportList::entries())
        writeTemplate(info.type, 1, info.templateId + QStringLiteral("-шаблон"));
    printWith(
        [type](Engine &engine) { engine.onDocumentPrint(ReportList::ReportType(type), sidorov, false, false); });
    QCOMPARE(recorder->jobs().size(), 1);
    const QString text = PrintOutput::pdfText(recorder->jobs().first().path);
    QVERIFY2(text.contains(QStringLiteral("Сидоров лист 1 %1-шаблон").arg(ReportList::find(type)->templateId)),
             qPrintable(text));
}

// A batch prints sheet by sheet: the first pass goes through the records in order and the second
// pass in reverse, so the printed stack can go back into the tray without reordering. The third
// pass goes forward again. For three sheets, ivanov, petrova, sidorov print sheet 1, then sidorov,
// petrova, ivanov print sheet 2, then the first order prints sheet 3.
void EngineTest::batchPrintsSheetPasses_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<QStringList>("prompts");
    QTest::addColumn<QStringList>("marks");

    QTest::newRow("one sheet") << 1 << QStringList() << QStringList{"Иванов лист 1", "Петрова лист 1", "Сидоров лист 1"};
    QTest::newRow("two sheets") << 2 << QStringList{"Переложите напечатанные страницы обратно в лоток."}
                                << QStringList{"Иванов лист 1", "Петрова лист 1", "Сидоров лист 1",
                                               "Сидоров лист 2", "Петрова лист 2", "Иванов лист 2"};
    QTest::newRow("three sheets") << 3
                                  << QStringList{"Переложите напечатанные страницы обратно в лоток.",
                                                 "Вставьте следующий лист"}
                                  << QStringList{"Иванов лист 1", "Петрова лист 1", "Сидоров лист 1",
                                                 "Сидоров лист 2", "Петрова лист 2", "Иванов лист 2",
                                                 "Иванов лист 3", "Петрова лист 3", "Сидоров лист 3"};
}

void EngineTest::batchPrintsSheetPasses()
{
    QFETCH(int, sheets);
    QFETCH(QStringList, prompts);
    QFETCH(QStringList, marks);
    writeTemplate(ReportList::SupplementTwoSheets, sheets);
    for (const QString &prompt : prompts)
        recorder->answerer().expectBox(QString(), prompt);

    printWith([](Engine &engine) {
        engine.onDocumentsPrint(ReportList::SupplementTwoSheets, {ivanov, petrova, sidorov}, false, false);
    });

    QCOMPARE(printedMarks(), marks);
    QCOMPARE(recorder->answerer().seenTexts(), prompts);
    // Every prompt in a batch has an empty title, unlike the warning boxes titled "Внимание!".
    for (const ModalAnswerer::Seen &seen : recorder->answerer().seen())
        QVERIFY(seen.title.isEmpty());
}

void EngineTest::missingTemplateIsReported_data()
{
    QTest::addColumn<bool>("batch");
    QTest::newRow("one record") << false;
    QTest::newRow("several records") << true;
}

// In the batch case the background flag is set, yet no background question is expected, so the
// absent template is reported before that question would come.
void EngineTest::missingTemplateIsReported()
{
    QFETCH(bool, batch);
    printWith([batch](Engine &engine) {
        if (batch)
            engine.onDocumentsPrint(ReportList::DiplomaWithHonours, {ivanov, petrova}, true, false);
        else
            engine.onDocumentPrint(ReportList::DiplomaWithHonours, ivanov, false, false);
    });
    // One error for the whole request, which names the full template path, and no job at all.
    QCOMPARE(recorder->errors().size(), 1);
    QCOMPARE(recorder->errors().first().text,
             QStringLiteral("Шаблон отчёта %1 не найден.").arg(reportsFolder() + QStringLiteral("/id124.zvrpt")));
    QCOMPARE(recorder->errors().first().title, QStringLiteral("Ошибка"));
    QVERIFY(recorder->jobs().isEmpty());
}

// One box names the file and why it did not load; nothing is printed.
void EngineTest::brokenTemplateStops()
{
    // Truncated JSON, so the file exists but cannot be parsed.
    QFile file(templatePath(ReportList::Diploma));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{ \"pagesCount\": 1, \"textFields\": [");
    file.close();

    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, ivanov, false, false); });

    QVERIFY2(recorder->answerer().seen().isEmpty(), "the loader shows no box of its own");
    QCOMPARE(recorder->errors().size(), 1);
    const QString text = recorder->errors().first().text;
    QVERIFY2(text.startsWith(QStringLiteral("Шаблон отчёта %1 имеет неверный формат.\nОшибка в содержимом файла: ")
                                 .arg(templatePath(ReportList::Diploma))),
             qPrintable(text));
    QCOMPARE(recorder->errors().first().title, QStringLiteral("Ошибка"));
    QVERIFY2(recorder->jobs().isEmpty(), "nothing is printed from a template that did not load");
}

// Three records but one error: the template is loaded once for the batch and not once per record.
void EngineTest::brokenTemplateStopsBatchOnce()
{
    QFile file(templatePath(ReportList::Diploma));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not a template");
    file.close();

    printWith([](Engine &engine) {
        engine.onDocumentsPrint(ReportList::Diploma, {ivanov, petrova, sidorov}, false, false);
    });

    QVERIFY(recorder->answerer().seen().isEmpty());
    QCOMPARE(recorder->errors().size(), 1);
    QVERIFY(recorder->errors().first().text.contains(QStringLiteral("имеет неверный формат.\nОшибка в содержимом")));
    QVERIFY(recorder->jobs().isEmpty());
}

void EngineTest::templateWithoutSheetsIsReported_data()
{
    QTest::addColumn<int>("sheets");
    QTest::addColumn<bool>("batch");
    QTest::newRow("0, one record") << 0 << false;
    QTest::newRow("-3, one record") << -3 << false;
    QTest::newRow("0, batch") << 0 << true;
}

// A page count of 0 or a negative one gives the same single error, for one record and for a batch.
void EngineTest::templateWithoutSheetsIsReported()
{
    QFETCH(int, sheets);
    QFETCH(bool, batch);
    QVERIFY(TestFiles::writeJson(templatePath(ReportList::Diploma),
                                 QJsonObject{{"pagesCount", sheets}, {"textFields", QJsonArray{textField(20, "x")}}}));
    printWith([batch](Engine &engine) {
        if (batch)
            engine.onDocumentsPrint(ReportList::Diploma, {ivanov, petrova}, false, false);
        else
            engine.onDocumentPrint(ReportList::Diploma, ivanov, false, false);
    });
    QCOMPARE(recorder->errors().size(), 1);
    QCOMPARE(recorder->errors().first().text,
             QStringLiteral("В шаблоне отчёта %1 нет ни одного листа: печатать нечего.")
                 .arg(templatePath(ReportList::Diploma)));
    QVERIFY(recorder->jobs().isEmpty());
}

// Its size comes from the picture's header: 30000 × 30000 pixels would take 3.5 GB once decoded.
void EngineTest::hugeBackgroundIsRefused()
{
    QByteArray png;
    {
        // A one-bit 30000 × 1 picture makes a small PNG, yet its width alone passes the limit of
        // 10000 per side, which is all the refusal needs.
        QImage picture(30000, 1, QImage::Format_Mono);
        picture.fill(0);
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(picture.save(&buffer, "PNG"));
    }
    QVERIFY(TestFiles::writeJson(templatePath(ReportList::Diploma),
                                 QJsonObject{{"pagesCount", 1}, {"backgroundImage", QString::fromLatin1(png.toBase64())}}));
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, ivanov, false, false); });
    QCOMPARE(recorder->errors().size(), 1);
    QCOMPARE(recorder->errors().first().text,
             QStringLiteral("Шаблон отчёта %1 имеет неверный формат.\nФоновое изображение размером 30000 × 1 точек "
                            "слишком велико: допускается не более 10000 точек по каждой стороне.")
                 .arg(templatePath(ReportList::Diploma)));
    QVERIFY(recorder->jobs().isEmpty());
}

// Record 99 is not among the fixture's records; the error must name that id.
void EngineTest::missingRecordStops()
{
    writeTemplate(ReportList::Diploma, 1);
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, 99, false, false); });
    QCOMPARE(recorder->errors().size(), 1);
    QVERIFY2(recorder->errors().first().text.contains(QStringLiteral("99")),
             qPrintable(recorder->errors().first().text));
    QCOMPARE(recorder->errors().first().title, QStringLiteral("Ошибка"));
    QVERIFY(recorder->jobs().isEmpty());
}

// When the rest are printed, only the two found records print, in two passes, with the second pass
// reversed; when the user declines, nothing prints.
void EngineTest::missingRecordsAreAskedAboutFirst_data()
{
    QTest::addColumn<bool>("printTheRest");
    QTest::addColumn<QStringList>("marks");
    QTest::newRow("print the rest") << true
                                    << QStringList{"Иванов лист 1", "Сидоров лист 1", "Сидоров лист 2", "Иванов лист 2"};
    QTest::newRow("cancel") << false << QStringList();
}

// Nothing is printed before the answer, so no half-printed set of blanks is left behind.
void EngineTest::missingRecordsAreAskedAboutFirst()
{
    QFETCH(bool, printTheRest);
    QFETCH(QStringList, marks);
    writeTemplate(ReportList::Supplement, 2);
    // The question lists the absent ids in request order (99, 98) and counts the documents left
    // (2).
    recorder->answerer().expectBox(QStringLiteral("Внимание!"),
                                   QStringLiteral("Документы с номерами записей 99, 98 не найдены в базе данных.\n"
                                                  "Напечатать остальные документы (2)?"),
                                   printTheRest ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    if (printTheRest)
        recorder->answerer().expectBox(QString(), QStringLiteral("Переложите напечатанные страницы обратно в лоток."));
    printWith([](Engine &engine) {
        engine.onDocumentsPrint(ReportList::Supplement, {ivanov, 99, sidorov, 98}, false, false);
    });
    QVERIFY(recorder->errors().isEmpty());
    QCOMPARE(printedMarks(), marks);
}

// When no record is found, no question is asked; one error is shown instead and printing stops.
void EngineTest::batchOfMissingRecordsPrintsNothing()
{
    writeTemplate(ReportList::Supplement, 1);
    printWith([](Engine &engine) { engine.onDocumentsPrint(ReportList::Supplement, {99, 98}, false, false); });
    QCOMPARE(recorder->errors().size(), 1);
    QCOMPARE(recorder->errors().first().text,
             QStringLiteral("Документы с номерами записей 99, 98 не найдены в базе данных. Печать остановлена."));
    QVERIFY(recorder->jobs().isEmpty());
}

// Pages deleted only when the event loop runs again made a batch's memory grow with its length.
void EngineTest::batchFreesEachRecordsPage()
{
    // Six records of two sheets each give 12 sheet-file requests. Each one counts the ReportPage
    // children of the engine at that moment, so the largest count shows how many pages are alive
    // at once.
    writeTemplate(ReportList::Supplement, 2);
    recorder->answerer().expectBox(QString(), QStringLiteral("Переложите напечатанные страницы обратно в лоток."));
    Engine engine;
    recorder->attach(engine);
    int mostPages = 0;
    engine.setSheetOutputFile([&](int sqlDocId, int sheet) {
        mostPages = qMax(mostPages, engine.findChildren<ReportPage *>().size());
        return recorder->filePath(QStringLiteral("job-%1-%2.pdf").arg(sqlDocId).arg(sheet));
    });
    engine.onDocumentsPrint(ReportList::Supplement, {ivanov, petrova, sidorov, ivanov, petrova, sidorov}, false, false);
    // The page that learnt the sheet count may still wait for the event loop, beside the record's own.
    QVERIFY2(mostPages <= 2, qPrintable(QString::number(mostPages)));
}

void EngineTest::logLinesNameTheirPlace()
{
    // The message is registered before the call that logs it, and QTest fails the test if a
    // registered message is never logged. The line is the source file name, a line number, a tab
    // and the text.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^engine\\.cpp:\\d+\\tcant find report file .*id124\\.zvrpt$"));
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::DiplomaWithHonours, ivanov, false, false); });
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^engine\\.cpp:\\d+\\tError printing sqlDocId < 0 -1$"));
    writeTemplate(ReportList::Diploma, 1);
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, -1, false, false); });
}

// A negative id only writes the debug line checked in logLinesNameTheirPlace: no job is made and
// no box is shown.
void EngineTest::negativeIdPrintsNothing()
{
    writeTemplate(ReportList::Diploma, 1);
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, -1, false, false); });
    QVERIFY(recorder->jobs().isEmpty());
    QVERIFY(recorder->errors().isEmpty());
}

// The recorder is not attached here, so this lambda alone supplies paths. A folder that does not
// exist makes the first sheet fail, and the batch stops after that one request with one error box.
void EngineTest::unwritableFileStopsBatchOnce()
{
    writeTemplate(ReportList::Supplement, 2);
    recorder->answerer().expectBox(QStringLiteral("Ошибка"), QStringLiteral("Печать в файл не выполнена."));
    Engine engine;
    int requests = 0;
    engine.setSheetOutputFile([this, &requests](int, int) {
        ++requests;
        return recorder->filePath(QStringLiteral("missing/folder/job.pdf"));
    });
    engine.onDocumentsPrint(ReportList::Supplement, {ivanov, sidorov}, false, false);
    QCOMPARE(requests, 1);
    QVERIFY(recorder->answerer().allAnswered());
    QCOMPARE(recorder->answerer().seen().size(), 1);
}

// Record ivanov has the long table and record sidorov the short one, so only ivanov's overflow is
// asked about. Answering No keeps its first sheet but gives it no later one. The pass prompt is
// still shown because sidorov still needs sheet 2.
void EngineTest::declinedOverflowDropsRecordFromLaterSheets()
{
    writeOverflowTemplate(ReportList::SupplementTwoSheets);
    recorder->answerer().expectBox(QStringLiteral("Внимание!"), QStringLiteral("Данные таблиц не помещаются"),
                        QDialogButtonBox::No);
    recorder->answerer().expectBox(QString(), QStringLiteral("Переложите напечатанные страницы обратно в лоток."));

    printWith([](Engine &engine) {
        engine.onDocumentsPrint(ReportList::SupplementTwoSheets, {ivanov, sidorov}, false, false);
    });

    for (const PrintJobRecorder::Job &job : recorder->jobs())
        QVERIFY2(job.sqlDocId != ivanov || job.sheet == 0, "a declined record gets no later sheets");
    const QStringList marks = printedMarks();
    QVERIFY2(!marks.contains(QStringLiteral("Иванов лист 2")), qPrintable(marks.join(", ")));
    QCOMPARE(marks.filter(QStringLiteral("Сидоров")), (QStringList{"Сидоров лист 1", "Сидоров лист 2"}));
}

void EngineTest::batchAsksAboutBackgroundOnce_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("yes") << true;
    QTest::newRow("no") << false;
}

// With the background flag set, one question covers the whole batch; No prints nothing for any
// record.
void EngineTest::batchAsksAboutBackgroundOnce()
{
    QFETCH(bool, agree);
    writeTemplate(ReportList::Diploma, 1);
    recorder->answerer().expectBox(QStringLiteral("Внимание!"), QStringLiteral("Включена печать фона.\nПродолжить?!"),
                        agree ? QDialogButtonBox::Yes : QDialogButtonBox::No);
    printWith([](Engine &engine) { engine.onDocumentsPrint(ReportList::Diploma, {ivanov, petrova}, true, false); });
    QCOMPARE(recorder->answerer().seen().size(), 1);
    QCOMPARE(printedMarks(), agree ? (QStringList{"Иванов лист 1", "Петрова лист 1"}) : QStringList());
}

// With the preview flag set, each record opens a preview that the answerer rejects. A job is still
// recorded for each record, in request order.
void EngineTest::previewShowsEachRecord()
{
    writeTemplate(ReportList::Diploma, 1);
    recorder->answerer().expectAnyAndReject();
    recorder->answerer().expectAnyAndReject();
    printWith([](Engine &engine) { engine.onDocumentsPrint(ReportList::Diploma, {ivanov, petrova}, false, true); });
    QCOMPARE(recorder->answerer().seen().size(), 2);
    QCOMPARE(recorder->jobs().size(), 2);
    QCOMPARE(recorder->jobs()[0].sqlDocId, ivanov);
    QCOMPARE(recorder->jobs()[1].sqlDocId, petrova);
}

void EngineTest::backgroundPictureOfTemplate()
{
    // With no template in the folder, the background picture comes back null.
    QVERIFY(Engine::loadReportPage(ReportList::Diploma).isNull());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QVERIFY(TestFiles::writeJson(templatePath(ReportList::Diploma),
                      QJsonObject{{"backgroundImage", QString::fromLatin1(png.toBase64())}}));
    // The background is decoded from the template's base64 PNG and keeps its pixel size of 300 ×
    // 200.
    QCOMPARE(Engine::loadReportPage(ReportList::Diploma).size(), QSize(300, 200));
}


// The blank prints the college's name and city; neither is filled (blanks count as empty). The box
// names exactly those two, and each answer does what it says, for one record and for a batch.
void EngineTest::emptyRequisitesAreAskedAbout_data()
{
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("printedSheets");
    QTest::addColumn<int>("settingsRequests");
    QTest::newRow("print anyway") << false << "Печатать без них" << 1 << 0;
    QTest::newRow("open settings") << false << "Открыть «Настройки»" << 0 << 1;
    QTest::newRow("cancel") << false << "Отмена" << 0 << 0;
    QTest::newRow("batch, print anyway") << true << "Печатать без них" << 2 << 0;
    QTest::newRow("batch, open settings") << true << "Открыть «Настройки»" << 0 << 1;
    QTest::newRow("batch, cancel") << true << "Отмена" << 0 << 0;
}

// The placeholder " City " is written with spaces, and City holds only spaces. Boss_1 is empty but
// not on the blank, so the box names only the organisation name and the city.
void EngineTest::emptyRequisitesAreAskedAbout()
{
    QFETCH(bool, batch);
    QFETCH(QString, button);
    QFETCH(int, printedSheets);
    QFETCH(int, settingsRequests);
    writeTemplate(ReportList::Diploma, 1, QStringLiteral("$V{OrgName} $V{ City }"));
    setRequisite(QStringLiteral("OrgName_1"), QString());
    setRequisite(QStringLiteral("City"), QStringLiteral("   "));
    setRequisite(QStringLiteral("Boss_1"), QString());
    recorder->answerer().expectBoxButton(QStringLiteral("Внимание!"), QStringLiteral("Не заполнены реквизиты"), button);

    std::unique_ptr<QSignalSpy> requests;
    // The spy is made inside the lambda because the engine lives only there; the unique_ptr keeps
    // it so its count can be read after the engine is gone.
    printWith([&](Engine &engine) {
        requests.reset(new QSignalSpy(&engine, &Engine::requisitesRequested));
        if (batch)
            engine.onDocumentsPrint(ReportList::Diploma, {ivanov, petrova}, false, false);
        else
            engine.onDocumentPrint(ReportList::Diploma, ivanov, false, false);
    });

    QCOMPARE(recorder->answerer().seenTexts(),
             QStringList{QStringLiteral("Не заполнены реквизиты организации, которые печатаются на этом бланке:\n"
                                        "• Название организации\n• Населённый пункт\n\n"
                                        "На бланке эти места останутся пустыми. Заполните их в окне «Настройки».")});
    // "Print anyway" prints one sheet per record, while opening the settings or cancelling prints
    // nothing.
    QCOMPARE(recorder->printedFiles().size(), printedSheets);
    QCOMPARE(requests->count(), settingsRequests);
    QVERIFY(recorder->errors().isEmpty());
}

// Empty requisites that the blank does not print (and filled ones that it does) ask nothing.
void EngineTest::requisitesTheTemplateDoesNotPrintAreNotAsked()
{
    // The blank prints only the organisation name, which this test leaves as the fixture set it,
    // so the empty city and the empty Boss_2 are never asked about.
    writeTemplate(ReportList::Diploma, 1, QStringLiteral("$V{OrgName}"));
    setRequisite(QStringLiteral("City"), QString());
    setRequisite(QStringLiteral("Boss_2"), QString());
    printWith([](Engine &engine) { engine.onDocumentPrint(ReportList::Diploma, ivanov, false, false); });
    QVERIFY(recorder->answerer().seen().isEmpty());
    QCOMPARE(recorder->printedFiles().size(), 1);
}

ZV_TEST_MAIN(EngineTest)
#include "tst_engine.moc"
