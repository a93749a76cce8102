/*
 * Holds what every template field shares: geometry in millimetres, font, alignment, wrapping and
 * the text id. It reads and writes these as a binary stream or JSON, and gives the field kinds
 * helpers to paint with. Reading from either form ends in keepOnCanvas, which bounds geometry and
 * font size. Writing JSON truncates reals to hundredths and leaves a default font out. The
 * painting helpers scale millimetres by dots per mm, fill id's references only in the page's data
 * mode, and lay rich text out in documents the page's store shares under a key built from
 * everything that changes the layout.
 */
#include "abstractfield.h"

#include "celldocuments.h"
#include "printtextdocument.h"
#include "reportpage.h"
#include "units.h"

#include <QDataStream>
#include <QFontInfo>
#include <QJsonObject>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRectF>
#include <QTextDocument>
#include <QTextOption>

#include <cmath>

namespace {
const QString windowsDefaultFontMarker = QStringLiteral("MS Shell Dlg 2,");
}

double truncateToHundredths(double value)
{
    // The epsilon takes the value's sign. It lifts 0.29 × 100 = 28.999… past 29 before trunc, and
    // -0.29 reaches -29 the same way.
    const double hundredths = std::trunc(value * 100.0 + std::copysign(1e-6, value));
    // A zero result, including -0.0 from small negatives, and an infinite or NaN one both store as
    // 0.
    if (hundredths == 0.0 || !std::isfinite(hundredths))
        return 0.0;
    return hundredths / 100.0;
}

AbstractField::AbstractField(QObject *parent)
    : QObject(parent)
{
}

AbstractField::~AbstractField() = default;

void AbstractField::prepare()
{
    prepared = true;
}

void AbstractField::write(QDataStream &out) const
{
    // This order is the stream format. read takes the members back in exactly this order, with id
    // last and present only for kinds that keep it.
    out << x << y << width << height << qint32(wrap) << wordWrap << font << alignFlags;
    if (keepsId())
        out << id;
}

void AbstractField::read(QDataStream &in)
{
    // wrap travels as a fixed 32-bit integer, so the stream has the same width whatever int is.
    qint32 wrapValue = 0;
    in >> x >> y >> width >> height >> wrapValue >> wordWrap >> font >> alignFlags;
    if (keepsId())
        in >> id;
    wrap = wrapValue;
    // Whatever the stream held, geometry and font are bounded before the field is used.
    keepOnCanvas();
}

void AbstractField::readJson(const QJsonObject &json)
{
    x = json.value(QStringLiteral("x")).toDouble();
    y = json.value(QStringLiteral("y")).toDouble();
    width = json.value(QStringLiteral("width")).toDouble();
    height = json.value(QStringLiteral("height")).toDouble();
    wrap = json.value(QStringLiteral("wrap")).toInt();
    wordWrap = json.value(QStringLiteral("wordWrap")).toBool();
    alignFlags = quint16(json.value(QStringLiteral("alignFlags")).toInt());
    // A missing or default description leaves the toolkit's default font, which fieldFont later
    // turns into the page's.
    font = fontFromDescription(json.value(QStringLiteral("font")).toString());
    // When the key is absent, zOnEmpty keeps its current value; writeJson omits the key when it is
    // false.
    if (json.contains(QStringLiteral("zOnEmpty")))
        zOnEmpty = json.value(QStringLiteral("zOnEmpty")).toBool();
    if (keepsId())
        id = json.value(QStringLiteral("id")).toString();
    keepOnCanvas();
}

void AbstractField::keepOnCanvas()
{
    x = boundedMm(x);
    y = boundedMm(y);
    width = boundedMm(width);
    height = boundedMm(height);
    boundFontSize(font);
}

void AbstractField::boundFontSize(QFont &font)
{
    // Both forms are capped because a font carries either a point size or a pixel size. The unused
    // form reads -1 and passes the check.
    if (font.pointSizeF() > maxFontPoints)
        font.setPointSizeF(maxFontPoints);
    if (font.pixelSize() > maxFontPoints)
        font.setPixelSize(int(maxFontPoints));
}

void AbstractField::writeJson(QJsonObject &json) const
{
    json.insert(QStringLiteral("x"), truncateToHundredths(x));
    json.insert(QStringLiteral("y"), truncateToHundredths(y));
    json.insert(QStringLiteral("width"), truncateToHundredths(width));
    json.insert(QStringLiteral("height"), truncateToHundredths(height));
    json.insert(QStringLiteral("wrap"), wrap);
    json.insert(QStringLiteral("wordWrap"), wordWrap);
    json.insert(QStringLiteral("alignFlags"), int(alignFlags));
    // The default font, or one naming the Windows dialog font, is left out, so reading the file
    // back gives the page's default again.
    if (!isDefaultFont(font))
        json.insert(QStringLiteral("font"), font.toString());
    if (zOnEmpty)
        json.insert(QStringLiteral("zOnEmpty"), true);
    if (keepsId())
        json.insert(QStringLiteral("id"), id);
}

QStringList AbstractField::templateTexts() const
{
    return keepsId() ? QStringList{id} : QStringList();
}

bool AbstractField::keepsId() const
{
    return false;
}

QFont AbstractField::fieldFont() const
{
    // Only a font equal to the toolkit default defers to the page. Without a page the field's own
    // font stays.
    if (page && font == QFont())
        return page->defaultFont();
    return font;
}

int AbstractField::alignment(int flags) const
{
    // Flags 0, alignFlags AlignRight and wordWrap set give AlignRight | TextWordWrap. With
    // wordWrap false, a wrap bit passed in flags is cleared.
    int result = flags ? flags : int(alignFlags);
    if (wordWrap)
        result |= Qt::TextWordWrap;
    else
        result &= ~Qt::TextWordWrap;
    return result;
}

