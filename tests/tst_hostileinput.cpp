// Stored record texts and template files written to hurt: printing them must neither reach outside
// the template, nor hang, nor take the memory, nor run into undefined conversions.
#include "ZvReport/backgroundpicture.h"
#include "ZvReport/celldocuments.h"
#include "ZvReport/printtextdocument.h"
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textashtml.h"
#include "ZvReport/textfield.h"
#include "childprocess.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"
#include "testfiles.h"
#include "worktime.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/stat.h>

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
    void textKeepsOnlyLineBreaksAsMarkup_data();
    void textKeepsOnlyLineBreaksAsMarkup();
    void nestedTablesKeepTheirText_data();
    void nestedTablesKeepTheirText();
    void countsAreBoundedOnLoad();
    void hugeGeometryIsKeptOnTheCanvas();
    void backgroundIsDecodedOnlyWhenShown();
    void pictureFilesAreRefusedWithAReason_data();
    void pictureFilesAreRefusedWithAReason();
    void pictureFileIsShownAtPaperSize();
    void hugeBackgroundsCostNoMoreThanTheSheet();
    void templateAboveTheBoundIsRefused();
    void largestTemplateLoadsAndSavesInBoundedMemory();
    void templateThatIsNoFileIsRefused();
    void templateLoadsInMemoryOfItsOwnSize();
    void longValuesDoNotPileUpInTheLayoutStore();
    void aLongBatchKeepsFewLaidOutTexts();

private:
    // Paints sheet 0 of the page in data mode onto a white landscape A4 image at 100 dpi.
    QImage paintSheet(ReportPage &page);
    QString writeTemplate(const QJsonObject &json);
    QTemporaryDir dir;
};

