#ifndef TEXTASHTML_H
#define TEXTASHTML_H

#include <QString>

// A field's filled text as rich text that shows it as typed. Template and record texts are text:
// the only markup they may carry is a line break ("<br>", as the record feed marks one), so no
// text can open tables, load pictures or cost the layout more than its letters.
QString textAsHtml(const QString &text);

#endif // TEXTASHTML_H