bool AbstractField::isPrinterDevice(const QPainter *painter)
{
    // Printers and PDF writers paint on a QPagedPaintDevice. A null painter counts as no printer.
    return painter && dynamic_cast<const QPagedPaintDevice *>(painter->device());
}

// Templates made on Windows name its dialog font; this system's own default
// font text means the same.
bool AbstractField::isDefaultFontDescription(const QString &description)
{
    // An empty description, one naming the Windows dialog font, or the text of a default-built
    // QFont all mean the page's default.
    return description.isEmpty() || description.contains(windowsDefaultFontMarker)
           || description == QFont().toString();
}

QFont AbstractField::fontFromDescription(const QString &description)
{
    QFont result;
    if (!isDefaultFontDescription(description))
        result.fromString(description);
    return result;
}

bool AbstractField::isDefaultFont(const QFont &font)
{
    return font == QFont() || font.toString().contains(windowsDefaultFontMarker);
}

QRectF AbstractField::deviceRect(double dotsPerMm, double yOffset) const
{
    // yOffset is already in device units, so it is subtracted after scaling. At 10 dots/mm, y = 20
    // mm with yOffset 150 gives a top of 50.
    return QRectF(x * dotsPerMm, y * dotsPerMm - yOffset, width * dotsPerMm, height * dotsPerMm);
}

double AbstractField::resolvedDotsPerMm(double dotsPerMm) const
{
    // Any negative value asks for the page's resolution. Without a page, the negative value comes
    // back unchanged.
    if (dotsPerMm < 0.0 && page)
        return page->dotsPerMm();
    return dotsPerMm;
}

QString AbstractField::shownText(FilledValues form) const
{
    // Outside data mode, or without a page, the references themselves are shown.
    if (page && page->dataMode())
        return page->replaceVariables(id, form);
    return id;
}

QFont AbstractField::deviceFont(double dotsPerMm) const
{
    QFont result = fieldFont();
    // QFontInfo gives the point size the font resolves to, so a font set in pixels still yields
    // points.
    const double pointSize = QFontInfo(result).pointSizeF();
    // Pixels are points × dots/mm × mmPerInch / 72, cut to an integer and at least 1. With 25.4 mm
    // to the inch, 12 pt at 10 dots/mm gives 42 px.
    result.setPixelSize(qMax(1, int(pointSize * dotsPerMm * mmPerInch / 72.0)));
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

QString AbstractField::paragraphHtml(const QString &attributes, const QString &html) const
{
    QString paragraph = QStringLiteral("<p") + attributes + QLatin1Char('>') + html + QStringLiteral("</p>");
    if (wordWrap)
        paragraph.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return paragraph;
}

std::shared_ptr<QTextDocument> AbstractField::laidOutDocument(const QString &html, const QFont &font, int flags,
                                                             double textWidth) const
{
    // build makes a fresh document each time it runs. It runs directly without a page; otherwise
    // it goes to the page's store together with the key.
    const auto build = [this, &html, &font, flags, textWidth]() {
        auto *document = new PrintTextDocument;
        document->setDefaultFont(font);
        QTextOption option = document->defaultTextOption();
        // The word-wrap bit is no alignment; wrapping comes from the wrap mode set below.
        option.setAlignment(Qt::Alignment(flags & ~Qt::TextWordWrap));
        option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        document->setDefaultTextOption(option);
        document->setDocumentMargin(0);
        // Empty html leaves the document empty. Any other markup passes through boundedMarkup
        // first.
        if (!html.isEmpty())
            document->setHtml(PrintTextDocument::boundedMarkup(html));
        document->setTextWidth(textWidth);
        return document;
    };
    // Without a page there is no store, so each call builds and owns a document of its own.
    if (!page)
        return std::shared_ptr<QTextDocument>(build());
    // A font's key costs more to build than the lookup; a field asks again and again with one font.
    if (keyedFontKey.isEmpty() || font != keyedFont) {
        // The font and its key are cached in mutable members, so this const method can refresh
        // them.
        keyedFont = font;
        keyedFontKey = font.key();
    }
    // Everything that changes the layout goes into the key: html, the width with 17 significant
    // digits so distinct doubles never collide, flags, font and wrap mode, joined by the 0x1f
    // separator.
    const QString key = QStringList{html, QString::number(textWidth, 'g', 17), QString::number(flags), keyedFontKey,
                                    QString::number(int(wordWrap))}
                            .join(QChar(0x1f));
    return page->cellDocuments().document(key, build);
}

double AbstractField::verticalOffset(double areaHeight, double contentHeight) const
{
    // VCenter wins when Bottom is also set. The offset goes negative when the content is taller
    // than the area.
    if (alignFlags & Qt::AlignVCenter)
        return (areaHeight - contentHeight) * 0.5;
    if (alignFlags & Qt::AlignBottom)
        return areaHeight - contentHeight;
    return 0.0;
}

void AbstractField::paintZMark(QPainter *painter, double left, double top, double right, double bottom)
{
    // An area with zero or negative width or height draws nothing.
    if (right <= left || bottom <= top)
        return;
    // A solid black pen 1 unit wide draws the top edge, then the diagonal from top right to bottom
    // left, then the bottom edge.
    painter->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(QPointF(left, top), QPointF(right, top));
    painter->drawLine(QPointF(right, top), QPointF(left, bottom));
    painter->drawLine(QPointF(left, bottom), QPointF(right, bottom));
}