namespace {
// Bounded work prints in about the time of a plain sheet, measured in the same run; the faults
// these tests keep out took from 36 s to forever, a hundred thousand plain sheets. The ratio
// leaves room for the bounded markup's own layout and for a machine busy with other work.
constexpr int plainSheetRatio = 100;
constexpr int floorRuns = 5;
// Tried again only while over the bound: a fault costs its full time on each try.
constexpr int tries = 3;
enum Place { ValueInTextField, ValueInTableCell, TemplateText, TemplateColumn };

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

QByteArray pngBytes(const QSize &size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

QSize paperPixels(const ReportPage &page)
{
    return page.sheetRect().size();
}

// A line of /proc/self/status such as "VmRSS:", in kilobytes.
qint64 statusKilobytes(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

qint64 residentKilobytes()
{
    return statusKilobytes("VmRSS:");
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
    QTest::addColumn<int>("place");
    const QString picture = dir.filePath(QStringLiteral("red.png"));
    QImage red(200, 200, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(picture));
    const QString img = QStringLiteral("<img src=\"%1\">").arg(picture);
    const QString background = QStringLiteral("<table background=\"%1\" width=\"300\" height=\"300\"><tr>"
                                              "<td>x</td></tr></table>").arg(picture);
    QTest::newRow("img, text field") << img << int(ValueInTextField);
    QTest::newRow("img file url, table cell") << QStringLiteral("<img src=\"file://%1\">").arg(picture)
                                              << int(ValueInTableCell);
    QTest::newRow("table background") << background << int(ValueInTextField);
    // The template's own markup prints as markup, but still reaches no file.
    QTest::newRow("img, template text") << img << int(TemplateText);
    QTest::newRow("table background, template column") << background << int(TemplateColumn);
}

// A surname <img src="/dev/zero"> once took 2 GB and ended the program.
void HostileInputTest::printedTextLoadsNoFile()
{
    QFETCH(QString, markup);
    QFETCH(int, place);
    ReportPage page;
    if (place == ValueInTableCell || place == TemplateColumn) {
        page.addModel(QStringLiteral("rows"), makeModel({"name"}, {{markup}}), true);
        TableField *table = addTable(page, QStringLiteral("rows"),
                                     {place == TemplateColumn ? markup : QStringLiteral("$D{rows.name}")}, {150.0});
        table->rowHeight = 80.0;
    } else {
        addText(page, 10.0, 10.0, 200.0, 150.0, place == TemplateText ? markup : QStringLiteral("$V{Last_Name}"));
        page.setVariable(QStringLiteral("Last_Name"), markup);
    }
    QCOMPARE(colouredPixels(paintSheet(page)), 0);
}

void HostileInputTest::nestedTablesPrintInTimeOfPlainText_data()
{
    QTest::addColumn<bool>("inTemplate");
    QTest::addColumn<QString>("markup");
    QTest::newRow("surname, 22 levels") << false << nestedTables(22, QStringLiteral("Иванов"));
    QTest::newRow("template text, 22 levels") << true << nestedTables(22, QStringLiteral("Иванов"));
    // Found by fuzzing: the value names itself, so each of its many substitutions adds cells outside
    // any table, for each of which the parser opened a table of its own (tens of seconds).
    QTest::newRow("surname naming itself, cells without a table")
        << false << QStringLiteral("Иванов\v><td><tab$V{Last_Name}le><tr><td>x<ble>");
    QFile found(QStringLiteral(ZV_SOURCE_DIR "/fuzz/corpus/richtext/timeout-self-reference-unclosed-tags"));
    QVERIFY(found.open(QIODevice::ReadOnly));
    QTest::newRow("value naming itself before unclosed tags")
        << false << QString::fromUtf8(found.readAll()).replace(QStringLiteral("$V{value}"), QStringLiteral("$V{Last_Name}"));
}

// 22 levels took 36 s to print; a plain surname in the same place takes milliseconds. Each run
// prints a page of its own: a page keeps the layouts it made.
void HostileInputTest::nestedTablesPrintInTimeOfPlainText()
{
    QFETCH(bool, inTemplate);
    QFETCH(QString, markup);
    const auto printWith = [this, inTemplate](const QString &value) {
        ReportPage page;
        addText(page, 10.0, 10.0, 250.0, 150.0, inTemplate ? value : QStringLiteral("$V{Last_Name}"));
        page.setVariable(QStringLiteral("Last_Name"), value);
        return paintSheet(page);
    };
    const qint64 floor = WorkTime::least([&] { printWith(QStringLiteral("Иванов")); }, floorRuns);
    QImage image;
    qint64 seen = 0;
    const bool bounded =
        WorkTime::withinFloor([&] { image = printWith(markup); }, floor, plainSheetRatio, tries, &seen);
    QVERIFY2(bounded, qPrintable(QString("%1 us, a plain surname %2 us").arg(seen / 1000).arg(floor / 1000)));
    QVERIFY2(darkBounds(image).isValid(), "the text inside is still printed");
}

void HostileInputTest::tableNestingIsCutToAFewLevels()
{
    const QString bounded = PrintTextDocument::boundedMarkup(
        QStringLiteral("a") + nestedTables(5, QStringLiteral("b")) + QStringLiteral("<TABLE border=1><tr><td>c</td></tr></TABLE>"));
    QCOMPARE(bounded.count(QStringLiteral("<table"), Qt::CaseInsensitive), 4);
    QCOMPARE(bounded.count(QStringLiteral("</table"), Qt::CaseInsensitive), 4);
    // The rows and cells of the tables beyond the bound go with them.
    QVERIFY2(bounded.startsWith(QStringLiteral("a<table><tr><td><table><tr><td><table><tr><td>      b      </td></tr></table>")),
             qPrintable(bounded));
    QVERIFY(bounded.endsWith(QStringLiteral("<TABLE border=1><tr><td>c</td></tr></TABLE>")));
    const QString plain = QStringLiteral("<p>Иванов<br>Пётр</p>");
    QCOMPARE(PrintTextDocument::boundedMarkup(plain), plain);
    QCOMPARE(PrintTextDocument::boundedMarkup(QStringLiteral("a<td>b</td><tr>c</tr><table><tr><td>d</td></tr></table>")),
             QStringLiteral("a b  c <table><tr><td>d</td></tr></table>"));
    // Tables one after another are kept up to a count, then only their text.
    const QString oneTable = QStringLiteral("<table><tr><td>x</td></tr></table>");
    const QString many = PrintTextDocument::boundedMarkup(oneTable.repeated(PrintTextDocument::maxTables + 5));
    QCOMPARE(many.count(QStringLiteral("<table>")), PrintTextDocument::maxTables);
    QCOMPARE(many.count(QStringLiteral("x")), PrintTextDocument::maxTables + 5);
}

void HostileInputTest::textKeepsOnlyLineBreaksAsMarkup_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    QTest::newRow("plain") << "Иванов Пётр" << "Иванов Пётр";
    QTest::newRow("line break of the record feed") << "образовании<br>с отличием" << "образовании<br>с отличием";
    QTest::newRow("line break, other spellings") << "a<BR/>b< br />c<bR >d" << "a<br>b<br>c<br>d";
    QTest::newRow("other tags") << "<b>x</b><table><tr><td>" << "&lt;b&gt;x&lt;/b&gt;&lt;table&gt;&lt;tr&gt;&lt;td&gt;";
    QTest::newRow("picture") << "<img src=/dev/zero>" << "&lt;img src=/dev/zero&gt;";
    QTest::newRow("entities") << "&lt;&amp;\"" << "&amp;lt;&amp;amp;&quot;";
    QTest::newRow("not a line break") << "<brr><br" << "&lt;brr&gt;&lt;br";
}

void HostileInputTest::textKeepsOnlyLineBreaksAsMarkup()
{
    QFETCH(QString, text);
    QFETCH(QString, html);
    QCOMPARE(textAsHtml(text), html);
}

void HostileInputTest::nestedTablesKeepTheirText_data()
{
    QTest::addColumn<int>("levels");
    for (int levels : {1, 3, 4, 5, 8})
        QTest::addRow("%d levels", levels) << levels;
}

// Four nested tables in a surname once took the surname off the printed diploma; now the surname is
// printed as it was typed, markup and all, and the fields after it stay.
void HostileInputTest::nestedTablesKeepTheirText()
{
    QFETCH(int, levels);
    QString missing;
    if (!PrintOutput::toolsAvailable(&missing))
        QSKIP(qPrintable(missing));
    ReportPage page;
    QVERIFY(page.load(QStringLiteral(ZV_SOURCE_DIR "/default_reports/id120.zvrpt")));
    const QString surname = nestedTables(levels, QStringLiteral("Иванов"));
    page.setVariable(QStringLiteral("Last_Name"), surname);
    page.setVariable(QStringLiteral("First_Name"), QStringLiteral("Пётр"));
    const QString text = pdfText(printFirstSheet(page, dir.path()));
    QVERIFY2(text.contains(surname.left(30)) && text.contains(QStringLiteral("Пётр")), qPrintable(text));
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
    // Each run loads and prints a page of its own; the floor is the same rows in a plain table.
    const auto printLoaded = [this, &path] {
        ReportPage loaded;
        loaded.load(path);
        loaded.addModel(QStringLiteral("rows"), makeModel({"a"}, numberedRows(3)), true);
        paintSheet(loaded);
    };
    const auto printPlain = [this] {
        ReportPage plainPage;
        plainPage.addModel(QStringLiteral("rows"), makeModel({"a"}, numberedRows(3)), true);
        addTable(plainPage, QStringLiteral("rows"), {QStringLiteral("$D{rows.a}")}, {150.0});
        paintSheet(plainPage);
    };
    const qint64 floor = WorkTime::least(printPlain, floorRuns);
    qint64 seen = 0;
    const bool bounded = WorkTime::withinFloor(printLoaded, floor, plainSheetRatio, tries, &seen);
    QVERIFY2(bounded, qPrintable(QString("%1 us, a plain table %2 us").arg(seen / 1000).arg(floor / 1000)));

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
    // Shown over the paper, at the paper's size in the page's device pixels.
    QCOMPARE(pages.front()->backgroundImage().size(), paperPixels(*pages.front()));
}

void HostileInputTest::pictureFilesAreRefusedWithAReason_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    const QString notAFile = QStringLiteral("Это не файл, а папка, канал или устройство.");
    const QString broken = QStringLiteral("Файл повреждён или не является изображением PNG, JPEG или BMP.");

    const QString fifo = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("pipe") << fifo << notAFile;
    QTest::newRow("device") << QStringLiteral("/dev/zero") << notAFile;
    QTest::newRow("folder") << dir.path() << notAFile;
    QTest::newRow("missing") << dir.filePath(QStringLiteral("missing.png")) << QStringLiteral("Файл не найден.");

    QByteArray png = pngBytes(QSize(300, 200));
    const QString cut = dir.filePath(QStringLiteral("cut.png"));
    QVERIFY(TestFiles::writeFile(cut, png.left(png.size() / 2)));
    QTest::newRow("broken png") << cut << broken;
    const QString empty = dir.filePath(QStringLiteral("empty.png"));
    QVERIFY(TestFiles::writeFile(empty, QByteArray()));
    QTest::newRow("empty file") << empty << broken;

    const QString wide = dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(TestFiles::writeFile(wide, pngBytes(QSize(BackgroundPicture::maxSide + 1, 1))));
    QTest::newRow("too many pixels") << wide << BackgroundPicture::tooLargeText(QSize(BackgroundPicture::maxSide + 1, 1));

    // Sparse: it takes no disk.
    const QString huge = dir.filePath(QStringLiteral("huge.bmp"));
    QFile hugeFile(huge);
    QVERIFY(hugeFile.open(QIODevice::WriteOnly) && hugeFile.resize(200 * 1024 * 1024));
    hugeFile.close();
    QTest::newRow("huge file") << huge << QStringLiteral("Файл занимает 200,0 МБ, а скан бланка не бывает больше 128,0 МБ.");
}

// A pipe chosen as a background froze the designer for good; /dev/zero and a broken picture
// were refused without a word. Run in a child: a hang is killed there and fails the test.
void HostileInputTest::pictureFilesAreRefusedWithAReason()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    const ChildProcess::Result child = ChildProcess::run(
        [path] {
            ReportPage page;
            QString why;
            const bool loaded = page.loadBackgroundImage(path, &why) || page.loadBackgroundImage2(path, &why);
            return QByteArray(loaded || !page.backgroundImage().isNull() ? "loaded" : "refused") + '\n' + why.toUtf8();
        },
        10000);
    QVERIFY2(child.finished, "the load hung");
    QCOMPARE(child.exitCode, 0);
    QCOMPARE(QString::fromUtf8(child.output), QStringLiteral("refused\n") + reason);
}

