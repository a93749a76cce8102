/*
 * Renders ReportPage fields and checks where they land in millimetres, and how text, empty marks
 * and QR codes are drawn. Most tests print a sheet to PDF and measure it by word boxes from
 * pdfWords or by the bounds of dark pixels in a rasterised image. Others paint a single field
 * straight into a white image with a chosen dots-per-millimetre value. Two tests compare a sheet
 * rendered through a Qt printer with the same sheet written to file, pixel for pixel. All output
 * goes into the one temporary directory of the test object.
 */
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/units.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PrintOutput;
using namespace ReportFields;

class ReportRenderTest : public QObject
{
    Q_OBJECT

private slots:
    void fieldLandsAtItsMillimetres_data();
    void fieldLandsAtItsMillimetres();
    void textLandsAtItsMillimetres_data();
    void textLandsAtItsMillimetres();
    void sheetInAFileIsTheSheetOnThePrinter_data();
    void sheetInAFileIsTheSheetOnThePrinter();
    void scanInAPrintedFileIsThePrintersOwn_data();
    void scanInAPrintedFileIsThePrintersOwn();
    void lineFeedBreaksOnlyWithWordWrap_data();
    void lineFeedBreaksOnlyWithWordWrap();
    void lineHeightSetsTheLineDistance();
    void indentMovesOnlyTheFirstLine();
    void verticalAlignment_data();
    void verticalAlignment();
    void emptyMarkFillsOnlyTheEmptyRest();
    void variablesOnlyInDataMode();
    void defaultFontFollowsThePage();
    void fieldAboveTheSheetIsSkipped();
    void qrCodeDecodesToItsText_data();
    void qrCodeDecodesToItsText();
    void qrCodeIsSquareWithQuietBorder();
    void qrTextTooLongPaintsNothing();

private:
    QPair<QRectF, QRectF> printFirstAndSecond(ReportPage &page);
    QString renderAt(ReportPage &page, int resolution, const QString &name);
    QTemporaryDir dir;
};

namespace {

// A one-column table with a visible header: its border's corner is the field's corner.
TableField *addFramedBox(ReportPage &page, double x, double y)
{
    // With no preview rows and a single empty header cell, the only ink is the header's border.
    // Its corner and 30 mm width therefore show the field's own position and width.
    auto *table = new TableField;
    table->x = x;
    table->y = y;
    table->columnCount = 1;
    table->previewRowCount = 0;
    table->headerHeight = 10.0;
    table->rowHeight = 10.0;
    table->columnsWidth = {30.0};
    table->headerNames = QStringList(QString());
    table->columnIds = QStringList(QString());
    table->columnsAlign = {0};
    page.addField(table);
    return table;
}

QPointF darkTopLeftMm(const QImage &image)
{
    const QRect bounds = darkBounds(image);
    // Assumes a landscape A4 raster 297 mm wide. At 150 dpi that is about 1754 pixels, or 5.9
    // pixels per millimetre.
    const double dpm = image.width() / 297.0;
    return QPointF(bounds.left() / dpm, bounds.top() / dpm);
}

}

// Boxes of the words "Первая" and "Вторая" on the printed first sheet.
QPair<QRectF, QRectF> ReportRenderTest::printFirstAndSecond(ReportPage &page)
{
    const QList<Word> words = pdfWords(printFirstSheet(page, dir.path()));
    // If a word is missing, its box comes back invalid, so callers check isValid before using the
    // boxes.
    return {wordBox(words, QStringLiteral("Первая")), wordBox(words, QStringLiteral("Вторая"))};
}

void ReportRenderTest::fieldLandsAtItsMillimetres_data()
{
    QTest::addColumn<int>("resolution");
    QTest::newRow("screen resolution") << int(QPrinter::ScreenResolution);
    QTest::newRow("high resolution") << int(QPrinter::HighResolution);
}

