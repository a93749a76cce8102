#ifndef DATEFIELDSTEPPING_H
#define DATEFIELDSTEPPING_H

#include <QDate>
#include <QString>

class QDateEdit;

// The cases of a section of a date field stepped, as data rows: "shown" (the date the field
// shows), "clickAt" (the character of its text clicked first, which selects the section),
// "action" (keys as "Up", "PageDown", "Ctrl+Down"; or "wheel" and the turns of one wheel event
// each in eighths of a degree, a notch being 120, "Ctrl+wheel" with Ctrl held; "menu up" and
// "menu down" for the step items of the field's context menu), "expected" (the date
// the field holds after) and "missing" (the date the step would land on that does not exist, so the
// field keeps its date and names that one; empty when the step lands on a real date). The dates
// lie within 2017 to 2030, where every date field takes them.
void addDateSteppingColumns();
void addDateSteppingRows();

// A clerk's way: a click on that character of the field's text, then the keys or the wheel.
void stepDateField(QDateEdit *edit, int clickAt, const QString &action);

// What the note under the field says after a step refused; empty when nothing was refused.
QString refusedStepNote(const QString &missing, const QDate &kept);

#endif // DATEFIELDSTEPPING_H
