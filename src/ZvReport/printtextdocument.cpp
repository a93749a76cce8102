#include "printtextdocument.h"

#include <QImage>
#include <QRegularExpression>
#include <QVector>

// Tables beyond the bound lose their whole structure (rows and cells too): a row or a cell left
// standing without its table sends the layout astray, and the text inside it was not printed.
// Each dropped tag becomes a space, so the words of neighbouring cells stay apart.
QString PrintTextDocument::boundedMarkup(const QString &html)
{
    static const QRegularExpression tableTag(
        QStringLiteral("<\\s*(/?)\\s*(table|tr|td|th|thead|tbody|tfoot|caption|colgroup|col)\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    if (!html.contains(QLatin1String("table"), Qt::CaseInsensitive))
        return html;
    QString result;
    result.reserve(html.size());
    // For each open table: whether its tags are dropped.
    QVector<bool> open;
    int kept = 0;
    int tables = 0;
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator tags = tableTag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const bool isTable = tag.capturedRef(2).compare(QLatin1String("table"), Qt::CaseInsensitive) == 0;
        const bool closing = !tag.capturedRef(1).isEmpty();
        // A row or cell outside any table would make the parser open a table of its own for it.
        bool drop = open.isEmpty() || open.last();
        if (isTable && !closing) {
            drop = kept >= maxTableNesting || tables >= maxTables;
            open.append(drop);
            kept += drop ? 0 : 1;
            tables += drop ? 0 : 1;
        } else if (isTable && !open.isEmpty()) {
            drop = open.takeLast();
            kept -= drop ? 0 : 1;
        }
        result += html.midRef(copiedUpTo, tag.capturedStart() - copiedUpTo);
        result += drop ? QStringLiteral(" ") : tag.capturedRef().toString();
        copiedUpTo = tag.capturedEnd();
    }
    result += html.midRef(copiedUpTo);
    return result;
}

// Returning nothing would let the image handler open the name as a file on its own.
QVariant PrintTextDocument::loadResource(int type, const QUrl &name)
{
    Q_UNUSED(name)
    if (type == QTextDocument::ImageResource) {
        QImage nothing(1, 1, QImage::Format_ARGB32);
        nothing.fill(Qt::transparent);
        return nothing;
    }
    return QStringLiteral("");
}
