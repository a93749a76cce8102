/*
 * Checks how ReportPage reads and writes its template files: a JSON object of page settings,
 * background pictures and arrays of text, table and QR fields. Tests load a fixture or small files
 * written into the object's temporary folder, then inspect the loaded fields, the JSON that toJson
 * or writeJson produce, or the file left on disk by save. Failed saves and loads run with
 * ModalAnswerer set to expect an error box and press Ok, and some inside a FileSizeLimit scope.
 * Other cases cover number truncation, default fonts, background size limits, reuse of a parsed
 * template and models looked up by name.
 */
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "filesizelimit.h"
#include "modalanswerer.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <malloc.h>

// The QTemporaryDir member is one folder shared by every test of the object, so each test writes
// under its own file name.
class ReportFormatTest : public QObject
{
    Q_OBJECT

private slots:
    void loadsEveryFieldKind();
    void loadsTheTableAsWritten();
    void loadSaveLoadGivesTheSamePage();
    void idIsKeptByTextAndQrFieldsOnly();
    void savesOnlyTheJpegBackgroundKeys();
    void absentKeysKeepTheDefaults();
    void wrongTypesGiveEmptyValues();
    void truncatesToTwoDecimals_data();
    void truncatesToTwoDecimals();
    void defaultFontDescriptions_data();
    void defaultFontDescriptions();
    void defaultFontIsNotWritten();
    void emptyMarkWrittenOnlyWhenSet();
    void failedSaveKeepsTheOldFile();
    void saveToAFolderFails();
    void backgroundWiderThanAnyScanIsNotKept();
    void loadFailuresWarnAndKeepThePage_data();
    void loadFailuresWarnAndKeepThePage();
    void loadingAgainReplacesTheFields();
    void loadingAgainGivesTheSamePage();
    void changedFileIsReadAgain();
    void parsedTemplateKeepsOnlyItsBytes();
    void backgroundScaledToThePaper();
    void modelsByTrimmedLowerCaseName();

private:
    QString fixture() const;
    QString writeFile(const QString &name, const QByteArray &content);
    QTemporaryDir dir;
};

