// Stored record texts and template files written to hurt: printing them must neither reach outside
// the template, nor hang, nor take the memory, nor run into undefined conversions.
#include "ZvReport/printtextdocument.h"
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace PrintOutput;
using namespace ReportFields;

class HostileInputTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void printedTextLoadsNoFile_data();
    void printedTextLoadsNoFile();
    void nestedTablesPrintInTimeOfPlainText_data();
    void nestedTablesPrintInTimeOfPlainText();
    void tableNestingIsCutToAFewLevels();
    void countsAreBoundedOnLoad();
    void hugeGeometryIsKeptOnTheCanvas();
    void backgroundIsDecodedOnlyWhenShown();

private:
    // Paints sheet 0 of the page in data mode onto a white landscape A4 image at 100 dpi.
    QImage paintSheet(ReportPage &page);
    QString writeTemplate(const QJsonObject &json);
    QTemporaryDir dir;
};

namespace {

QString nestedTables(int levels, const QString &text)
{
    return QStringLiteral("<table><tr><td>").repeated(levels) + text + QStringLiteral("</td></tr></table>").repeated(levels);
}

int colouredPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() - c.green() > 100 ? 1 : 0;
        }
    return count;
}

qint64 residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}

void HostileInputTest::initTestCase()
{
    QVERIFY(dir.isValid());
}

QImage HostileInputTest::paintSheet(ReportPage &page)
{
    page.setDataMode(true);
    QImage image = whiteSheet(100);
    QPainter painter(&image);
    const double dpm = imageDotsPerMm(image);
    for (AbstractField *field : page.fields())
        field->paint(&painter, dpm, 0.0);
    painter.end();
    return image;
}

QString HostileInputTest::writeTemplate(const QJsonObject &json)
{
    static int count = 0;
    const QString path = dir.filePath(QStringLiteral("t%1.zvrpt").arg(++count));
    return TestFiles::writeJson(path, json) ? path : QString();
}

void HostileInputTest::printedTextLoadsNoFile_data()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<bool>("inTable");
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(200, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    QTest::newRow("img, text field") << QStringLiteral("<img src=\"%1\">").arg(picture) << false;
    QTest::newRow("img file url, table cell") << QStringLiteral("<img src=\"file://%1\">").arg(picture) << true;
    QTest::newRow("table background") << QStringLiteral("<table background=\"%1\" width=\"300\" height=\"300\"><tr>"
                                                        "<td>x</td></tr></table>").arg(picture)
                                      << false;
}

// A surname <img src="/dev/zero"> once took 2 GB and ended the program.
void HostileInputTest::printedTextLoadsNoFile()
{
    QFETCH(QString, markup);
    QFETCH(bool, inTable);
    ReportPage page;
    if (inTable) {
        page.addModel(QStringLiteral("rows"), makeModel({"name"}, {{markup}}), true);
        TableField *table = addTable(page, QStringLiteral("rows"), {"$D{rows.name}"}, {150.0});
        table->rowHeight = 80.0;
    } else {
        addText(page, 10.0, 10.0, 200.0, 150.0, QStringLiteral("$V{Last_Name}"));
        page.setVariable(QStringLiteral("Last_Name"), markup);
    }
    QCOMPARE(colouredPixels(paintSheet(page)), 0);
}

void HostileInputTest::nestedTablesPrintInTimeOfPlainText_data()
{
    QTest::addColumn<bool>("inTemplate");
    QTest::newRow("surname, 22 levels") << false;
    QTest::newRow("template text, 22 levels") << true;
}

// 22 levels took 36 s to print; a plain surname takes milliseconds.
void HostileInputTest::nestedTablesPrintInTimeOfPlainText()
{
    QFETCH(bool, inTemplate);
    ReportPage page;
    const QString markup = nestedTables(22, QStringLiteral("Иванов"));
    addText(page, 10.0, 10.0, 250.0, 150.0, inTemplate ? markup : QStringLiteral("$V{Last_Name}"));
    page.setVariable(QStringLiteral("Last_Name"), markup);
    QElapsedTimer timer;
    timer.start();
    const QImage image = paintSheet(page);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));
    QVERIFY2(darkBounds(image).isValid(), "the text inside is still printed");
}

void HostileInputTest::tableNestingIsCutToAFewLevels()
{
    const QString bounded = PrintTextDocument::boundedMarkup(
        QStringLiteral("a") + nestedTables(5, QStringLiteral("b")) + QStringLiteral("<TABLE border=1><tr><td>c</td></tr></TABLE>"));
    QCOMPARE(bounded.count(QStringLiteral("<table"), Qt::CaseInsensitive), 4);
    QCOMPARE(bounded.count(QStringLiteral("</table"), Qt::CaseInsensitive), 4);
    QVERIFY(bounded.startsWith(QStringLiteral("a<table><tr><td><table><tr><td><table><tr><td><tr><td>")));
    QVERIFY(bounded.endsWith(QStringLiteral("<TABLE border=1><tr><td>c</td></tr></TABLE>")));
    const QString plain = QStringLiteral("<p>Иванов<br>Пётр</p>");
    QCOMPARE(PrintTextDocument::boundedMarkup(plain), plain);
}