void HostileInputTest::pictureFileIsShownAtPaperSize()
{
    const QString path = dir.filePath(QStringLiteral("scan-%1.png").arg(QTest::currentDataTag()));
    QVERIFY(TestFiles::writeFile(path, pngBytes(QSize(3000, 2000))));
    ReportPage page;
    QString why;
    QVERIFY2(page.loadBackgroundImage(path, &why), qPrintable(why));
    QVERIFY(why.isEmpty());
    QCOMPARE(page.backgroundImage().size(), paperPixels(page));
}

// Two backgrounds of 9,999 × 9,999 points took 0.92 GB: each was decoded at its full size.
// Measured in a child, which starts with the parent's pages and grows from there.
void HostileInputTest::hugeBackgroundsCostNoMoreThanTheSheet()
{
    QString missing;
    if (!PrintOutput::toolsAvailable(&missing))
        QSKIP(qPrintable(missing));
    const QString path = dir.filePath(QStringLiteral("huge-scans.zvrpt"));
    // Made in a child of its own: the pictures take 400 MB each while they are encoded.
    const ChildProcess::Result made = ChildProcess::run(
        [path] {
            QImage scan(9999, 9999, QImage::Format_RGB32);
            scan.fill(QColor(250, 240, 230));
            QByteArray jpeg;
            QByteArray png;
            QBuffer jpegBuffer(&jpeg);
            QBuffer pngBuffer(&png);
            const bool encoded = jpegBuffer.open(QIODevice::WriteOnly) && scan.save(&jpegBuffer, "JPEG")
                                 && pngBuffer.open(QIODevice::WriteOnly) && scan.save(&pngBuffer, "PNG", 0);
            const QJsonObject json{{"pagesCount", 2},
                                   {"backgroundImageJPG", QString::fromLatin1(jpeg.toBase64())},
                                   {"backgroundImage2", QString::fromLatin1(png.toBase64())},
                                   {"textFields", QJsonArray{QJsonObject{{"x", 20.0}, {"y", 20.0}, {"id", "Иванов"}}}}};
            return QByteArray(encoded && TestFiles::writeJson(path, json) ? "made" : "failed");
        },
        120000);
    QVERIFY2(made.finished && made.output == "made", made.output.constData());

    const QString saved = dir.filePath(QStringLiteral("huge-scans-saved.zvrpt"));
    const QString printFolder = dir.path();
    const ChildProcess::Result measured = ChildProcess::run(
        [path, saved, printFolder] {
            const long before = ChildProcess::peakKilobytes();
            ReportPage page;
            if (!page.load(path))
                return QByteArray("not loaded");
            const QSize first = page.backgroundImage().size();
            const QSize second = page.backgroundImage2().size();
            const QString folder = printSheetsIntoNewFolder(page, printFolder);
            page.print(true, 1, false, 0);
            page.print(true, 1, false, 1);
            if (!page.save(saved) || !QFile::exists(sheetFile(folder, 1)))
                return QByteArray("not printed or saved");
            return QStringLiteral("%1 %2x%3 %4x%5")
                .arg(ChildProcess::peakKilobytes() - before)
                .arg(first.width())
                .arg(first.height())
                .arg(second.width())
                .arg(second.height())
                .toUtf8();
        },
        120000);
    QVERIFY2(measured.finished, "the child hung");
    const QStringList figures = QString::fromUtf8(measured.output).split(QLatin1Char(' '));
    QCOMPARE(figures.size(), 3);
    const long grownKilobytes = figures.at(0).toLong();
    qInfo("two 9,999 × 9,999 backgrounds loaded, printed and saved: %ld MB more at the peak", grownKilobytes / 1024);
    QVERIFY2(grownKilobytes < 150 * 1024, qPrintable(QString::number(grownKilobytes)));
    const ReportPage sizes;
    const QString paper = QStringLiteral("%1x%2").arg(paperPixels(sizes).width()).arg(paperPixels(sizes).height());
    QCOMPARE(figures.at(1), paper);
    QCOMPARE(figures.at(2), paper);

    // The JPEG nobody touched is stored again byte for byte; the PNG is stored at the paper's size.
    const QJsonObject original = QJsonDocument::fromJson(TestFiles::readFile(path)).object();
    const QJsonObject rewritten = QJsonDocument::fromJson(TestFiles::readFile(saved)).object();
    QCOMPARE(rewritten.value("backgroundImageJPG").toString(), original.value("backgroundImageJPG").toString());
    QImage second;
    QVERIFY(second.loadFromData(QByteArray::fromBase64(rewritten.value("backgroundImage2JPG").toString().toLatin1()), "JPEG"));
    QCOMPARE(QStringLiteral("%1x%2").arg(second.width()).arg(second.height()), paper);
    QVERIFY(!rewritten.contains("backgroundImage2"));
}