namespace {

// The value returned by toJson is ignored here; the helper only serves comparisons of whole pages.
QJsonObject pageJson(const ReportPage &page)
{
    QJsonObject json;
    page.toJson(json);
    return json;
}

// An unreadable file gives an empty object, and so does malformed JSON, since a null document has
// an empty object.
QJsonObject readJsonFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The middle pixel, e.g. (20, 15) for a 40 × 30 picture, is enough for backgrounds filled with one
// colour.
QRgb centrePixel(const QPixmap &pixmap)
{
    const QImage image = pixmap.toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

// Each channel may differ by up to 39, so JPEG round trips pass: (10, 0, 230) is near (0, 0, 255).
bool near(QRgb colour, QRgb expected)
{
    return qAbs(qRed(colour) - qRed(expected)) < 40 && qAbs(qGreen(colour) - qGreen(expected)) < 40
           && qAbs(qBlue(colour) - qBlue(expected)) < 40;
}

// Types are collected in the page's field order, so comparisons check both the kinds and their
// order.
QList<int> fieldTypes(const ReportPage &page)
{
    QList<int> types;
    for (const AbstractField *field : page.fields())
        types << field->type();
    return types;
}

}

QString ReportFormatTest::fixture() const
{
    // The path is joined at compile time by literal concatenation with the ZV_FIXTURES_DIR macro.
    return QStringLiteral(ZV_FIXTURES_DIR "/report/every_field.zvrpt");
}

QString ReportFormatTest::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    // qFatal stops the whole run, since every check after a missing file would be meaningless.
    if (!TestFiles::writeFile(path, content))
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void ReportFormatTest::loadsEveryFieldKind()
{
    ReportPage page;
    QVERIFY(page.load(fixture()));

    // Both the numeric codes kept in the file and the page layout derived from them are checked.
    QCOMPARE(page.orientation(), 0);
    QCOMPARE(page.pageLayout().orientation(), QPageLayout::Portrait);
    QCOMPARE(page.pageSize(), 9);
    QCOMPARE(page.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(page.pagesCount(), 2);
    QVERIFY(page.printBackgroundImage());
    QCOMPARE(page.defaultFont().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(page.defaultFont().pointSize(), 13);
    // The JPEG key is read after the PNG one and wins.
    QVERIFY(near(centrePixel(page.backgroundImage()), qRgb(0, 0, 255)));
    QVERIFY(near(centrePixel(page.backgroundImage2()), qRgb(0, 255, 0)));

    // Text fields first, then tables, then QR codes, whatever the file's order.
    QCOMPARE(fieldTypes(page), (QList<int> {1, 1, 1, 2, 3}));
    for (const AbstractField *field : page.fields())
        QCOMPARE(field->page, &page);

    auto *name = qobject_cast<TextField *>(page.fields().at(0));
    QVERIFY(name);
    QCOMPARE(name->id, QStringLiteral("$V{Full_Name}"));
    QCOMPARE(name->x, 20.29);
    QCOMPARE(name->y, 30.01);
    // A font equal to a default QFont means none was set, so fieldFont falls back to the page's
    // default font; qual has its own font and gets it back.
    QCOMPARE(name->font, QFont());
    QCOMPARE(name->fieldFont(), page.defaultFont());
    QVERIFY(!name->zOnEmpty);

    auto *qual = qobject_cast<TextField *>(page.fields().at(1));
    QVERIFY(qual);
    QCOMPARE(qual->font.family(), QStringLiteral("DejaVu Sans"));
    QVERIFY(qual->font.bold() && qual->font.italic());
    QCOMPARE(qual->fieldFont(), qual->font);
    QCOMPARE(qual->indent, 12.5);
    QCOMPARE(qual->lineHeight, 6.0);
    QCOMPARE(qual->wrap, 1);
    QVERIFY(qual->wordWrap);
    QVERIFY(qual->zOnEmpty);
    QCOMPARE(int(qual->alignFlags), int(Qt::AlignHCenter | Qt::AlignVCenter));

    auto *second = qobject_cast<TextField *>(page.fields().at(2));
    QVERIFY(second);
    QCOMPARE(second->font, QFont());
    QCOMPARE(second->indent, 0.0);

    auto *qr = qobject_cast<QrField *>(page.fields().at(4));
    QVERIFY(qr);
    QCOMPARE(qr->id, QStringLiteral("$V{qr_text}"));
    QCOMPARE(qr->x, 250.5);
    QCOMPARE(qr->style.border, 4);
}

void ReportFormatTest::loadsTheTableAsWritten()
{
    ReportPage page;
    QVERIFY(page.load(fixture()));
    // The table is the fourth field, after the three text fields. Lists keep one entry per column
    // or per split: splitsCount 2 comes with two heights and two origins.
    auto *table = qobject_cast<TableField *>(page.fields().at(3));
    QVERIFY(table);
    QVERIFY(table->headerIsVisible);
    QVERIFY(!table->autoWidth);
    QCOMPARE(int(table->columnCount), 3);
    QCOMPARE(int(table->previewRowCount), 2);
    QCOMPARE(table->headerHeight, 10.5);
    QCOMPARE(table->rowHeight, 6.29);
    QCOMPARE(table->modelName(), QStringLiteral("viewspodetails"));
    QVERIFY(table->drawBorders);
    QVERIFY(table->zOnEmpty);
    QCOMPARE(table->font.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(table->columnsWidth, (QList<double> {60.0, 30.01, 30.0}));
    QCOMPARE(table->headerNames, (QStringList {"Наименование", "Часы", "Оценка"}));
    QCOMPARE(table->columnIds.at(1), QStringLiteral("$D{viewspodetails.hours}"));
    QCOMPARE(table->columnsAlign, (QList<quint8> {1, 4, 0}));
    QCOMPARE(table->splitsCount, 2);
    QCOMPARE(table->maxSplitHeight, (QList<double> {50.0, 80.5}));
    QCOMPARE(table->splitX, (QList<double> {160.0, 0.0}));
    QCOMPARE(table->splitY, (QList<double> {20.0, 0.0}));
}

// The page is loaded, saved and loaded again; its JSON must match except for the JPEG keys.
void ReportFormatTest::loadSaveLoadGivesTheSamePage()
{
    ReportPage first;
    QVERIFY(first.load(fixture()));
    const QString copy = dir.filePath(QStringLiteral("copy.zvrpt"));
    QVERIFY(first.save(copy));
    ReportPage second;
    QVERIFY(second.load(copy));

    QJsonObject a = pageJson(first);
    QJsonObject b = pageJson(second);
    // JPEG is lossy: compare the pictures by colour, everything else exactly.
    for (const char *key : {"backgroundImageJPG", "backgroundImage2JPG"}) {
        QVERIFY(a.contains(QLatin1String(key)) && b.contains(QLatin1String(key)));
        a.remove(QLatin1String(key));
        b.remove(QLatin1String(key));
    }
    QCOMPARE(b, a);
    QCOMPARE(fieldTypes(second), fieldTypes(first));
    QVERIFY(near(centrePixel(second.backgroundImage()), qRgb(0, 0, 255)));
    QVERIFY(near(centrePixel(second.backgroundImage2()), qRgb(0, 255, 0)));
    QCOMPARE(second.pageLayout().pageSize().id(), QPageSize::A5);
    QCOMPARE(second.pageLayout().orientation(), QPageLayout::Portrait);
}

// The text and QR fields keep their text as "id" in the file and after the common members in a
// stream; a table keeps none, and fills its column templates instead.
void ReportFormatTest::idIsKeptByTextAndQrFieldsOnly()
{
    TextField text;
    QrField qr;
    TableField table;
    table.columnIds = QStringList{QStringLiteral("$D{m.a}")};
    TextField textCopy;
    QrField qrCopy;
    TableField tableCopy;
    const QList<QPair<AbstractField *, AbstractField *>> kinds{{&text, &textCopy}, {&qr, &qrCopy}, {&table, &tableCopy}};
    for (const auto &kind : kinds) {
        AbstractField *field = kind.first;
        AbstractField *copy = kind.second;
        // Text and QR fields keep id; only the table does not.
        const bool keeps = field->type() != AbstractField::TableType;
        QCOMPARE(field->keepsId(), keeps);
        // The id differs per type, so a field writing another's text would show.
        field->id = QStringLiteral("$V{Full_Name} %1").arg(field->type());
        // A table's template texts are its column templates, not its id.
        QCOMPARE(field->templateTexts(), keeps ? QStringList{field->id} : table.columnIds);

        QJsonObject json;
        field->writeJson(json);
        QCOMPARE(json.contains(QStringLiteral("id")), keeps);
        // Reading JSON with an "id" key leaves a table's id empty.
        copy->readJson(QJsonObject{{"id", "из файла"}});
        QCOMPARE(copy->id, keeps ? QStringLiteral("из файла") : QString());

        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        field->write(out);
        QDataStream in(bytes);
        double x, y, width, height;
        qint32 wrap;
        bool wordWrap;
        QFont font;
        quint16 alignFlags;
        in >> x >> y >> width >> height >> wrap >> wordWrap >> font >> alignFlags;
        QString stored;
        if (keeps) {
            in >> stored;
            QCOMPARE(stored, field->id);
            // Text and QR fields write nothing after their id.
            QVERIFY(in.atEnd());
        } else {
            bool headerIsVisible;
            in >> headerIsVisible;
            QCOMPARE(headerIsVisible, table.headerIsVisible);
        }
        // Ok status shows nothing was read past the end of the bytes.
        QCOMPARE(in.status(), QDataStream::Ok);
    }
}

// Saving writes backgrounds only under the JPG keys, even though loading also reads the PNG ones;
// once cleared, no background key is written.
void ReportFormatTest::savesOnlyTheJpegBackgroundKeys()
{
    ReportPage page;
    QVERIFY(page.load(fixture()));
    const QString copy = dir.filePath(QStringLiteral("keys.zvrpt"));
    QVERIFY(page.save(copy));
    const QJsonObject json = readJsonFile(copy);
    QVERIFY(json.contains(QStringLiteral("backgroundImageJPG")));
    QVERIFY(json.contains(QStringLiteral("backgroundImage2JPG")));
    QVERIFY(!json.contains(QStringLiteral("backgroundImage")));
    QVERIFY(!json.contains(QStringLiteral("backgroundImage2")));
    // The fixture's three text fields are all written back.
    QCOMPARE(json.value(QStringLiteral("textFields")).toArray().size(), 3);

    page.clearBackgroundImages();
    QVERIFY(page.save(copy));
    const QJsonObject without = readJsonFile(copy);
    QVERIFY(!without.contains(QStringLiteral("backgroundImageJPG")));
    QVERIFY(!without.contains(QStringLiteral("backgroundImage2JPG")));
}

// A file with one text field: each absent key gives the default, e.g. orientation 1 (landscape),
// page size 0 (A4), one page.
void ReportFormatTest::absentKeysKeepTheDefaults()
{
    const QString path = writeFile(QStringLiteral("only-text.zvrpt"),
                                   R"({"textFields": [{"x": 10, "y": 15, "id": "Текст"}]})");
    ReportPage page;
    QVERIFY(page.load(path));
    QCOMPARE(page.orientation(), 1);
    QCOMPARE(page.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(page.pageSize(), 0);
    QCOMPARE(page.pageLayout().pageSize().id(), QPageSize::A4);
    QCOMPARE(page.pagesCount(), 1);
    QVERIFY(!page.printBackgroundImage());
    QCOMPARE(page.defaultFont().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(page.defaultFont().pointSize(), 14);
    QVERIFY(page.backgroundImage().isNull());
    QCOMPARE(page.fields().size(), 1);
    auto *field = qobject_cast<TextField *>(page.fields().first());
    QCOMPARE(field->width, 0.0);
    QCOMPARE(field->height, 0.0);
    QCOMPARE(field->font, QFont());
}

// Each key of the wrong JSON type reads as its type's empty value rather than being converted: "0"
// gives orientation 0, not the default 1, "3" gives 0 pages, "yes" gives false. Non-array field
// lists give no fields, while the table still loads.
void ReportFormatTest::wrongTypesGiveEmptyValues()
{
    const QString path = writeFile(QStringLiteral("wrong-types.zvrpt"), R"({
        "orientation": "0", "pagesCount": "3", "printBackgroundImage": "yes",
        "backgroundImageJPG": "not an image",
        "textFields": {"x": 1},
        "qrFields": 7,
        "tableFields": [{"x": "12", "columnCount": "3", "columnsWidth": 5, "headerNames": "Часы",
                         "splitsCount": 1.7, "maxSplitHeight": [50, "60"]}]
    })");
    ReportPage page;
    QVERIFY(page.load(path));
    QCOMPARE(page.orientation(), 0);
    QCOMPARE(page.pagesCount(), 0);
    QVERIFY(!page.printBackgroundImage());
    QVERIFY(page.backgroundImage().isNull());
    QCOMPARE(fieldTypes(page), QList<int> {2});
    auto *table = qobject_cast<TableField *>(page.fields().first());
    QCOMPARE(table->x, 0.0);
    QCOMPARE(int(table->columnCount), 0);
    QVERIFY(table->columnsWidth.isEmpty());
    QVERIFY(table->headerNames.isEmpty());
    // Conversion is per element: 50 stays and "60" becomes 0.
    QCOMPARE(table->maxSplitHeight, (QList<double> {50.0, 0.0}));
    // Absent table keys are false, not the defaults of a new table.
    QVERIFY(!table->headerIsVisible);
    QVERIFY(!table->drawBorders);
    QCOMPARE(int(table->previewRowCount), 0);
}

// Values are cut toward zero at two decimals. A plain floor of value × 100 would fail the first
// three rows: 0.29 × 100 is 28.999999999999996 in double.
void ReportFormatTest::truncatesToTwoDecimals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("0.29 stays") << 0.29 << 0.29;
    QTest::newRow("2.01 stays") << 2.01 << 2.01;
    QTest::newRow("4.35 stays") << 4.35 << 4.35;
    QTest::newRow("sum of 0.1 and 0.2") << 0.1 + 0.2 << 0.3;
    QTest::newRow("12.349 cut") << 12.349 << 12.34;
    QTest::newRow("1.999 cut") << 1.999 << 1.99;
    QTest::newRow("-0.29 stays") << -0.29 << -0.29;
    QTest::newRow("-1.237 towards zero") << -1.237 << -1.23;
    QTest::newRow("-0.005 is zero") << -0.005 << 0.0;
    QTest::newRow("297 whole") << 297.0 << 297.0;
    // 79 px at 100/25.399931 px per mm is 20.0659… mm, written as 20.06.
    QTest::newRow("pixels back to mm") << 79.0 / (100 / 25.399931) << 20.06;
}

// The same cut applies to scalar members such as x and lineHeight and to table lists such as
// columnsWidth and splitY.
void ReportFormatTest::truncatesToTwoDecimals()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    TextField field;
    field.x = value;
    field.lineHeight = value;
    QJsonObject json;
    field.writeJson(json);
    QCOMPARE(json.value(QStringLiteral("x")).toDouble(), expected);
    QCOMPARE(json.value(QStringLiteral("lineHeight")).toDouble(), expected);
    // -0.005 must come out as +0, not -0, unless a negative result is expected.
    QVERIFY(!std::signbit(json.value(QStringLiteral("x")).toDouble()) || expected < 0);

    TableField table;
    table.columnsWidth = {value};
    table.splitY = {value};
    QJsonObject tableJson;
    table.writeJson(tableJson);
    QCOMPARE(tableJson.value(QStringLiteral("columnsWidth")).toArray().first().toDouble(), expected);
    QCOMPARE(tableJson.value(QStringLiteral("splitY")).toArray().first().toDouble(), expected);
}

// An empty description, the Windows dialog font and this system's own default all read as no font
// set; named fonts do not.
void ReportFormatTest::defaultFontDescriptions_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("isDefault");
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("Windows dialog font") << "MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0" << true;
    QTest::newRow("this system's default font") << QFont().toString() << true;
    QTest::newRow("a chosen font") << "DejaVu Sans,10,-1,5,50,0,0,0,0,0" << false;
    QTest::newRow("Times") << "Times New Roman,12,-1,5,50,0,0,0,0,0" << false;
}

void ReportFormatTest::defaultFontDescriptions()
{
    QFETCH(QString, description);
    QFETCH(bool, isDefault);
    ReportPage page;
    auto *field = new TextField;
    QJsonObject json;
    json.insert(QStringLiteral("font"), description);
    field->readJson(json);
    // The field is added after reading so that fieldFont can compare against its page's default
    // font.
    page.addField(field);
    QCOMPARE(field->font == QFont(), isDefault);
    QCOMPARE(field->fieldFont() == page.defaultFont(), isDefault);
}

void ReportFormatTest::defaultFontIsNotWritten()
{
    TextField field;
    QJsonObject json;
    // A field with a default font writes no "font" key.
    field.writeJson(json);
    QVERIFY(!json.contains(QStringLiteral("font")));

    field.font = QFont(QStringLiteral("DejaVu Sans"), 10);
    field.writeJson(json);
    // A set font is written as QFont::toString; writeJson overwrites the key of the reused object.
    QCOMPARE(json.value(QStringLiteral("font")).toString(), field.font.toString());
}

void ReportFormatTest::emptyMarkWrittenOnlyWhenSet()
{
    QrField field;
    QJsonObject json;
    // zOnEmpty is written only when true.
    field.writeJson(json);
    QVERIFY(!json.contains(QStringLiteral("zOnEmpty")));
    field.zOnEmpty = true;
    field.writeJson(json);
    QCOMPARE(json.value(QStringLiteral("zOnEmpty")), QJsonValue(true));
}

void ReportFormatTest::failedSaveKeepsTheOldFile()
{
    const QByteArray old = R"({"textFields": []})";
    const QString path = writeFile(QStringLiteral("full-disk.zvrpt"), old);
    ReportPage page;
    QVERIFY(page.load(fixture()));

    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Не удалось сохранить файл"), QString(), QDialogButtonBox::Ok);
    bool saved = true;
    {
        // The limit lives inside the block, so it no longer applies when the old file is read back
        // below.
        FileSizeLimit limit(200);
        saved = page.save(path);
    }
    QVERIFY(!saved);
    QVERIFY(answerer.allAnswered());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The failed save leaves the previous bytes exactly as they were.
    QCOMPARE(file.readAll(), old);
    // No half-written copy is left beside it.
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("full-disk*")}, QDir::Files | QDir::Hidden).size(), 1);
}

