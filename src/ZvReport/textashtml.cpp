#include "textashtml.h"

#include <QRegularExpression>

QString textAsHtml(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("<\\s*br\\s*/?\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString html;
    html.reserve(text.size() + text.size() / 8);
    int copiedUpTo = 0;
    QRegularExpressionMatchIterator breaks = lineBreak.globalMatch(text);
    while (breaks.hasNext()) {
        const QRegularExpressionMatch found = breaks.next();
        html += text.mid(copiedUpTo, found.capturedStart() - copiedUpTo).toHtmlEscaped();
        html += QLatin1String("<br>");
        copiedUpTo = found.capturedEnd();
    }
    html += text.mid(copiedUpTo).toHtmlEscaped();
    return html;
}