void HostileInputTest::templateAboveTheBoundIsRefused()
{
    // A valid template, but larger than any real one.
    const QString path = dir.filePath(QStringLiteral("huge.zvrpt"));
    const QByteArray text(60 * 1024 * 1024, 'x');
    QVERIFY(TestFiles::writeFile(path, QByteArray("{\"textFields\": [{\"id\": \"") + text + QByteArray("\"}]}")));
    const QByteArray before = TestFiles::readFile(path);
    ReportPage page;
    QString reason;
    QVERIFY(!page.load(path, &reason));
    QCOMPARE(reason, QStringLiteral("Файл занимает 60,0 МБ, а шаблон бланка не бывает больше 50,0 МБ."));
    QVERIFY(page.fields().isEmpty());
    QCOMPARE(TestFiles::readFile(path), before);
}

// Saving a 200 MB template took 1.17 GB; the largest template that still loads costs a fraction of that.
void HostileInputTest::largestTemplateLoadsAndSavesInBoundedMemory()
{
    const QString path = dir.filePath(QStringLiteral("largest.zvrpt"));
    const QByteArray head("{\"textFields\": [{\"id\": \"");
    const QByteArray tail("\"}]}");
    QVERIFY(TestFiles::writeFile(path, head + QByteArray(int(ReportPage::maxTemplateBytes) - head.size() - tail.size(), 'x') + tail));
    const QString saved = dir.filePath(QStringLiteral("largest-saved.zvrpt"));
    const ChildProcess::Result child = ChildProcess::run(
        [path, saved] {
            const long before = ChildProcess::peakKilobytes();
            ReportPage page;
            QString reason;
            if (!page.load(path, &reason) || !page.save(saved))
                return reason.toUtf8();
            return QByteArray::number(qlonglong(ChildProcess::peakKilobytes() - before));
        },
        120000);
    QVERIFY2(child.finished, "the child hung");
    bool isNumber = false;
    const long grownKilobytes = child.output.toLong(&isNumber);
    QVERIFY2(isNumber, child.output.constData());
    qInfo("a template of %lld MB loaded and saved: %ld MB more at the peak", ReportPage::maxTemplateBytes / (1024 * 1024),
          grownKilobytes / 1024);
    QVERIFY2(grownKilobytes < 600 * 1024, qPrintable(QString::number(grownKilobytes)));
}