// A folder at the target path makes save fail with the same box, and the folder is left in place.
void ReportFormatTest::saveToAFolderFails()
{
    const QString folder = dir.filePath(QStringLiteral("a-folder.zvrpt"));
    QVERIFY(QDir().mkpath(folder));
    ReportPage page;
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Не удалось сохранить файл"), QString(), QDialogButtonBox::Ok);
    QVERIFY(!page.save(folder));
    QVERIFY(answerer.allAnswered());
    QVERIFY(QFileInfo(folder).isDir());
}

// The JPEG writer takes at most 65500 pixels a side, and a wider background once failed every
// save. A background is decoded at no more than the paper's size, and one wider than any scan not
// at all: the page shows none and stores none.
void ReportFormatTest::backgroundWiderThanAnyScanIsNotKept()
{
    // 65536 is wider than the JPEG writer's 65500 pixel limit.
    QImage wide(65536, 1, QImage::Format_RGB32);
    wide.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    QVERIFY(buffer.open(QIODevice::WriteOnly) && wide.save(&buffer, "PNG"));
    ReportPage page;
    // The picture comes under the PNG key through fromJson; it is dropped, and the save below
    // writes neither key.
    page.fromJson(QJsonObject {{QStringLiteral("backgroundImage2"), QString::fromLatin1(png.toBase64())}});
    QVERIFY(page.backgroundImage2().isNull());
    const QString path = writeFile(QStringLiteral("wide-background.zvrpt"), R"({"textFields": []})");
    QVERIFY(page.save(path));
    const QJsonObject saved = readJsonFile(path);
    QVERIFY(!saved.contains(QStringLiteral("backgroundImage2JPG")));
    QVERIFY(!saved.contains(QStringLiteral("backgroundImage2")));
}

