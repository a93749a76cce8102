/*
 * Makes a horizontal header that wraps titles of two or more words, so each section takes about
 * two lines of text. Sections stay clickable and are highlighted with the selection.
 */
#include "wrappingheaderview.h"

#include <QFontMetrics>
#include <QRegularExpression>

WrappingHeaderView::WrappingHeaderView(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(int(Qt::AlignCenter) | int(Qt::TextWordWrap)));
    setSectionsClickable(true);
    setHighlightSections(true);
}

QSize WrappingHeaderView::sectionSizeFromContents(int logicalIndex) const
{
    const QSize oneLine = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (!model())
        return oneLine;
    const QString title = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QStringList words = title.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    // A single word, or a title already broken by hand, keeps Qt's one-line size.
    if (words.size() < 2 || title.contains(QLatin1Char('\n')))
        return oneLine;
    const QFontMetrics metrics(font());
    int widest = 0;
    for (const QString &word : words)
        widest = qMax(widest, metrics.horizontalAdvance(word));
    const int titleWidth = metrics.horizontalAdvance(title);
    // About half the title a line, never less than its longest word.
    const int wrappedWidth = qMax(widest, (titleWidth + 1) / 2);
    const QRect wrapped =
        metrics.boundingRect(QRect(0, 0, wrappedWidth, 1000), int(Qt::AlignCenter | Qt::TextWordWrap), title);
    // Only the text part of the one-line size is replaced, so margins and any sort indicator keep
    // their room.
    return QSize(oneLine.width() - titleWidth + wrapped.width(),
                 oneLine.height() - metrics.height() + wrapped.height());
}
