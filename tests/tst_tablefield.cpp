/*
 * Checks how TableField lays rows out and paints them: filling a place up to its height limit,
 * moving rows to a continuation place or flagging overflow, expanding $D{model.column} and
 * $V{variable} in cell templates, and sizing columns and rows. Each test builds a ReportPage,
 * registers a model, adds a table with addTable and sets its fields. Results are read in one of
 * two ways: after updateLayout or prepare, through rowCount, cells, rowHeights and overflowed; or
 * from a PDF that printFirstSheet writes into dir, measured as word boxes or dark pixels. Unless
 * set otherwise, the assertions expect the table at (20, 30) mm with a 10 mm header and 20 mm
 * rows.
 */
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "modalanswerer.h"
#include "paintrecorder.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"

#include <QApplication>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintOutput;
using namespace ReportFields;

class TableFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void rowMovesToTheNextPlaceWhenItReachesTheLimit();
    void placeWithoutContinuationOverflows();
    void exactlyFilledPlace_data();
    void exactlyFilledPlace();
    void overflowCheckAgreesWithPainting_data();
    void overflowCheckAgreesWithPainting();
    void cellTexts_data();
    void cellTexts();
    void cellValueNamingReferencesIsText();
    void designerShowsTemplateRows_data();
    void designerShowsTemplateRows();
    void dataModeWithoutModelHasNoRows();
    void modelRegisteredLaterIsBound();
    void autoWidthFitsTheWidestText();
    void rowHeightsFollowWordWrap();
    void longGradeHyphenatedInNarrowColumns_data();
    void longGradeHyphenatedInNarrowColumns();
    void bordersOnPaperOnlyWhenAsked();
    void emptyMarkClosesTheLaterPlaces();

private:
    // Temporary directory that receives every printed PDF, one for the whole test object.
    QTemporaryDir dir;
};

namespace {

// A one-column table of rows the given height, without a header, in one place limitMm high that continues at
// (150, 40) mm, or nowhere.
TableField *addTableInOnePlace(ReportPage &page, int rows, double rowHeight, double limitMm, bool continues)
{
    // The one-column template reads the name field of each registered row.
    page.addModel(QStringLiteral("rows"), makeModel({QStringLiteral("name")}, numberedRows(rows)), true);
    TableField *table = addTable(page, QStringLiteral("rows"), {QStringLiteral("$D{rows.name}")}, {40.0});
    table->font = QFont(QStringLiteral("DejaVu Sans"), 6);
    table->headerIsVisible = false;
    table->rowHeight = rowHeight;
    table->splitsCount = 1;
    // The height limit counts from the table top, header included; splitX and splitY of 0 mean the
    // rows have nowhere to continue.
    table->maxSplitHeight = {limitMm};
    table->splitX = {continues ? 150.0 : 0.0};
    table->splitY = {continues ? 40.0 : 0.0};
    return table;
}

}

