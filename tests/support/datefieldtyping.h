#ifndef DATEFIELDTYPING_H
#define DATEFIELDTYPING_H

#include <QString>

class QDateEdit;

// The cases of a date typed into a field that shows another one, as data rows: "shown" (the date
// the field shows; invalid for a blank field), "clickAt" (the character of the shown text clicked
// before typing), "typed", "expected" (the date the field holds after Tab) and "refused" (the
// typed date does not exist: the field keeps its date and says why).
void addDateTypingColumns();
void addDateTypingRows();

// A clerk's way: a click on that character of the field's text, the keys, then Tab.
void typeIntoDateField(QDateEdit *edit, int clickAt, const QString &typed);

#endif // DATEFIELDTYPING_H
