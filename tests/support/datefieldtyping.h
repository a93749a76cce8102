#ifndef DATEFIELDTYPING_H
#define DATEFIELDTYPING_H

#include <QPoint>
#include <QString>

class QDateEdit;

// The cases of a date typed into a field that shows another one, as data rows: "shown" (the date
// the field shows; invalid for a blank field), "clickAt" (the character of the shown text clicked
// before typing), "typed", "expected" (the date the field holds after Tab) and "refused" (the
// typed date does not exist: the field keeps its date and says why).
void addDateTypingColumns();
void addDateTypingRows();

// The middle of that character of the field's text (of "00.00.0000" in a blank field), in the field.
QPoint dateFieldCharacterAt(QDateEdit *edit, int character);
// A click there, as a clerk selects the section to type into or to step.
void clickIntoDateField(QDateEdit *edit, int clickAt);
// A clerk's way: a click on that character of the field's text, the keys, then Tab.
void typeIntoDateField(QDateEdit *edit, int clickAt, const QString &typed);

#endif // DATEFIELDTYPING_H
