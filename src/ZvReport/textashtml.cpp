/*
 * Turns a filled value into rich text by escaping everything except line-break tags, which become
 * a plain "<br>"; lineBreakMarkAt also accepts a literal backslash-n.
 */
#include "textashtml.h"

namespace {

int afterSpaces(const QString &text, int position)
{
    while (position < text.size() && text.at(position).isSpace())
        ++position;
    return position;
}

// The length of "<br>" (any case, spaces inside, "<br/>") at position; 0 when there is none.
int lineBreakTagAt(const QString &text, int position)
{
    // The caller's position must lie inside the text; every later index is bounds-checked.
    if (text.at(position) != QLatin1Char('<'))
        return 0;
    int i = afterSpaces(text, position + 1);
    if (text.midRef(i, 2).compare(QLatin1String("br"), Qt::CaseInsensitive) != 0)
        return 0;
    i = afterSpaces(text, i + 2);
    if (i < text.size() && text.at(i) == QLatin1Char('/'))
        i = afterSpaces(text, i + 1);
    return i < text.size() && text.at(i) == QLatin1Char('>') ? i + 1 - position : 0;
}

}

QString textAsHtml(const QString &text)
{
    QString html;
    html.reserve(text.size() + text.size() / 8);
    int copiedUpTo = 0;
    // Scans only at each '<', and the text between accepted tags is escaped in one piece, e.g.
    // "a<BR />b<i>" becomes "a<br>b&lt;i&gt;".
    for (int i = text.indexOf(QLatin1Char('<')); i >= 0; i = text.indexOf(QLatin1Char('<'), i + 1)) {
        const int length = lineBreakTagAt(text, i);
        if (length == 0)
            continue;
        html += text.mid(copiedUpTo, i - copiedUpTo).toHtmlEscaped();
        html += QLatin1String("<br>");
        copiedUpTo = i + length;
    }
    html += text.mid(copiedUpTo).toHtmlEscaped();
    return html;
}

int lineBreakMarkAt(const QString &text, int position)
{
    if (text.midRef(position, 2) == QLatin1String("\\n"))
        return 2;
    return lineBreakTagAt(text, position);
}