// Header 10 mm, rows 20 mm, first place 50 mm high: the first row fits (30 mm),
// the second reaches 50 mm and starts at the top of the next place.
void TableFieldTest::rowMovesToTheNextPlaceWhenItReachesTheLimit()
{
    ReportPage page;
    TableField *table = addThreeRowsInOnePlace(page, 150.0, 40.0);

    const QString pdf = printFirstSheet(page, dir.path());
    QVERIFY(!page.isCancelled());
    QVERIFY(!table->overflowed());
    QCOMPARE(table->height, 50.0);
    QCOMPARE(table->width, 40.0);
    QCOMPARE(table->rowHeights(), (QList<double> {20.0, 20.0, 20.0}));

    const QList<Word> words = pdfWords(pdf);
    const QRectF r0 = wordBox(words, QStringLiteral("R0"));
    const QRectF r1 = wordBox(words, QStringLiteral("R1"));
    const QRectF r2 = wordBox(words, QStringLiteral("R2"));
    QVERIFY(r0.isValid() && r1.isValid() && r2.isValid());
    // R0 starts below the 10 mm header at (20, 40); R1 starts at the next place's corner (150,
    // 40), and R2 one row lower at 60 mm.
    QVERIFY2(qAbs(r0.left() - 20.0) < 0.5 && qAbs(r0.top() - 40.0) < 0.7, qPrintable(QString::number(r0.top())));
    QVERIFY2(qAbs(r1.left() - 150.0) < 0.5 && qAbs(r1.top() - 40.0) < 0.7, qPrintable(QString::number(r1.top())));
    QVERIFY2(qAbs(r2.left() - 150.0) < 0.5 && qAbs(r2.top() - 60.0) < 0.7, qPrintable(QString::number(r2.top())));
    // No header is repeated in the next place.
    QCOMPARE(pdfText(pdf).count(QStringLiteral("Заголовок0")), 1);

    // The cell borders of the moved row start at the place's corner.
    const QImage image = rasterise(pdf, 150);
    // 150 dpi gives about 5.91 dots per mm. The 60 mm square crop from (140, 35) mm holds only the
    // second place, whose borders should span 40 to 80 mm: two 20 mm rows.
    const double dpm = 150 / 25.4;
    const QRect secondPlace(int(140 * dpm), int(35 * dpm), int(60 * dpm), int(60 * dpm));
    const QRect bounds = darkBounds(image.copy(secondPlace)).translated(secondPlace.topLeft());
    QVERIFY(qAbs(bounds.left() / dpm - 150.0) < 0.5);
    QVERIFY(qAbs(bounds.top() / dpm - 40.0) < 0.5);
    QVERIFY(qAbs(bounds.bottom() / dpm - 80.0) < 0.5);
}

void TableFieldTest::placeWithoutContinuationOverflows()
{
    ReportPage page;
    TableField *table = addThreeRowsInOnePlace(page, 0.0, 0.0);
    // In data mode with no continuation place, the three rows exceed the limit, so the layout
    // reports overflow.
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    QVERIFY(table->overflowed());

    // An 80 mm limit holds the 10 mm header plus three 20 mm rows (70 mm), so prepare clears the
    // overflow.
    table->maxSplitHeight = {80.0};
    table->prepare();
    QVERIFY(!table->overflowed());
}

void TableFieldTest::exactlyFilledPlace_data()
{
    QTest::addColumn<bool>("continues");
    QTest::newRow("no continuation: the question, and the last row is left off") << false;
    QTest::newRow("continuation: the last row starts the next place") << true;
}

// Seven rows of 3.56 mm fill a 24.92 mm place exactly: the seventh reaches the limit.
void TableFieldTest::exactlyFilledPlace()
{
    QFETCH(bool, continues);
    ReportPage page;
    TableField *table = addTableInOnePlace(page, 7, 3.56, 24.92, continues);

    // Without continuation the overflow question must appear, and it is answered Yes; with
    // continuation, any box at all counts as unexpected.
    ModalAnswerer answerer;
    if (!continues)
        answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("не помещаются"), QDialogButtonBox::Yes);
    const QString pdf = printFirstSheet(page, dir.path());
    QVERIFY2(answerer.allAnswered(), "the overflow question was not asked");
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join(QLatin1Char('\n'))));
    QCOMPARE(table->overflowed(), !continues);

    const QList<Word> words = pdfWords(pdf);
    for (int r = 0; r < 6; ++r) {
        const QRectF box = wordBox(words, QStringLiteral("R%1").arg(r));
        QVERIFY2(box.isValid(), qPrintable(QStringLiteral("R%1 not printed").arg(r)));
        // With no header, row r starts at 30 + 3.56 × r mm, so R5 starts at 47.8 mm.
        QVERIFY2(qAbs(box.left() - 20.0) < 0.5 && qAbs(box.top() - (30.0 + 3.56 * r)) < 0.7,
                 qPrintable(QStringLiteral("R%1 at %2, %3 mm").arg(r).arg(box.left()).arg(box.top())));
    }
    // The seventh row ends exactly at 24.92 mm, which counts as not fitting: without continuation
    // it is dropped, and with one it opens the next place at (150, 40).
    const QRectF last = wordBox(words, QStringLiteral("R6"));
    QCOMPARE(last.isValid(), continues);
    if (continues)
        QVERIFY2(qAbs(last.left() - 150.0) < 0.5 && qAbs(last.top() - 40.0) < 0.7,
                 qPrintable(QStringLiteral("R6 at %1, %2 mm").arg(last.left()).arg(last.top())));
}

