#ifndef EMPTYDATE_H
#define EMPTYDATE_H

#include <QDate>

class QDateEdit;

// A date field that can be left empty: its minimum date stands for "no date" and shows blank,
// so a record without a date is never given the field's default date on save. Dates are typed
// by section (typeDatesBySection), in a blank field over today's date.
void allowEmptyDate(QDateEdit *edit);
// An invalid date empties the field.
void setDateOrEmpty(QDateEdit *edit, const QDate &date);
// Invalid (bound as NULL) when the field is empty.
QDate dateOrEmpty(const QDateEdit *edit);

#endif // EMPTYDATE_H