// Renders the page's first sheet into its own PDF through a landscape A4 printer of that resolution.
QString ReportRenderTest::renderAt(ReportPage &page, int resolution, const QString &name)
{
    // The row's int is cast back to a PrinterMode, either ScreenResolution or HighResolution.
    QPrinter printer {QPrinter::PrinterMode(resolution)};
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Landscape);
    // The resolution is part of the name, so the two rows do not overwrite each other's PDF.
    const QString pdf = dir.path() + QStringLiteral("/%1-%2.pdf").arg(name).arg(resolution);
    printer.setOutputFileName(pdf);
    // Gives an empty string when render fails; callers check isEmpty before rasterising.
    return page.render(&printer) ? pdf : QString();
}

void ReportRenderTest::fieldLandsAtItsMillimetres()
{
    QFETCH(int, resolution);
    ReportPage page;
    addFramedBox(page, 20.0, 30.0);
    page.setDataMode(true);
    const QString pdf = renderAt(page, resolution, QStringLiteral("box"));
    QVERIFY(!pdf.isEmpty());

    const QImage image = rasterise(pdf, 150);
    QVERIFY(!image.isNull());
    const QPointF corner = darkTopLeftMm(image);
    QVERIFY2(qAbs(corner.x() - 20.0) < 0.5 && qAbs(corner.y() - 30.0) < 0.5,
             qPrintable(QStringLiteral("corner at %1, %2 mm").arg(corner.x()).arg(corner.y())));
    const QRect bounds = darkBounds(image);
    // The border's width, converted with the same 297 mm scale, must be the 30 mm set in
    // columnsWidth.
    QVERIFY(qAbs(bounds.width() / (image.width() / 297.0) - 30.0) < 0.5);
}

void ReportRenderTest::textLandsAtItsMillimetres_data()
{
    // Reuses the same two resolution rows.
    fieldLandsAtItsMillimetres_data();
}

void ReportRenderTest::textLandsAtItsMillimetres()
{
    QFETCH(int, resolution);
    ReportPage page;
    addText(page, 20.0, 30.0, 60.0, 10.0, QStringLiteral("Ш"));
    page.setDataMode(true);
    const QString pdf = renderAt(page, resolution, QStringLiteral("text"));
    QVERIFY(!pdf.isEmpty());
    const QList<Word> words = pdfWords(pdf);
    const QRectF box = wordBox(words, QStringLiteral("Ш"));
    QVERIFY(box.isValid());
    QVERIFY2(qAbs(box.left() - 20.0) < 0.5, qPrintable(QString::number(box.left())));
    QVERIFY2(qAbs(box.top() - 30.0) < 0.5, qPrintable(QString::number(box.top())));
}

void ReportRenderTest::sheetInAFileIsTheSheetOnThePrinter_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("paper");
    // The orientation value 1 maps to landscape and 0 to portrait, as in the mapping further down.
    QTest::newRow("landscape A4") << 1 << int(QPageSize::A4);
    QTest::newRow("portrait A5") << 0 << int(QPageSize::A5);
}

// A sheet written into a file is laid out and drawn as on a screen-resolution printer of the same paper.
void ReportRenderTest::sheetInAFileIsTheSheetOnThePrinter()
{
    QFETCH(int, orientation);
    QFETCH(int, paper);
    ReportPage page;
    page.setOrientation(orientation);
    page.setPageSize(paper);
    addFramedBox(page, 20.0, 30.0);
    addText(page, 60.0, 100.0, 70.0, 20.0, QStringLiteral("Лист в файле"));
    addField<QrField>(page, 100.0, 20.0, 30.0, 30.0, QStringLiteral("Иванов"));
    page.setDataMode(true);

    QPrinter printer(QPrinter::ScreenResolution);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper)));
    printer.setPageOrientation(orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
    // A full page with zero margins makes the printer's page rect the whole paper, which is what
    // the page's own sheet rect must equal.
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
    const QString onPrinter = dir.filePath(QStringLiteral("printer-%1-%2.pdf").arg(orientation).arg(paper));
    printer.setOutputFileName(onPrinter);
    // The page must use the same dots and dots-per-millimetre as this printer before the two
    // images can be compared.
    QCOMPARE(page.sheetRect(), printer.pageRect(QPrinter::DevicePixel).toRect());
    QCOMPARE(page.dotsPerMm(), dotsPerMm(printer));
    QVERIFY(page.render(&printer));

    const QImage printed = rasterise(onPrinter, 100);
    const QImage written = rasterise(printFirstSheet(page, dir.path()), 100);
    QVERIFY(!printed.isNull() && darkBounds(printed).isValid());
    QCOMPARE(written.size(), printed.size());
    // Both are rasterised at 100 dpi and must match exactly.
    QVERIFY(written == printed);
}