void TableFieldTest::overflowCheckAgreesWithPainting_data()
{
    QTest::addColumn<int>("rowHundredths");
    QTest::addColumn<int>("headerHundredths");
    // Seven row heights times two header heights give fourteen data rows; a header of 0 means no
    // header.
    for (int row : {356, 410, 517, 635, 703, 888, 1270}) {
        for (int header : {0, 777}) {
            QTest::addRow("rows %.2f mm, header %.2f mm", row / 100.0, header / 100.0) << row << header;
        }
    }
}

// Places typed with two decimals that the rows fill exactly, or miss by 0.01 mm either way: the rows the
// overflow check lets through are the rows painted, and each lands where the same sums in whole
// hundredths of a millimetre put it.
void TableFieldTest::overflowCheckAgreesWithPainting()
{
    QFETCH(int, rowHundredths);
    QFETCH(int, headerHundredths);
    const double rowMm = rowHundredths / 100.0;
    const double headerMm = headerHundredths / 100.0;
    const bool header = headerHundredths > 0;
    // Two resolutions, about 3.94 and 47.24 dots per mm.
    for (double dpm : {100 / 25.399931, 1200 / 25.399931}) {
        for (int rows = 1; rows <= 9; ++rows) {
            for (int miss : {-1, 0, 1}) {
                for (bool continues : {false, true}) {
                    // The limit in hundredths is the exact sum of header and rows, shifted by
                    // miss: a header of 777, three rows of 356 and a miss of -1 give 1844, a place
                    // of 18.44 mm.
                    const int limit = headerHundredths + rows * rowHundredths + miss;
                    int fitting = 0;
                    // A row fits only if its bottom stays strictly below the limit, counted in
                    // whole hundredths so no rounding enters. Three rows of 356, no header and a
                    // miss of 0 give a limit of 1068, and the third row, ending at 1068, does not
                    // fit.
                    while (fitting < rows && headerHundredths + (fitting + 1) * rowHundredths < limit)
                        ++fitting;
                    const QString where = QStringLiteral("%1 rows, place %2 mm, %3 dots/mm, %4")
                                              .arg(rows).arg(limit / 100.0).arg(dpm)
                                              .arg(continues ? "continued" : "not continued");

                    ReportPage page;
                    TableField *table = addTable(page, QString(), {QStringLiteral("R")}, {40.0});
                    // With an empty model name, previewRowCount sets how many template rows are
                    // painted.
                    table->previewRowCount = quint8(rows);
                    table->headerIsVisible = header;
                    table->headerHeight = headerMm;
                    table->rowHeight = rowMm;
                    table->splitsCount = 1;
                    table->maxSplitHeight = {limit / 100.0};
                    table->splitX = {continues ? 150.0 : 0.0};
                    table->splitY = {continues ? 40.0 : 0.0};

                    // The recorder's resolution is the same dpm in dots per inch, 100 or 1200.
                    PaintRecorder recorder(qRound(dpm * 25.4));
                    QPainter painter(&recorder);
                    table->paint(&painter, dpm, 0);
                    painter.end();
                    QList<QRectF> cells = recorder.rects();
                    // The header cell is taken as the first recorded rectangle, so the remaining
                    // rectangles are one per row.
                    if (header)
                        cells.removeFirst();

                    const int painted = cells.size();
                    QVERIFY2(table->overflowed() == (painted < rows),
                             qPrintable(QStringLiteral("%1: overflow %2, %3 rows painted")
                                            .arg(where).arg(table->overflowed()).arg(painted)));
                    // With continuation every row is painted; without it, only the rows that fit.
                    QVERIFY2(painted == (continues ? rows : fitting),
                             qPrintable(QStringLiteral("%1: %2 rows painted, %3 fit").arg(where).arg(painted).arg(fitting)));
                    for (int r = 0; r < painted; ++r) {
                        // Rows that fit sit below the header from (20, 30) mm; moved rows restart
                        // at (150, 40) mm with no header repeated. Positions are compared in dots,
                        // to within 0.01.
                        const QPointF expected = r < fitting ? QPointF(20.0, 30.0 + headerMm + r * rowMm)
                                                             : QPointF(150.0, 40.0 + (r - fitting) * rowMm);
                        QVERIFY2((cells.at(r).topLeft() - expected * dpm).manhattanLength() < 0.01,
                                 qPrintable(QStringLiteral("%1: row %2 at %3, %4 mm").arg(where).arg(r)
                                                .arg(cells.at(r).left() / dpm).arg(cells.at(r).top() / dpm)));
                    }
                }
            }
        }
    }
}