// A 303-byte template looped 2^31 times on every paint and wrote the count back when saved.
void HostileInputTest::countsAreBoundedOnLoad()
{
    const QJsonObject table{{"x", 20.0}, {"y", 20.0}, {"columnCount", -1}, {"previewRowCount", 100000},
                            {"rowHeight", 5.0}, {"mModelName", "rows"}, {"zOnEmpty", true},
                            {"splitsCount", 2147483647}, {"maxSplitHeight", QJsonArray{10.0, 10.0}},
                            {"splitX", QJsonArray{100.0}}, {"splitY", QJsonArray{20.0}}};
    const QString path = writeTemplate(QJsonObject{{"pagesCount", 2147483647}, {"tableFields", QJsonArray{table}}});
    ReportPage page;
    QVERIFY(page.load(path));
    QCOMPARE(page.pagesCount(), ReportPage::maxSheets);
    auto *field = qobject_cast<TableField *>(page.fields().value(0));
    QVERIFY(field);
    QCOMPARE(field->splitsCount, TableField::maxPlaces);
    QCOMPARE(int(field->columnCount), 0);
    QCOMPARE(int(field->previewRowCount), 255);

    page.addModel(QStringLiteral("rows"), makeModel({"a"}, numberedRows(3)), true);
    QElapsedTimer timer;
    timer.start();
    paintSheet(page);
    QVERIFY2(timer.elapsed() < 3000, qPrintable(QString::number(timer.elapsed())));

    QVERIFY(page.save(path));
    const QJsonObject saved = QJsonDocument::fromJson(TestFiles::readFile(path)).object();
    QCOMPARE(saved.value("tableFields").toArray().at(0).toObject().value("splitsCount").toInt(), TableField::maxPlaces);
}

// Conversions of ±2e9 mm to device units overflowed int (undefined behaviour, caught by the sanitizer build).
void HostileInputTest::hugeGeometryIsKeptOnTheCanvas()
{
    const QJsonObject text{{"x", 2e9}, {"y", -2e9}, {"width", 2e9}, {"height", 2e9}, {"id", "текст"},
                           {"lineHeight", 2e9}, {"indent", -2e9}, {"font", "Times New Roman,1e9,-1,5,50,0,0,0,0,0"}};
    const QJsonObject table{{"x", -2e9}, {"y", 2e9}, {"columnCount", 1}, {"rowHeight", 2e9},
                            {"headerHeight", -2e9}, {"columnsWidth", QJsonArray{2e9}}, {"headerNames", QJsonArray{"з"}},
                            {"columnIds", QJsonArray{"я"}}, {"splitsCount", 1}, {"maxSplitHeight", QJsonArray{2e9}},
                            {"splitX", QJsonArray{-2e9}}, {"splitY", QJsonArray{2e9}}, {"previewRowCount", 1}};
    const QJsonObject qr{{"x", 2e9}, {"y", 2e9}, {"width", 2e9}, {"height", -2e9}, {"id", "qr"}};
    const QString path = writeTemplate(QJsonObject{{"pagesCount", 1}, {"textFields", QJsonArray{text}},
                                                   {"tableFields", QJsonArray{table}}, {"qrFields", QJsonArray{qr}}});
    ReportPage page;
    QVERIFY(page.load(path));
    QCOMPARE(page.fields().size(), 3);
    auto *textField = qobject_cast<TextField *>(page.fields().at(0));
    auto *tableField = qobject_cast<TableField *>(page.fields().at(1));
    QVERIFY(textField && tableField);
    const QList<double> lengths{textField->x, textField->y, textField->width, textField->height, textField->lineHeight,
                                textField->indent, tableField->x, tableField->y, tableField->rowHeight,
                                tableField->headerHeight, tableField->columnsWidth.value(0),
                                tableField->maxSplitHeight.value(0), tableField->splitX.value(0),
                                tableField->splitY.value(0), page.fields().at(2)->x, page.fields().at(2)->height};
    for (double length : lengths)
        QVERIFY2(qAbs(length) <= 10000.0, qPrintable(QString::number(length)));
    QVERIFY(textField->font.pointSizeF() <= 1000.0);
    paintSheet(page);
    // The same through a real print job.
    QVERIFY(QFile::exists(printFirstSheet(page, dir.path())));
}

// Each page of a batch decoded its template's background on load, printed or not: about 4 MB a record.
void HostileInputTest::backgroundIsDecodedOnlyWhenShown()
{
    QByteArray png;
    {
        QImage scan(4000, 3000, QImage::Format_RGB32);
        scan.fill(Qt::white);
        QBuffer buffer(&png);
        QVERIFY(buffer.open(QIODevice::WriteOnly));
        QVERIFY(scan.save(&buffer, "PNG"));
    }
    const QString path = writeTemplate(QJsonObject{{"pagesCount", 1}, {"backgroundImage", QString::fromLatin1(png.toBase64())}});
    const qint64 before = residentKilobytes();
    std::vector<std::unique_ptr<ReportPage>> pages;
    for (int i = 0; i < 10; ++i) {
        pages.emplace_back(new ReportPage);
        QVERIFY(pages.back()->load(path));
    }
    // Ten decoded scans would take 480 MB.
    const qint64 grown = residentKilobytes() - before;
    QVERIFY2(grown < 100 * 1024, qPrintable(QString::number(grown)));
    QCOMPARE(pages.front()->backgroundImage().size(), QSize(4000, 3000));
}

ZV_TEST_MAIN(HostileInputTest)
#include "tst_hostileinput.moc"
