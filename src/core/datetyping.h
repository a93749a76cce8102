#ifndef DATETYPING_H
#define DATETYPING_H

class QDateEdit;

// A date is typed section by section into what the field shows: the first digit goes into the
// section that is selected (the one a click lands on; the day when the whole text is selected or
// the field is blank), a section moves on to the next when it is full or at "." or ",", and a
// section the user did not type keeps what it showed (a blank field shows today while typed).
// The field takes the typed date when the year is complete or the user leaves the field, the
// typing (Tab then leaves the field) or the window; a date that does not exist or lies outside the
// field's range is not taken: the field shows its date again and a note at the field says why.
// Escape drops what was typed. Up, Down, PageUp, PageDown, the wheel and the step items of the
// field's menu step the selected section with the day kept: a step that would land on a day its
// month does not have leaves the date and says so in the same note (stepDateSection). Tab and
// Shift+Tab leave a blank field at once. Call once per field.
void typeDatesBySection(QDateEdit *edit);

#endif // DATETYPING_H
