/*
 * Paints a text field by filling its references as rich text, wrapping it in a paragraph with a
 * first-line indent and an optional fixed line height, and laying it out at device resolution.
 * paint places the document in the field's device rectangle, shifts it by the vertical alignment
 * and can draw a Z mark over the space left below the text. readJson and writeJson add indent and
 * lineHeight to the base field's settings.
 */
#include "textfield.h"

#include "units.h"

#include <QAbstractTextDocumentLayout>
#include <QJsonObject>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

TextField::TextField(QObject *parent)
    : AbstractField(parent)
{
}

int TextField::type() const
{
    return TextType;
}

void TextField::paint(QPainter *painter, double dotsPerMm, double yOffset)
{
    const double s = resolvedDotsPerMm(dotsPerMm);
    QRectF rect = deviceRect(s, yOffset);
    // A field lying entirely above the device top after yOffset draws nothing.
    if (rect.bottom() <= 0.0)
        return;
    const QString filled = shownText(FilledValues::AsRichText);

    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = deviceFont(s);
    // Lengths become whole pixels, e.g. a 5 mm line height at 11.8 dots/mm gives 59 px; negative
    // values give 0.
    const int linePixels = qMax(0, int(s * lineHeight));
    const int indentPixels = qMax(0, int(s * indent));

    const auto document = laidOutDocument(html(filled, linePixels, indentPixels), font, alignFlags, rect.width());

    // A fixed line height puts the first baseline lower; pull the text up to the field's top.
    if (linePixels > 0)
        rect.setTop(rect.top() - linePixels / 1.25 + font.pixelSize());
    painter->translate(rect.topLeft());
    const QPointF origin = rect.topLeft();
    rect.moveTo(0, 0);

    // Fixed lines count only when they are taller than the font's pixel size.
    double contentHeight = textHeight(*document, linePixels > font.pixelSize());

    const double dy = verticalOffset(rect.height(), contentHeight);
    // Only whole-pixel shifts are applied, and the shift is added to the content height so the Z
    // mark starts below the shifted text.
    if (int(dy) > 0) {
        painter->translate(0, int(dy));
        contentHeight += int(dy);
    }
    document->drawContents(painter, rect);
    painter->restore();

    if (zOnEmpty) {
        painter->save();
        painter->translate(origin);
        const double d = 2.0 * s;
        // The mark runs 2 mm in from each side, from the bottom of the text to the bottom of the
        // field.
        paintZMark(painter, d, d + contentHeight, rect.width() - d, rect.height() - d);
        painter->restore();
    }
}

void TextField::readJson(const QJsonObject &json)
{
    AbstractField::readJson(json);
    // Missing keys keep the current values; either way the values are then bounded to the canvas.
    if (json.contains(QStringLiteral("indent")))
        indent = json.value(QStringLiteral("indent")).toDouble();
    if (json.contains(QStringLiteral("lineHeight")))
        lineHeight = json.value(QStringLiteral("lineHeight")).toDouble();
    indent = boundedMm(indent);
    lineHeight = boundedMm(lineHeight);
}

void TextField::writeJson(QJsonObject &json) const
{
    AbstractField::writeJson(json);
    json.insert(QStringLiteral("indent"), truncateToHundredths(indent));
    json.insert(QStringLiteral("lineHeight"), truncateToHundredths(lineHeight));
}

// An empty text leaves the whole field empty, so its mark starts right below the top.
double TextField::textHeight(const QTextDocument &document, bool fixedLines)
{
    if (document.isEmpty())
        return 0.0;
    // With fixed lines the layout's whole document height is used, truncated to whole pixels.
    if (fixedLines)
        return int(document.documentLayout()->documentSize().height());
    // Otherwise the height runs from the top of the first block to the bottom of the last.
    QRectF blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks = blocks.united(document.documentLayout()->blockBoundingRect(block));
    return blocks.height();
}

QString TextField::html(const QString &filled, int linePixels, int indentPixels) const
{
    // The line height and indent are written into the paragraph's style as pixel values.
    if (linePixels > 0)
        return paragraphHtml(QStringLiteral(" style=\"line-height:%1px; text-indent: %2px;\"")
                                 .arg(QString::number(linePixels), QString::number(indentPixels)),
                             filled);
    return paragraphHtml(QStringLiteral(" style=\"text-indent: %1px;\"").arg(QString::number(indentPixels)), filled);
}

bool TextField::keepsId() const
{
    return true;
}
