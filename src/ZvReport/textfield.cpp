#include "textfield.h"

#include <QAbstractTextDocumentLayout>
#include <QDataStream>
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

void TextField::prepare()
{
    prepared = true;
}

void TextField::paint(QPainter *painter, double dotsPerMm, double yOffset)
{
    const double s = resolvedDotsPerMm(dotsPerMm);
    QRectF rect = deviceRect(s, yOffset);
    if (rect.bottom() <= 0.0)
        return;
    const QString text = shownText(id);

    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    const QFont font = deviceFont(s);
    const int linePixels = qMax(0, int(s * lineHeight));
    const int indentPixels = qMax(0, int(s * indent));

    QTextDocument document;
    setUpDocument(document, font, html(text, linePixels, indentPixels), rect.width());

    // A fixed line height puts the first baseline lower; pull the text up to the field's top.
    if (linePixels > 0)
        rect.setTop(rect.top() - linePixels / 1.25 + font.pixelSize());
    painter->translate(rect.topLeft());
    const QPointF origin = rect.topLeft();
    rect.moveTo(0, 0);

    double contentHeight = textHeight(document, linePixels > font.pixelSize());

    double dy = 0.0;
    if (alignFlags & Qt::AlignVCenter)
        dy = (rect.height() - contentHeight) * 0.5;
    else if (alignFlags & Qt::AlignBottom)
        dy = rect.height() - contentHeight;
    if (int(dy) > 0) {
        painter->translate(0, int(dy));
        contentHeight += int(dy);
    }
    document.drawContents(painter, rect);
    painter->restore();

    if (zOnEmpty) {
        painter->save();
        painter->translate(origin);
        paintEmptyMark(painter, rect, s, contentHeight);
        painter->restore();
    }
}

void TextField::write(QDataStream &out) const
{
    AbstractField::write(out);
    out << id;
}

void TextField::read(QDataStream &in)
{
    AbstractField::read(in);
    in >> id;
}

void TextField::readJson(const QJsonObject &json)
{
    AbstractField::readJson(json);
    id = json.value(QStringLiteral("id")).toString();
    if (json.contains(QStringLiteral("indent")))
        indent = json.value(QStringLiteral("indent")).toDouble();
    if (json.contains(QStringLiteral("lineHeight")))
        lineHeight = json.value(QStringLiteral("lineHeight")).toDouble();
}

void TextField::writeJson(QJsonObject &json) const
{
    AbstractField::writeJson(json);
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("indent"), truncateToHundredths(indent));
    json.insert(QStringLiteral("lineHeight"), truncateToHundredths(lineHeight));
}

void TextField::setUpDocument(QTextDocument &document, const QFont &font, const QString &html, double width) const
{
    document.setDefaultFont(font);
    QTextOption option = document.defaultTextOption();
    option.setAlignment(Qt::Alignment(alignFlags));
    option.setWrapMode(wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    document.setDefaultTextOption(option);
    document.setDocumentMargin(0);
    document.setHtml(html);
    document.setTextWidth(width);
}

// An empty text leaves the whole field empty, so its mark starts right below the top.
double TextField::textHeight(const QTextDocument &document, bool fixedLines)
{
    if (document.isEmpty())
        return 0.0;
    if (fixedLines)
        return int(document.documentLayout()->documentSize().height());
    QRectF blocks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        blocks = blocks.united(document.documentLayout()->blockBoundingRect(block));
    return blocks.height();
}

// The text is rich text on purpose: variables may carry tags such as <br>.
QString TextField::html(const QString &text, int linePixels, int indentPixels) const
{
    QString result;
    if (linePixels > 0)
        result = QStringLiteral("<p style=\"line-height:%1px; text-indent: %2px;\">%3</p>")
                     .arg(QString::number(linePixels), QString::number(indentPixels), text);
    else
        result = QStringLiteral("<p style=\"text-indent: %1px;\">%2</p>").arg(QString::number(indentPixels), text);
    if (wordWrap)
        result.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return result;
}

// A Z over the empty rest of the field, so nothing can be written in later.
void TextField::paintEmptyMark(QPainter *painter, const QRectF &rect, double dotsPerMm,
                               double contentHeight) const
{
    const double d = 2.0 * dotsPerMm;
    const double yLine = d + contentHeight;
    const double right = rect.width() - d;
    const double bottom = rect.height() - d;
    if (right <= d || bottom <= yLine)
        return;
    painter->setPen(QPen(QBrush(Qt::black), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(QPointF(d, yLine), QPointF(right, yLine));
    painter->drawLine(QPointF(right, yLine), QPointF(d, bottom));
    painter->drawLine(QPointF(d, bottom), QPointF(right, bottom));
}