void ReportRenderTest::scanInAPrintedFileIsThePrintersOwn_data()
{
    QTest::addColumn<int>("colourMode");
    QTest::newRow("colour") << int(QPrinter::Color);
    QTest::newRow("grayscale") << int(QPrinter::GrayScale);
}

// A print to a PDF file is written apart from Qt's PDF printer, yet comes out as that printer would
// have painted it, in the colour mode the print dialog set.
void ReportRenderTest::scanInAPrintedFileIsThePrintersOwn()
{
    QFETCH(int, colourMode);
    QImage scan(90, 60, QImage::Format_RGB32);
    // A gradient makes any resampling or colour change show. For example, at pixel (45, 30) the
    // colour is red 127, green 127, blue 180.
    for (int x = 0; x < scan.width(); ++x)
        for (int y = 0; y < scan.height(); ++y)
            scan.setPixel(x, y, qRgb(x * 255 / scan.width(), y * 255 / scan.height(), 255 - (x + y) % 256));
    const QString scanFile = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(scan.save(scanFile));
    ReportPage page;
    QVERIFY(page.loadBackgroundImage(scanFile));
    page.setPrintBackgroundImage(true);
    // Each printer takes the page's layout, full page and the row's colour mode, writing to a file
    // named after it and the mode. The caller owns the returned printer.
    const auto printerTo = [&](const QString &name) {
        auto *printer = new QPrinter(QPrinter::ScreenResolution);
        printer->setPageLayout(page.pageLayout());
        printer->setFullPage(true);
        printer->setColorMode(QPrinter::ColorMode(colourMode));
        printer->setOutputFileName(dir.filePath(QStringLiteral("%1-%2.pdf").arg(name).arg(colourMode)));
        return printer;
    };

    const std::unique_ptr<QPrinter> own(printerTo(QStringLiteral("own")));
    {
        // The inner scope ends the painter, which finishes the reference PDF before it is
        // rasterised.
        QPainter painter(own.get());
        painter.drawPixmap(QRect(0, 0, own->width(), own->height()), page.backgroundImage());
    }
    const std::unique_ptr<QPrinter> printed(printerTo(QStringLiteral("printed")));
    QVERIFY(page.render(printed.get()));

    const QImage expected = rasterise(own->outputFileName(), 30, false);
    const QImage written = rasterise(printed->outputFileName(), 30, false);
    QVERIFY(!expected.isNull());
    QCOMPARE(written.size(), expected.size());
    // The sheet rendered by the page must equal the printer's own drawing of the same picture,
    // pixel for pixel at 30 dpi.
    QVERIFY(written == expected);
}

void ReportRenderTest::lineFeedBreaksOnlyWithWordWrap_data()
{
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("twoLines");
    QTest::newRow("no wrap: one line") << false << false;
    QTest::newRow("wrap: two lines") << true << true;
}

void ReportRenderTest::lineFeedBreaksOnlyWithWordWrap()
{
    QFETCH(bool, wordWrap);
    QFETCH(bool, twoLines);
    ReportPage page;
    TextField *field = addText(page, 20.0, 30.0, 150.0, 30.0, QStringLiteral("Первая\nВторая"));
    field->wordWrap = wordWrap;
    const auto [first, second] = printFirstAndSecond(page);
    QVERIFY(first.isValid() && second.isValid());
    // Without word wrap, the line feed does not break, so the second word does not start below the
    // first; 0.5 mm of overlap is allowed.
    QCOMPARE(second.top() > first.bottom() - 0.5, twoLines);
}

