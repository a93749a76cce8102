#include "printtextdocument.h"

#include <QImage>
#include <QRegularExpression>
#include <QVector>

QString PrintTextDocument::boundedMarkup(const QString &html)
{
    static const QRegularExpression tableTag(QStringLiteral("<\\s*(/?)\\s*table\\b[^>]*>"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!html.contains(QLatin1String("table"), Qt::CaseInsensitive))
        return html;
    QString result;
    result.reserve(html.size());
    // For each open table: whether its tags are dropped.
    QVector<bool> open;
    int kept = 0;
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator tags = tableTag.globalMatch(html);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        bool drop = false;
        if (tag.captured(1).isEmpty()) {
            drop = kept >= maxTableNesting;
            open.append(drop);
            kept += drop ? 0 : 1;
        } else if (!open.isEmpty()) {
            drop = open.takeLast();
            kept -= drop ? 0 : 1;
        }
        result += html.midRef(copiedUpTo, tag.capturedStart() - copiedUpTo);
        if (!drop)
            result += tag.capturedRef();
        copiedUpTo = tag.capturedEnd();
    }
    result += html.midRef(copiedUpTo);
    return result;
}

// A resource the template does not hold itself is an empty picture: returning nothing would let
// the image handler open the name as a file on its own.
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