// Each template is expanded once per row of the two-row model; the expected lists give the first
// column for both rows.
void TableFieldTest::cellTexts_data()
{
    QTest::addColumn<QString>("columnTemplate");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("model column") << "$D{ViewSpoDetails.col1}" << QStringList {"Математика", "История"};
    QTest::newRow("two columns") << "$D{ViewSpoDetails.col1}: $D{ViewSpoDetails.col2}"
                                 << QStringList {"Математика: 72", "История: 36"};
    // A reference to a model other than the table's own is left as written.
    QTest::newRow("another model stays") << "$D{StudyPracticeDetails.col1}"
                                         << QStringList {"$D{StudyPracticeDetails.col1}", "$D{StudyPracticeDetails.col1}"};
    QTest::newRow("unknown column is empty") << "[$D{ViewSpoDetails.col9}]" << QStringList {"[]", "[]"};
    // Column names are matched with case, so COL1 finds nothing and expands to empty; the variable
    // Hours below still finds hours, set in lower case.
    QTest::newRow("column names match exactly") << "[$D{ViewSpoDetails.COL1}]" << QStringList {"[]", "[]"};
    QTest::newRow("page variables too") << "$D{ViewSpoDetails.col2} $V{Hours}" << QStringList {"72 ч.", "36 ч."};
    // A template that starts with a closing brace is not expanded at all.
    QTest::newRow("brace first: left as written") << "} $D{ViewSpoDetails.col1} $V{hours}"
                                                  << QStringList {"} $D{ViewSpoDetails.col1} $V{hours}",
                                                                  "} $D{ViewSpoDetails.col1} $V{hours}"};
    QTest::newRow("plain text") << "зачтено" << QStringList {"зачтено", "зачтено"};
}

void TableFieldTest::cellTexts()
{
    QFETCH(QString, columnTemplate);
    QFETCH(QStringList, expected);
    ReportPage page;
    page.setVariable(QStringLiteral("hours"), QStringLiteral("ч."));
    page.addModel(QStringLiteral("ViewSpoDetails"),
                  makeModel({"col1", "col2"}, {{"Математика", "72"}, {"История", "36"}}), true);
    TableField *table = addTable(page, QStringLiteral("ViewSpoDetails"), {columnTemplate}, {60.0});
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    // The two model rows become two table rows only after data mode and updateLayout.
    QCOMPARE(table->rowCount(), 2);
    QStringList texts;
    for (const QStringList &row : table->cells())
        texts << row.first();
    QCOMPARE(texts, expected);
}

