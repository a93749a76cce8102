/*
 * Holds one page template in memory and moves it between JSON files and the page's settings,
 * background pictures and fields. Loading reads a size-bounded file and reuses the last parse when
 * the path and bytes match. Otherwise it parses the JSON, decodes the pictures apart from the
 * rest, and applies the remainder through fromJson, which rebuilds the field list; saving goes
 * through toJson and a whole-file write. Variables and models live under trimmed, lower-cased
 * keys, and fillReferences puts variable values into field texts. Geometry comes from a
 * margin-free page layout at the screen's logical resolution.
 */
#include "reportpage.h"

#include "abstractfield.h"
#include "boundedfile.h"
#include "celldocuments.h"
#include "qrfield.h"
#include "referencesubstitution.h"
#include "runprinter.h"
#include "tablefield.h"
#include "textfield.h"
#include "units.h"
#include "core/logging.h"
#include "core/savefile.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintPreviewDialog>
#include <QScreen>

namespace {

// The file's background pictures, in the order fromJson takes them (a later one replaces an earlier).
const struct
{
    const char *key;
    const char *format;
    // True for the second background (background2), false for the first.
    bool second;
} backgroundKeys[] = {{"backgroundImage", "PNG", false},
                      {"backgroundImage2", "PNG", true},
                      {"backgroundImageJPG", "JPEG", false},
                      {"backgroundImage2JPG", "JPEG", true}};

// The template last read from a file: its bytes and what they parsed to. Printing the same blank
// again (the next supplement) reads the file and compares it, but parses nothing, and lays out
// again only the texts its pages have not had yet.
struct ParsedTemplate
{
    QString path;
    // The path and the raw bytes together decide a cache hit, so a changed file at the same path
    // is parsed again.
    QByteArray content;
    // The description with every background key removed, as loadedJson holds it.
    QJsonObject json;
    BackgroundPicture first;
    BackgroundPicture second;
    // Shared with every page that reuses this parse, so their table cells are laid out into one
    // store.
    std::shared_ptr<CellDocuments> cells;
};

ParsedTemplate &lastParsedTemplate()
{
    // One per process, created on first use. It keeps only the most recent template, so
    // alternating between two files parses each of them every time.
    static ParsedTemplate parsed;
    return parsed;
}

// The file's pictures, each decoded from base64 once; one larger than any scan of a blank is
// refused before anything decodes the image itself.
bool readBackgrounds(const QJsonObject &json, BackgroundPicture &first, BackgroundPicture &second, QString *reason)
{
    // Keys are taken in table order, so when a file holds both the PNG and the JPEG form of one
    // background, the JPEG replaces the PNG.
    for (const auto &background : backgroundKeys) {
        if (!json.contains(QLatin1String(background.key)))
            continue;
        // A background whose keys are absent is left as the caller passed it. An oversized picture
        // stops the reading at once, even if an earlier picture of this file was already stored.
        BackgroundPicture picture;
        picture.setBase64(json.value(QLatin1String(background.key)).toString(), background.format);
        if (picture.isTooLarge()) {
            *reason = BackgroundPicture::tooLargeText(picture.size());
            return false;
        }
        (background.second ? second : first) = picture;
    }
    return true;
}

// A background that does not encode would silently vanish from the saved template.
bool insertBackground(QJsonObject &json, const QString &key, const BackgroundPicture &picture, const QSize &shownSize,
                      QString *errorText)
{
    QByteArray bytes;
    // jpeg() encodes at the shown size. On failure the message gives the picture's pixel size at
    // that size, so the user can tell which picture failed.
    if (!picture.jpeg(shownSize, &bytes)) {
        if (errorText) {
            const QSize size = picture.pixmap(shownSize).size();
            *errorText = QStringLiteral("Не удалось записать фоновое изображение (%1 × %2 точек) в формате JPEG.")
                             .arg(size.width())
                             .arg(size.height());
        }
        return false;
    }
    // Success with no bytes leaves the key out: the saved file has no such background, yet toJson
    // still succeeds.
    if (!bytes.isEmpty())
        json.insert(key, QString::fromLatin1(bytes.toBase64()));
    return true;
}

QString templateKind()
{
    return QStringLiteral("шаблон бланка");
}

// What a screen-resolution printer paints at: the screen's logical resolution. The page lays its
// sheets out at the same without setting a printer up.
int screenResolution()
{
    // Under Qt's 96-DPI attribute, fonts and layout assume 96 whatever the screen, so the page
    // does too. Without a primary screen, 96 is also assumed.
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

template<typename Field>
void appendFields(ReportPage *page, const QJsonValue &array)
{
    // A value that is not an array converts to an empty one, so a missing key adds no fields.
    const QJsonArray elements = array.toArray();
    for (const QJsonValue &element : elements) {
        // Each field is created without a parent and handed to addField, which takes it into the
        // page's list and ownership.
        auto *field = new Field;
        field->readJson(element.toObject());
        page->addField(field);
    }
}

}

ReportPage::ReportPage(QObject *parent)
    : QObject(parent)
    , cellDocumentStore(std::make_shared<CellDocuments>())
    , pageDefaultFont(QStringLiteral("Times New Roman"), 14)
    , runPrinter(std::make_shared<RunPrinter>())
    , layout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(), QPageLayout::Millimeter)
    , dotsPerInch(screenResolution())
{
    // Applies the initial paperSize and pageOrientation to layout, which the initializer list set
    // up as A4 landscape.
    setPageSize(paperSize);
    setOrientation(pageOrientation);
}

