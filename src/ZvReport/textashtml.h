#ifndef TEXTASHTML_H
#define TEXTASHTML_H

#include <QString>

// A value filled into a template's rich text, as rich text that shows it as typed. The template's
// own text is its author's markup; a value (what a user typed, what the record feed puts in) is
// text: the only markup it may carry is a line break ("<br>", as the record feed marks one), so no
// value can close or open the template's markup, open tables, load pictures or cost the layout
// more than its letters.
QString textAsHtml(const QString &text);

// The length of the line break a value marks at position ("<br>", or "\\n" as a template text
// writes one); 0 when none starts there.
int lineBreakMarkAt(const QString &text, int position);

#endif // TEXTASHTML_H
