#include "textashtml.h"

#include <QRegularExpression>

namespace {
const QRegularExpression &lineBreakTag()
{
    static const QRegularExpression tag(QStringLiteral("<\\s*br\\s*/?\\s*>"), QRegularExpression::CaseInsensitiveOption);
    return tag;
}
}

QString textAsHtml(const QString &text)
{
    QString html;
    html.reserve(text.size() + text.size() / 8);
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator breaks = lineBreakTag().globalMatch(text);
    while (breaks.hasNext()) {
        const QRegularExpressionMatch found = breaks.next();
        html += text.mid(copiedUpTo, found.capturedStart() - copiedUpTo).toHtmlEscaped();
        html += QLatin1String("<br>");
        copiedUpTo = found.capturedEnd();
    }
    html += text.mid(copiedUpTo).toHtmlEscaped();
    return html;
}

int lineBreakMarkAt(const QString &text, int position)
{
    if (text.midRef(position, 2) == QLatin1String("\\n"))
        return 2;
    if (text.at(position) != QLatin1Char('<'))
        return 0;
    const QRegularExpressionMatch tag
        = lineBreakTag().match(text, position, QRegularExpression::NormalMatch, QRegularExpression::AnchoredMatchOption);
    return tag.hasMatch() ? tag.capturedLength() : 0;
}