ReportPage::~ReportPage()
{
    // The QPointer is null once the dialog has been deleted elsewhere, so the dialog is deleted
    // only while it still exists.
    if (preview)
        delete preview.data();
    // The page owns its fields and deletes them here.
    clearFields();
}

bool ReportPage::load(const QString &path, QString *errorText)
{
    QString reason;
    if (readTemplate(path, &reason))
        return true;
    // A failure is logged, then reported through errorText or, when none is given, through a
    // warning box over the active window.
    zvWarning() << "Template not loaded: " << path << " " << reason;
    if (errorText)
        *errorText = reason;
    else
        QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Не удалось открыть файл"),
                             QStringLiteral("Шаблон %1 не загружен.\n%2").arg(path, reason), QMessageBox::Ok);
    return false;
}

bool ReportPage::readTemplate(const QString &path, QString *reason)
{
    QFile file;
    if (!BoundedFile::open(file, path, maxTemplateBytes, templateKind(), reason))
        return false;
    QByteArray content;
    if (!BoundedFile::readAll(file, maxTemplateBytes, templateKind(), &content, reason))
        return false;
    ParsedTemplate &parsed = lastParsedTemplate();
    // On a cache hit nothing is parsed or decoded. The page takes the stored description and
    // pictures and shares the cached cell store, keeping the cells that earlier pages laid out.
    if (parsed.path == path && parsed.content == content) {
        takeTemplate(parsed.json, parsed.first, parsed.second);
        cellDocumentStore = parsed.cells;
        return true;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(content, &error);
    if (error.error != QJsonParseError::NoError) {
        *reason = QStringLiteral("Ошибка в содержимом файла: %1 (позиция %2)").arg(error.errorString()).arg(error.offset);
        return false;
    }
    // Starting from the page's own pictures lets a file without background keys keep them.
    BackgroundPicture first = background1;
    BackgroundPicture second = background2;
    if (!readBackgrounds(document.object(), first, second, reason))
        return false;
    QJsonObject json = document.object();
    // The pictures come out of the description before takeTemplate, so fromJson does not decode
    // them a second time and loadedJson holds no base64.
    for (const auto &background : backgroundKeys)
        json.remove(QLatin1String(background.key));
    takeTemplate(json, first, second);
    // Stored after takeTemplate, so the cache holds the description, pictures and cell store
    // exactly as this page now has them.
    parsed = ParsedTemplate{path, content, loadedJson, background1, background2, cellDocumentStore};
    return true;
}

void ReportPage::loadTemplateOf(const ReportPage &loaded)
{
    // Copies the other page's description and decoded pictures. fromJson rebuilds the fields from
    // that description, so the two pages share no field objects.
    takeTemplate(loaded.loadedJson, loaded.background1, loaded.background2);
}

void ReportPage::takeTemplate(const QJsonObject &json, const BackgroundPicture &first, const BackgroundPicture &second)
{
    // fromJson runs first: it applies the page settings and recreates the fields. The pictures
    // passed in then replace anything it decoded.
    fromJson(json);
    loadedJson = json;
    background1 = first;
    background2 = second;
}

// Written beside the old file and swapped in only when complete, so a failed
// save never leaves a damaged template behind.
bool ReportPage::save(const QString &path)
{
    QJsonObject json;
    QString errorText;
    // When a background does not encode, toJson fails before any file is written. Both kinds of
    // failure end in the same logged warning and message box.
    if (toJson(json, &errorText) && writeFile(path, QJsonDocument(json).toJson(QJsonDocument::Indented), &errorText))
        return true;
    zvWarning() << "Template not saved: " << path << " " << errorText;
    QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Не удалось сохранить файл"), errorText,
                         QMessageBox::Ok);
    return false;
}