void HostileInputTest::templateThatIsNoFileIsRefused()
{
    const QString fifo = dir.filePath(QStringLiteral("pipe.zvrpt"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    const ChildProcess::Result child = ChildProcess::run(
        [fifo] {
            ReportPage page;
            QString reason;
            const bool loaded = page.load(fifo, &reason);
            return QByteArray(loaded ? "loaded" : "refused") + '\n' + reason.toUtf8();
        },
        10000);
    QVERIFY2(child.finished, "the load hung");
    QCOMPARE(QString::fromUtf8(child.output), QStringLiteral("refused\nЭто не файл, а папка, канал или устройство."));
}

// Every load of a 70 KB template once took a buffer as large as the largest template allowed, and the
// last one read kept it for the rest of the run.
void HostileInputTest::templateLoadsInMemoryOfItsOwnSize()
{
#ifdef ZV_SANITIZED_BUILD
    QSKIP("the sanitizers' allocator maps memory in steps of its own");
#endif
    const QString path = QStringLiteral(ZV_SOURCE_DIR "/default_reports/id120.zvrpt");
    const ChildProcess::Result child = ChildProcess::run(
        [path] {
            const qint64 before = statusKilobytes("VmSize:");
            ReportPage page;
            QString reason;
            if (!page.load(path, &reason) || page.fields().isEmpty())
                return reason.toUtf8();
            return QByteArray::number(statusKilobytes("VmSize:") - before);
        },
        30000);
    QVERIFY2(child.finished, "the load hung");
    bool isNumber = false;
    const qint64 grownKilobytes = child.output.toLongLong(&isNumber);
    QVERIFY2(isNumber, child.output.constData());
    QVERIFY2(grownKilobytes < ReportPage::maxTemplateBytes / 1024 / 2, qPrintable(QString::number(grownKilobytes)));
}

// The laid-out texts stay from one print to the next: a few stored values of hundreds of
// thousands of letters must not keep theirs for the rest of the run.
void HostileInputTest::longValuesDoNotPileUpInTheLayoutStore()
{
    CellDocuments store;
    const QString longValue(600000, QChar(0x0436));
    const auto build = [] { return new QTextDocument; };
    const std::weak_ptr<QTextDocument> first = store.document(longValue + "1", build);
    const std::weak_ptr<QTextDocument> shortOne = store.document(QStringLiteral("отлично"), build);
    store.document(longValue + "2", build);
    store.document(longValue + "3", build);
    QVERIFY(!first.expired());
    QCOMPARE(store.document(QStringLiteral("отлично"), build), shortOne.lock());

    store.document(longValue + "4", build);
    QVERIFY(first.expired());
    QVERIFY(shortOne.expired());
}

// A batch of thousands of records brings new texts on every sheet: the store keeps only the
// texts used lately, while a grade that every record has is laid out once for the whole batch.
void HostileInputTest::aLongBatchKeepsFewLaidOutTexts()
{
    CellDocuments store;
    int built = 0;
    std::vector<std::weak_ptr<QTextDocument>> documents;
    const auto build = [&built] {
        ++built;
        return new QTextDocument;
    };
    const std::shared_ptr<QTextDocument> grade = store.document(QStringLiteral("отлично"), build);
    for (int record = 0; record < 2000; ++record) {
        for (int cell = 0; cell < 20; ++cell)
            documents.push_back(store.document(QStringLiteral("Студент %1, ячейка %2").arg(record).arg(cell), build));
        QCOMPARE(store.document(QStringLiteral("отлично"), build), grade);
    }
    QCOMPARE(built, 1 + 2000 * 20);
    const auto kept = std::count_if(documents.cbegin(), documents.cend(),
                                    [](const std::weak_ptr<QTextDocument> &document) { return !document.expired(); });
    QVERIFY2(kept <= 300, qPrintable(QString::number(kept)));
    // The last record's texts are still there for a reprint.
    for (int cell = 0; cell < 20; ++cell)
        QVERIFY(!documents.at(documents.size() - 1 - size_t(cell)).expired());
}

ZV_TEST_MAIN(HostileInputTest)
#include "tst_hostileinput.moc"