// A stored cell that names its own column or a variable prints as typed, in one pass.
void TableFieldTest::cellValueNamingReferencesIsText()
{
    ReportPage page;
    page.setVariable(QStringLiteral("hours"), QStringLiteral("ч."));
    const QString value = QStringLiteral("<$D{m.a}> $V{hours} }");
    page.addModel(QStringLiteral("m"), makeModel({"a"}, {{value}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.a} $V{hours}")}, {60.0});
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    QCOMPARE(table->rowCount(), 1);
    // Only the template's own references are replaced: the inserted value keeps its $D, $V and
    // brace text, followed by the expanded " ч.".
    QCOMPARE(table->cells().first().first(), value + QStringLiteral(" ч."));
}

void TableFieldTest::designerShowsTemplateRows_data()
{
    QTest::addColumn<int>("previewRows");
    QTest::newRow("two preview rows") << 2;
    QTest::newRow("header only") << 0;
}

void TableFieldTest::designerShowsTemplateRows()
{
    QFETCH(int, previewRows);
    ReportPage page;
    page.addModel(QStringLiteral("m"), makeModel({"a"}, numberedRows(5)), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.a}")}, {60.0});
    table->previewRowCount = quint8(previewRows);
    // Outside data mode the table stays unbound and shows previewRowCount rows of the raw
    // template.
    table->updateLayout(page.dotsPerMm());
    QVERIFY(!table->isBound());
    QCOMPARE(table->rowCount(), previewRows);
    for (const QStringList &row : table->cells())
        QCOMPARE(row.first(), QStringLiteral("$D{m.a}"));
    // Height is the 10 mm header plus 20 mm per preview row: 50 mm for two rows, 10 mm for none.
    QCOMPARE(table->height, 10.0 + 20.0 * previewRows);
}

void TableFieldTest::dataModeWithoutModelHasNoRows()
{
    ReportPage page;
    TableField *table = addTable(page, QStringLiteral("nothing"), {QStringLiteral("$D{nothing.a}")}, {60.0});
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    // A missing model still leaves the table bound in data mode, with no rows and only the 10 mm
    // header.
    QVERIFY(table->isBound());
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->height, 10.0);
}

void TableFieldTest::modelRegisteredLaterIsBound()
{
    ReportPage page;
    TableField *table = addTable(page, QStringLiteral("Later"), {QStringLiteral("$D{Later.a}")}, {60.0});
    // Binding fails while no model named Later exists. The model is then registered as later, and
    // the lookup after updateLayout finds it despite the different case.
    QVERIFY(!table->bindModel());
    page.addModel(QStringLiteral("later"), makeModel({"a"}, {{"x"}, {"y"}}), true);
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    QCOMPARE(table->rowCount(), 2);
    QCOMPARE(table->cells().at(1).first(), QStringLiteral("y"));
}

void TableFieldTest::autoWidthFitsTheWidestText()
{
    ReportPage page;
    page.addModel(QStringLiteral("m"), makeModel({"a", "b"}, {{"Междисциплинарный", "5"}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {"$D{m.a}", "$D{m.b}"}, {1.0, 1.0});
    // With autoWidth the given 1 mm widths are replaced by measured ones.
    table->autoWidth = true;
    table->headerNames = QStringList {QString(), QString()};
    const QString pdf = printFirstSheet(page, dir.path());
    QCOMPARE(table->effectiveWidths().size(), 2);
    // The one-character column is expected at 10 mm, and the long word's column at the word's
    // printed width plus 2 mm, to within 1 mm.
    QCOMPARE(table->effectiveWidths().at(1), 10.0);
    const QRectF word = wordBox(pdfWords(pdf), QStringLiteral("Междисциплинарный"));
    QVERIFY(word.isValid());
    QVERIFY2(qAbs(table->effectiveWidths().at(0) - (word.width() + 2.0)) < 1.0,
             qPrintable(QStringLiteral("%1 for a word of %2 mm").arg(table->effectiveWidths().at(0)).arg(word.width())));
    // The table width is the sum of the two effective widths.
    QCOMPARE(table->width, table->effectiveWidths().at(0) + 10.0);
}

void TableFieldTest::rowHeightsFollowWordWrap()
{
    ReportPage page;
    const QString longText = QStringLiteral("Очень длинное название дисциплины, которое не помещается в одну строку");
    page.addModel(QStringLiteral("m"), makeModel({"a"}, {{longText}, {QString()}, {"Коротко"}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.a}")}, {40.0});
    table->rowHeight = 6.0;
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    // Without wordWrap every row keeps the 6 mm rowHeight, whether empty or long, and cells have
    // no padding.
    QCOMPARE(table->rowHeights(), (QList<double> {6.0, 6.0, 6.0}));
    QCOMPARE(table->cellPadding(), 0.0);

    table->wordWrap = true;
    // prepared is cleared so that prepare lays the rows out again with wrapping on.
    table->prepared = false;
    table->prepare();
    // With wrapping, the long text grows its row past twice 6 mm, the empty row shrinks to 6 × 0.7
    // = 4.2 mm, and the short one keeps 6 mm.
    QVERIFY(table->rowHeights().at(0) > 12.0);
    QCOMPARE(table->rowHeights().at(1), 6.0 * 0.7);
    QCOMPARE(table->rowHeights().at(2), 6.0);
    QVERIFY(table->cellPadding() > 0.0);
}

void TableFieldTest::longGradeHyphenatedInNarrowColumns_data()
{
    QTest::addColumn<double>("columnWidth");
    QTest::addColumn<QString>("expected");
    // In a 15 mm column the grade is split with a hyphen and a space; at 60 mm it stays whole.
    QTest::newRow("narrow") << 15.0 << QStringLiteral("удовлетво- рительно");
    QTest::newRow("wide") << 60.0 << QStringLiteral("удовлетворительно");
}

void TableFieldTest::longGradeHyphenatedInNarrowColumns()
{
    QFETCH(double, columnWidth);
    QFETCH(QString, expected);
    ReportPage page;
    page.addModel(QStringLiteral("m"), makeModel({"rate"}, {{"удовлетворительно"}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.rate}")}, {columnWidth});
    table->wordWrap = true;
    page.setDataMode(true);
    table->updateLayout(page.dotsPerMm());
    QCOMPARE(table->cells().first().first(), expected);
}

void TableFieldTest::bordersOnPaperOnlyWhenAsked()
{
    ReportPage page;
    page.addModel(QStringLiteral("m"), makeModel({"a"}, {{QString()}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.a}")}, {60.0});
    table->drawBorders = false;
    table->headerNames = QStringList {QString()};

    const QImage paper = rasterise(printFirstSheet(page, dir.path()), 100);
    // With borders off and empty header names, nothing dark reaches the printed sheet, since the
    // only cell is empty too.
    QVERIFY(!darkBounds(paper).isValid());

    // The designer draws the same cells with dotted lines.
    QImage screen = whiteSheet(100);
    QPainter painter(&screen);
    const double dpm = imageDotsPerMm(screen);
    table->paint(&painter, dpm, 0);
    painter.end();
    const int top = qRound(30 * dpm);
    // A 3-pixel strip across the top border at 30 mm, inset 2 pixels from each end; a dotted line
    // darkens between a fifth and four fifths of it.
    const QRect topEdge(int(20 * dpm) + 2, top - 1, int(60 * dpm) - 4, 3);
    const int dark = darkPixels(screen, topEdge);
    QVERIFY2(dark > topEdge.width() / 5 && dark < topEdge.width() * 4 / 5, qPrintable(QString::number(dark)));

    table->drawBorders = true;
    const QImage solid = rasterise(printFirstSheet(page, dir.path()), 100);
    // With borders on, the printed top edge is dark for at least the strip's full width.
    QVERIFY(darkPixels(solid, topEdge) >= topEdge.width());
}

void TableFieldTest::emptyMarkClosesTheLaterPlaces()
{
    ReportPage page;
    page.addModel(QStringLiteral("m"), makeModel({"a"}, {{"R0"}}), true);
    TableField *table = addTable(page, QStringLiteral("m"), {QStringLiteral("$D{m.a}")}, {60.0});
    // zOnEmpty marks the unused space of each place; here the places are 60 mm and 50 mm high, the
    // second at (150, 30) mm.
    table->zOnEmpty = true;
    table->splitsCount = 2;
    table->maxSplitHeight = {60.0, 50.0};
    table->splitX = {150.0, 0.0};
    table->splitY = {30.0, 0.0};

    const QImage image = rasterise(printFirstSheet(page, dir.path()), 100);
    const double dpm = 100 / 25.4;
    // Rest of place 0: from 2 mm below the row (30 + 10 + 20 mm) to 2 mm above the place's end (90 mm).
    const QRect rest = darkBounds(image.copy(QRect(0, int(61 * dpm), int(100 * dpm), int(40 * dpm))));
    QVERIFY(rest.isValid());
    QVERIFY(qAbs((rest.top() / dpm + 61) - 62.0) < 0.5);
    QVERIFY(qAbs((rest.bottom() / dpm + 61) - 88.0) < 0.5);
    // Place 1, wholly empty: from (152, 32) to (208, 78).
    const QRect later = darkBounds(image.copy(QRect(int(140 * dpm), 0, int(100 * dpm), image.height())));
    QVERIFY(later.isValid());
    QVERIFY(qAbs((later.left() / dpm + 140) - 152.0) < 0.5);
    QVERIFY(qAbs(later.top() / dpm - 32.0) < 0.5);
    QVERIFY(qAbs(later.bottom() / dpm - 78.0) < 0.5);
}

ZV_TEST_MAIN(TableFieldTest)
#include "tst_tablefield.moc"