bool ReportPage::writeFile(const QString &path, const QByteArray &data, QString *errorText) const
{
    return saveFileWhole(path, data, errorText);
}

void ReportPage::fromJson(const QJsonObject &json)
{
    // Keys absent from the file keep the page's current values. Orientation and paper are still
    // reapplied to layout.
    if (json.contains(QStringLiteral("orientation")))
        pageOrientation = json.value(QStringLiteral("orientation")).toInt();
    setOrientation(pageOrientation);
    if (json.contains(QStringLiteral("printBackgroundImage")))
        printBackground = json.value(QStringLiteral("printBackgroundImage")).toBool();
    // Only a description that still holds pictures decodes them here; readTemplate strips them
    // first.
    for (const auto &background : backgroundKeys) {
        if (json.contains(QLatin1String(background.key)))
            (background.second ? background2 : background1)
                .setBase64(json.value(QLatin1String(background.key)).toString(), background.format);
    }
    if (json.contains(QStringLiteral("defaultFont"))) {
        QFont font;
        // A font string that fromString rejects leaves the default font unchanged. An accepted
        // font has its size bounded before use.
        if (font.fromString(json.value(QStringLiteral("defaultFont")).toString())) {
            AbstractField::boundFontSize(font);
            pageDefaultFont = font;
        }
    }
    if (json.contains(QStringLiteral("pagesCount")))
        sheetCount = qMin(json.value(QStringLiteral("pagesCount")).toInt(), maxSheets);
    if (json.contains(QStringLiteral("pageSize")))
        paperSize = json.value(QStringLiteral("pageSize")).toInt();
    setPageSize(paperSize);

    // The old fields are deleted first, so fromJson replaces the field list rather than adding to
    // it. Text fields come before tables, then QR codes, which sets the painting order.
    clearFields();
    appendFields<TextField>(this, json.value(QStringLiteral("textFields")));
    appendFields<TableField>(this, json.value(QStringLiteral("tableFields")));
    appendFields<QrField>(this, json.value(QStringLiteral("qrFields")));
}

bool ReportPage::toJson(QJsonObject &json, QString *errorText) const
{
    json.insert(QStringLiteral("orientation"), pageOrientation);
    json.insert(QStringLiteral("printBackgroundImage"), printBackground);
    json.insert(QStringLiteral("defaultFont"), pageDefaultFont.toString());
    json.insert(QStringLiteral("pagesCount"), sheetCount);
    json.insert(QStringLiteral("pageSize"), paperSize);
    QJsonArray textFields;
    QJsonArray tableFields;
    QJsonArray qrFields;
    // Fields are grouped into three arrays by type; a field whose type is none of the three is not
    // written to the file.
    for (const AbstractField *field : fieldList) {
        QJsonObject object;
        field->writeJson(object);
        if (field->type() == AbstractField::TextType)
            textFields.append(object);
        else if (field->type() == AbstractField::TableType)
            tableFields.append(object);
        else if (field->type() == AbstractField::QrType)
            qrFields.append(object);
    }
    json.insert(QStringLiteral("textFields"), textFields);
    json.insert(QStringLiteral("tableFields"), tableFields);
    json.insert(QStringLiteral("qrFields"), qrFields);
    // Backgrounds always go under the JPEG keys, re-encoded at the shown size. The second is tried
    // only when the first succeeded.
    return insertBackground(json, QStringLiteral("backgroundImageJPG"), background1, shownBackgroundSize(), errorText)
           && insertBackground(json, QStringLiteral("backgroundImage2JPG"), background2, shownBackgroundSize(),
                               errorText);
}

const QList<AbstractField *> &ReportPage::fields() const
{
    return fieldList;
}

void ReportPage::addField(AbstractField *field)
{
    // Null and already-present fields are ignored, so adding a field twice never lists it twice or
    // deletes it twice later.
    if (!field || fieldList.contains(field))
        return;
    field->page = this;
    fieldList.append(field);
    // A table binds its model only after its page pointer is set.
    if (auto *table = qobject_cast<TableField *>(field))
        table->bindModel();
}