// A missing file and broken JSON are the two failure kinds tried.
void ReportFormatTest::loadFailuresWarnAndKeepThePage_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("missing file") << QByteArray();
    QTest::newRow("broken JSON") << QByteArray(R"({"textFields": [)");
}

void ReportFormatTest::loadFailuresWarnAndKeepThePage()
{
    QFETCH(QByteArray, content);
    const QString path = content.isEmpty() ? dir.filePath(QStringLiteral("absent.zvrpt"))
                                           : writeFile(QStringLiteral("broken.zvrpt"), content);
    ReportPage page;
    QVERIFY(page.load(fixture()));
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Не удалось открыть файл"), QString(), QDialogButtonBox::Ok);
    // After a failed load the page keeps what the earlier load gave it: 5 fields and 2 pages.
    QVERIFY(!page.load(path));
    QVERIFY(answerer.allAnswered());
    QCOMPARE(page.fields().size(), 5);
    QCOMPARE(page.pagesCount(), 2);
}

void ReportFormatTest::loadingAgainReplacesTheFields()
{
    ReportPage page;
    QVERIFY(page.load(fixture()));
    // The QPointer becomes null when the object it tracks is destroyed, so it shows that reloading
    // deleted the old fields.
    QPointer<AbstractField> old = page.fields().first();
    QVERIFY(page.load(fixture()));
    QCOMPARE(page.fields().size(), 5);
    QVERIFY(old.isNull());
}