void ReportRenderTest::lineHeightSetsTheLineDistance()
{
    ReportPage page;
    TextField *field = addText(page, 20.0, 30.0, 150.0, 40.0, QStringLiteral("Первая<br>Вторая"));
    field->lineHeight = 9.0;
    const auto [first, second] = printFirstAndSecond(page);
    QVERIFY(first.isValid() && second.isValid());
    // Whole device pixels at 100 dpi: 9 mm gives 35 px = 8.89 mm.
    const double expected = int(page.dotsPerMm() * 9.0) / page.dotsPerMm();
    QVERIFY2(qAbs(second.top() - first.top() - expected) < 0.3,
             qPrintable(QString::number(second.top() - first.top())));
    // The first line starts near the field's top at 30 mm.
    QVERIFY2(first.top() > 29.0 && first.top() < 33.0, qPrintable(QString::number(first.top())));
}

void ReportRenderTest::indentMovesOnlyTheFirstLine()
{
    ReportPage page;
    TextField *field = addText(page, 20.0, 30.0, 150.0, 40.0, QStringLiteral("Первая<br>Вторая"));
    field->indent = 15.0;
    const auto [first, second] = printFirstAndSecond(page);
    // The indent moves only the first line from 20 mm to 35 mm; the second stays at the field's
    // left edge.
    QVERIFY(qAbs(first.left() - 35.0) < 0.5);
    QVERIFY(qAbs(second.left() - 20.0) < 0.5);
}

void ReportRenderTest::verticalAlignment_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<double>("fieldHeight");
    QTest::addColumn<double>("expectedMiddle");
    QTest::newRow("top") << int(Qt::AlignTop) << 40.0 << -1.0;
    QTest::newRow("centre") << int(Qt::AlignVCenter) << 40.0 << 50.0;
    // The field spans 30 to 70 mm: centred text is expected around 50 mm and bottom-aligned text
    // around 67 mm, slightly above the edge. −1 means the top must stay at 30 mm.
    QTest::newRow("bottom") << int(Qt::AlignBottom) << 40.0 << 67.0;
    QTest::newRow("centre, text taller than the field, starts at the top") << int(Qt::AlignVCenter) << 2.0 << -1.0;
}

void ReportRenderTest::verticalAlignment()
{
    QFETCH(int, flags);
    QFETCH(double, fieldHeight);
    QFETCH(double, expectedMiddle);
    ReportPage page;
    TextField *field = addText(page, 20.0, 30.0, 150.0, fieldHeight, QStringLiteral("Ш"));
    field->alignFlags = quint16(Qt::AlignLeft | flags);
    const QRectF box = wordBox(pdfWords(printFirstSheet(page, dir.path())), QStringLiteral("Ш"));
    QVERIFY(box.isValid());
    if (expectedMiddle < 0)
        QVERIFY2(qAbs(box.top() - 30.0) < 0.5, qPrintable(QString::number(box.top())));
    else
        QVERIFY2(qAbs(box.center().y() - expectedMiddle) < 1.5, qPrintable(QString::number(box.center().y())));
}