bool ReportPage::takeField(AbstractField *field)
{
    if (!fieldList.removeOne(field))
        return false;
    // Ownership returns to the caller, and the field no longer points at this page.
    field->page = nullptr;
    return true;
}

void ReportPage::clearFields()
{
    // The list is emptied before any field is deleted, so while the deletions run it holds no
    // deleted field.
    const QList<AbstractField *> old = fieldList;
    fieldList.clear();
    qDeleteAll(old);
}

QString ReportPage::key(const QString &name)
{
    // " Name ", "NAME" and "name" all map to "name".
    return name.trimmed().toLower();
}

void ReportPage::setVariable(const QString &name, const QVariant &value)
{
    variableMap.insert(key(name), value);
    // Every call announces a change, even when the value is the same.
    emit dataUpdated();
}

QVariant ReportPage::variable(const QString &name) const
{
    return variableMap.value(key(name));
}

const QMap<QString, QVariant> &ReportPage::variables() const
{
    return variableMap;
}

QString ReportPage::replaceVariables(const QString &text, FilledValues form)
{
    return fillReferences(text, {variableReference()}, form);
}

QString ReportPage::replaceVariables(const QString &text, const ReferenceKind &otherKind, FilledValues form)
{
    return fillReferences(text, {otherKind, variableReference()}, form);
}

ReferenceKind ReportPage::variableReference()
{
    // The lambda captures this, so the returned kind must not be used after the page is gone.
    const auto valueOf = [this](const QString &reference) {
        const QString name = key(reference);
        // An unknown name is added with an empty value, so after filling, variables() also lists
        // the names the texts asked for. QVariant::toString gives an empty string for a type it
        // cannot convert.
        if (!variableMap.contains(name))
            variableMap.insert(name, QString());
        return variableMap.value(name).toString();
    };
    return ReferenceKind{QStringLiteral("$V{"), valueOf};
}

QString ReportPage::fillReferences(const QString &text, const QVector<ReferenceKind> &kinds, FilledValues form)
{
    QString work;
    // On an unmatched '}' the partly filled text comes back as is, with no "\n" sequences turned
    // into line breaks.
    if (!substituteReferences(text, kinds, form, maxFilledValueCharacters, work))
        return work;
    // This runs after filling, so a backslash followed by n inside a value also becomes a line
    // break.
    work.replace(QLatin1String("\\n"), QLatin1String("\n"));
    return work;
}

QSet<QString> ReportPage::referencedVariables() const
{
    const QString opener = QStringLiteral("$V{");
    QSet<QString> names;
    for (const AbstractField *field : fieldList) {
        for (const QString &text : field->templateTexts()) {
            // Each opener is read up to the next '}', so "$V{ Date }" adds "date". An opener with
            // no '}' after it ends the scan of that text. Other reference kinds are not counted.
            for (int start = text.indexOf(opener); start >= 0; start = text.indexOf(opener, start + 1)) {
                const int close = text.indexOf(QLatin1Char('}'), start + opener.size());
                if (close < 0)
                    break;
                names.insert(key(text.mid(start + opener.size(), close - start - opener.size())));
            }
        }
    }
    return names;
}

bool ReportPage::addModel(const QString &name, QAbstractItemModel *model, bool setParent)
{
    // A second model under the same key replaces the first. With setParent the page owns the model
    // through Qt's parent, and the QPointer reads null once the model is deleted.
    modelMap.insert(key(name), model);
    if (setParent && model)
        model->setParent(this);
    // Every table rebinds, since the new model may be the one a table names.
    for (AbstractField *field : qAsConst(fieldList)) {
        if (auto *table = qobject_cast<TableField *>(field))
            table->bindModel();
    }
    emit dataUpdated();
    return true;
}

QAbstractItemModel *ReportPage::model(const QString &name) const
{
    return modelMap.value(key(name)).data();
}

QMap<QString, QAbstractItemModel *> ReportPage::models() const
{
    QMap<QString, QAbstractItemModel *> result;
    for (auto it = modelMap.cbegin(); it != modelMap.cend(); ++it) {
        // Models deleted since they were added are skipped.
        if (it.value())
            result.insert(it.key(), it.value().data());
    }
    return result;
}