// The second load of an unchanged file takes what the first parsed: the same page, pictures too.
void ReportFormatTest::loadingAgainGivesTheSamePage()
{
    ReportPage first;
    QVERIFY(first.load(fixture()));
    ReportPage second;
    QVERIFY(second.load(fixture()));
    QJsonObject firstJson;
    QJsonObject secondJson;
    // Here the result of toJson is checked, unlike in pageJson.
    QVERIFY(first.toJson(firstJson));
    QVERIFY(second.toJson(secondJson));
    QVERIFY(firstJson.contains(QStringLiteral("backgroundImageJPG")));
    QCOMPARE(secondJson, firstJson);
}

// Rewritten at once with a text of the same length: the file's bytes decide, not its size or time.
void ReportFormatTest::changedFileIsReadAgain()
{
    const QString path = writeFile(QStringLiteral("rewritten.zvrpt"),
                                   R"({"textFields": [{"x": 10, "y": 15, "id": "Первый"}]})");
    ReportPage before;
    QVERIFY(before.load(path));
    // "Первый" and "Второй" have the same length, so the file's size stays the same.
    QVERIFY(TestFiles::writeFile(path, R"({"textFields": [{"x": 10, "y": 15, "id": "Второй"}]})"));
    ReportPage after;
    QVERIFY(after.load(path));
    QCOMPARE(qobject_cast<TextField *>(after.fields().value(0))->id, QStringLiteral("Второй"));
    // The first page keeps its own field after the file changed.
    QCOMPARE(qobject_cast<TextField *>(before.fields().value(0))->id, QStringLiteral("Первый"));
}