void ReportRenderTest::emptyMarkFillsOnlyTheEmptyRest()
{
    ReportPage page;
    TextField *empty = addText(page, 20.0, 30.0, 60.0, 20.0, QString());
    empty->zOnEmpty = true;
    TextField *full = addText(page, 120.0, 30.0, 60.0, 8.0, QStringLiteral("Ш"));
    full->zOnEmpty = true;
    // Fields are painted straight into a white 100 dpi image, with 0 as the last argument to
    // paint.
    QImage image = whiteSheet(100);
    QPainter painter(&image);
    page.setDataMode(true);
    const double dpm = imageDotsPerMm(image);
    empty->paint(&painter, dpm, 0);
    full->paint(&painter, dpm, 0);
    painter.end();

    // The Z of the empty field: top line 2 mm below the top, from 2 mm in to 2 mm before the right edge.
    const QRect zBounds = darkBounds(image.copy(QRect(0, 0, int(100 * dpm), image.height())));
    QVERIFY(qAbs(zBounds.left() / dpm - 22.0) < 0.5);
    QVERIFY(qAbs(zBounds.top() / dpm - 32.0) < 0.5);
    QVERIFY(qAbs(zBounds.right() / dpm - 78.0) < 0.5);
    QVERIFY(qAbs(zBounds.bottom() / dpm - 48.0) < 0.5);
    // The filled field has no room left for a mark: only its letter is dark.
    const QRect letterArea(int(120 * dpm), int(30 * dpm), int(60 * dpm), int(8 * dpm));
    const QRect letter = darkBounds(image.copy(letterArea));
    QVERIFY(letter.isValid());
    // Under 6 mm of ink across the 60 mm field means no mark was drawn beside the letter.
    QVERIFY(letter.width() < 6 * dpm);
}

void ReportRenderTest::variablesOnlyInDataMode()
{
    ReportPage page;
    addText(page, 20.0, 30.0, 150.0, 10.0, QStringLiteral("$V{Last_Name}"));
    // The name is set in lower case while the text writes Last_Name, and the value still replaces
    // it.
    page.setVariable(QStringLiteral("last_name"), QStringLiteral("Иванов"));
    QVERIFY(pdfText(printFirstSheet(page, dir.path(), true)).contains(QStringLiteral("Иванов")));
    // With false, the printed sheet keeps the raw placeholder and not the value.
    const QString designerText = pdfText(printFirstSheet(page, dir.path(), false));
    QVERIFY(designerText.contains(QStringLiteral("$V{Last_Name}")));
    QVERIFY(!designerText.contains(QStringLiteral("Иванов")));
}

void ReportRenderTest::defaultFontFollowsThePage()
{
    ReportPage page;
    addText(page, 20.0, 30.0, 150.0, 10.0, QStringLiteral("Шрифт"));
    TextField *own = addText(page, 20.0, 60.0, 150.0, 10.0, QStringLiteral("Свой"));
    own->font = QFont(QStringLiteral("DejaVu Sans"), 10);
    const QString pdf = printFirstSheet(page, dir.path());
    const QString fonts = pdfFonts(pdf);
    // Font names in the PDF have no spaces, so the spaces are removed from the family before
    // searching.
    QVERIFY2(fonts.contains(QFontInfo(page.defaultFont()).family().remove(QLatin1Char(' '))), qPrintable(fonts));
    QVERIFY2(fonts.contains(QStringLiteral("DejaVuSans")), qPrintable(fonts));
    // 14 pt is 4.94 mm: a capital letter of the page's font is well over 3 mm high.
    const QRectF box = wordBox(pdfWords(pdf), QStringLiteral("Шрифт"));
    QVERIFY2(box.height() > 4.0 && box.height() < 7.0, qPrintable(QString::number(box.height())));
}

// The field ends 1 mm above the sheet; the painter is moved down 60 mm so that a field painted
// anyway would show on the image.
void ReportRenderTest::fieldAboveTheSheetIsSkipped()
{
    ReportPage page;
    TextField *field = addText(page, 20.0, 30.0, 60.0, 20.0, QString());
    field->zOnEmpty = true;
    QImage image = whiteSheet(100);
    QPainter painter(&image);
    const double dpm = imageDotsPerMm(image);
    painter.translate(0, 60.0 * dpm);
    // The field spans 30 to 50 mm and the last argument puts the sheet's top at 51 mm. If the
    // field were painted anyway, it would land at 60 + 30 − 51 = 39 mm on the image.
    field->paint(&painter, dpm, 51.0 * dpm);
    painter.end();
    QVERIFY(!darkBounds(image).isValid());

    // The same field 2 mm lower reaches into the sheet and is painted.
    field->y = 32.0;
    QPainter again(&image);
    again.translate(0, 60.0 * dpm);
    field->paint(&again, dpm, 51.0 * dpm);
    again.end();
    QVERIFY(darkBounds(image).isValid());
}