int ReportPage::orientation() const
{
    return pageOrientation;
}

void ReportPage::setOrientation(int orientation)
{
    pageOrientation = orientation;
    // 0 means portrait; any other number means landscape.
    layout.setOrientation(orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape);
}

int ReportPage::pageSize() const
{
    return paperSize;
}

void ReportPage::setPageSize(int pageSize)
{
    paperSize = pageSize;
    // Only ids in QPageSize's enumeration other than Custom change the paper; any other number
    // leaves layout's paper as it was.
    if (pageSize >= 0 && pageSize <= QPageSize::LastPageSize && pageSize != QPageSize::Custom)
        layout.setPageSize(QPageSize(QPageSize::PageSizeId(pageSize)));
    else
        zvWarning() << "Unknown page size " << pageSize << " in template; the page keeps its paper";
}

int ReportPage::pagesCount() const
{
    return sheetCount;
}

void ReportPage::setPagesCount(int count)
{
    sheetCount = count;
}

QFont ReportPage::defaultFont() const
{
    return pageDefaultFont;
}

void ReportPage::setDefaultFont(const QFont &font)
{
    pageDefaultFont = font;
}

bool ReportPage::printBackgroundImage() const
{
    return printBackground;
}

void ReportPage::setPrintBackgroundImage(bool on)
{
    printBackground = on;
}

QPixmap ReportPage::backgroundImage() const
{
    return background1.pixmap(shownBackgroundSize());
}

QPixmap ReportPage::backgroundImage2() const
{
    return background2.pixmap(shownBackgroundSize());
}

bool ReportPage::loadBackgroundImage(const QString &path, QString *reason)
{
    return loadBackground(path, background1, reason);
}

bool ReportPage::loadBackgroundImage2(const QString &path, QString *reason)
{
    return loadBackground(path, background2, reason);
}

// The picture is stretched over the paper; the scene and the printer draw it at that size.
bool ReportPage::loadBackground(const QString &path, BackgroundPicture &target, QString *reason)
{
    BackgroundPicture picture;
    QString why;
    // loadFile gets the shown size, so it decodes no larger than the sheet needs. On failure the
    // target keeps its old picture.
    if (!picture.loadFile(path, shownBackgroundSize(), &why)) {
        zvWarning() << "Background not loaded: " << path << " " << why;
        if (reason)
            *reason = why;
        return false;
    }
    const QPixmap image = picture.pixmap(QSize());
    // Stretched to exactly the sheet's pixel size, ignoring the aspect ratio, so the picture
    // covers the sheet edge to edge whatever its proportions.
    target.setPixmap(image.scaled(shownBackgroundSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return true;
}

QSize ReportPage::shownBackgroundSize() const
{
    return sheetRect().size();
}

void ReportPage::clearBackgroundImages()
{
    background1.clear();
    background2.clear();
}

QPageLayout ReportPage::pageLayout() const
{
    return layout;
}

int ReportPage::resolution() const
{
    return dotsPerInch;
}

QRect ReportPage::sheetRect() const
{
    // The layout has no margins, so the full rectangle at dotsPerInch is the whole sheet.
    return layout.fullRectPixels(dotsPerInch);
}

double ReportPage::dotsPerMm() const
{
    return dotsPerInch / mmPerInch;
}

bool ReportPage::dataMode() const
{
    return isDataMode;
}

void ReportPage::setDataMode(bool on)
{
    isDataMode = on;
}

bool ReportPage::isCancelled() const
{
    return cancelled;
}

bool ReportPage::printerFailed() const
{
    return printerFailure;
}

int ReportPage::currentPage() const
{
    return sheet;
}

QPrintPreviewDialog *ReportPage::previewDialog() const
{
    return preview.data();
}

void ReportPage::setSheetOutputFile(const SheetOutputFile &outputFile)
{
    sheetOutputFile = outputFile;
}

CellDocuments &ReportPage::cellDocuments() const
{
    return *cellDocumentStore;
}

void ReportPage::shareCellDocuments(const ReportPage &other)
{
    // Both pages then use one store, so cells laid out by either serve both. The old store is
    // released once no page holds it.
    cellDocumentStore = other.cellDocumentStore;
}

void ReportPage::sharePrinter(const ReportPage &other)
{
    // Both pages then hold the same RunPrinter, and the old one is released once no page holds it.
    runPrinter = other.runPrinter;
}