// The parsed template stays for the next load, with the bytes it was read from: no room for the
// largest template allowed stays reserved with them (malloc maps a block that large on its own).
void ReportFormatTest::parsedTemplateKeepsOnlyItsBytes()
{
    const QString path = writeFile(QStringLiteral("small.zvrpt"),
                                   R"({"textFields": [{"x": 10, "y": 15, "id": "Малый"}]})");
    ReportPage page;
    QVERIFY(page.load(path));
    // hblkhd is glibc's count of bytes in blocks mapped on their own; keeping it under half of
    // maxTemplateBytes shows no buffer of template size is still held.
    const qint64 mapped = qint64(mallinfo2().hblkhd);
    QVERIFY2(mapped < ReportPage::maxTemplateBytes / 2, qPrintable(QStringLiteral("%1 KB mapped").arg(mapped / 1024)));
}

// A 40 × 30 picture loaded as the second background is scaled to the sheet's size; a failed load
// of the first returns false and leaves it empty, and clearing removes both.
void ReportFormatTest::backgroundScaledToThePaper()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const QString path = dir.filePath(QStringLiteral("scan.png"));
    QVERIFY(picture.save(path));

    ReportPage page;
    QVERIFY(page.loadBackgroundImage2(path));
    QVERIFY(page.backgroundImage().isNull());
    QCOMPARE(page.backgroundImage2().size(), page.sheetRect().size());
    QVERIFY(!page.loadBackgroundImage(dir.filePath(QStringLiteral("no-such.png"))));
    QVERIFY(page.backgroundImage().isNull());
    page.clearBackgroundImages();
    QVERIFY(page.backgroundImage2().isNull());
}

// Names are trimmed and lower-cased both when added and when looked up. The third argument true
// makes the page the owned model's parent, while the kept model stays parentless. Each addModel
// emits dataUpdated, and an unknown name gives nullptr.
void ReportFormatTest::modelsByTrimmedLowerCaseName()
{
    ReportPage page;
    QSignalSpy updated(&page, &ReportPage::dataUpdated);
    auto *owned = new QStandardItemModel;
    QStandardItemModel kept;
    QVERIFY(page.addModel(QStringLiteral(" ViewSpoDetails "), owned, true));
    QVERIFY(page.addModel(QStringLiteral("StudyPracticeDetails"), &kept, false));
    QCOMPARE(updated.count(), 2);
    QCOMPARE(owned->parent(), &page);
    QCOMPARE(kept.parent(), nullptr);
    QCOMPARE(page.model(QStringLiteral("viewspodetails")), owned);
    QCOMPARE(page.model(QStringLiteral("VIEWSPODETAILS ")), owned);
    QCOMPARE(page.model(QStringLiteral("unknown")), nullptr);
    QCOMPARE(page.models().keys(), (QStringList {"studypracticedetails", "viewspodetails"}));
}

ZV_TEST_MAIN(ReportFormatTest)
#include "tst_reportformat.moc"