void ReportRenderTest::qrCodeDecodesToItsText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << QStringLiteral("1234567 ABC");
    // The Cyrillic row checks text that takes more than one byte per letter.
    QTest::newRow("cyrillic") << QStringLiteral("Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023");
}

void ReportRenderTest::qrCodeDecodesToItsText()
{
    QFETCH(QString, text);
    ReportPage page;
    addField<QrField>(page, 20.0, 30.0, 40.0, 40.0, QStringLiteral("$V{qr_text}"));
    // The variable is set as QR_text while the field reads qr_text; the decoded code must still be
    // exactly the text.
    page.setVariable(QStringLiteral("QR_text"), text);
    const QString pdf = printFirstSheet(page, dir.path());
    const QImage image = rasterise(pdf, 200);
    const QString png = pdf + QStringLiteral(".raster.png");
    // The PNG that qrCodes decodes is expected beside the PDF after rasterise.
    QVERIFY(QFileInfo::exists(png));
    QCOMPARE(qrCodes(png), QStringList {text});
    // The dark modules start after the four light modules of the border.
    const QPointF corner = darkTopLeftMm(image);
    QVERIFY(corner.x() > 20.5 && corner.y() > 30.5);
}

void ReportRenderTest::qrCodeIsSquareWithQuietBorder()
{
    ReportPage page;
    auto *qr = addField<QrField>(page, 20.0, 30.0, 30.0, 20.0, QStringLiteral("1"));
    QImage image = whiteSheet(100);
    // A grey fill makes the QR code's own white background square stand out.
    image.fill(Qt::gray);
    QPainter painter(&image);
    const double dpm = imageDotsPerMm(image);
    qr->paint(&painter, dpm, 0);
    painter.end();

    // The white background square is 20 mm at the field's corner, not 30 mm wide.
    QRect white;
    // Collects the bounds of every pure white pixel, which is the background square.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(255, 255, 255))
                white = white.united(QRect(x, y, 1, 1));
    QVERIFY(qAbs(white.left() / dpm - 20.0) < 0.5);
    QVERIFY(qAbs(white.top() / dpm - 30.0) < 0.5);
    // The field is 30 by 20 mm; the square takes the smaller side, 20 mm.
    QVERIFY(qAbs(white.width() / dpm - 20.0) < 0.5);
    QVERIFY(qAbs(white.height() / dpm - 20.0) < 0.5);
    // Version 1 at level H: 21 modules plus 2 x 4 border modules across 20 mm.
    const QRect dark = darkBounds(image.copy(white));
    // The 29 modules across 20 mm give 0.69 mm each, so the dark part starts 2.76 mm in and is
    // 14.48 mm wide.
    const double module = 20.0 / 29.0;
    QVERIFY(qAbs(dark.left() / dpm - 4 * module) < 0.4);
    QVERIFY(qAbs(dark.width() / dpm - 21 * module) < 0.5);
}

void ReportRenderTest::qrTextTooLongPaintsNothing()
{
    ReportPage page;
    // Byte mode holds at most 1273 bytes at level H.
    addField<QrField>(page, 20.0, 30.0, 40.0, 40.0, QString(1300, QLatin1Char('a')));
    addText(page, 100.0, 30.0, 60.0, 10.0, QStringLiteral("после"));
    // If the warning is not emitted, QTest fails the test, so ignoreMessage also checks that it is
    // emitted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("QR code not drawn")));
    const QString pdf = printFirstSheet(page, dir.path());
    // The text field after the QR field is still printed.
    QVERIFY(pdfText(pdf).contains(QStringLiteral("после")));
    const QImage image = rasterise(pdf, 100);
    // The left 90 mm are int(354.33) = 354 pixels at 100 dpi and cover the QR field at 20–60 mm;
    // no dark pixel may appear there.
    QCOMPARE(darkPixels(image, QRect(0, 0, int(90 * 100 / 25.4), image.height())), 0);
}

ZV_TEST_MAIN(ReportRenderTest)
#include "tst_reportrender.moc"
