#ifndef DATETYPING_H
#define DATETYPING_H

class QDateEdit;

// A date is typed as its digits, day first: after a click into the field (wherever the caret
// lands) or with its whole text selected, the first digit goes into the day, and the field moves
// on to the month and the year by itself. A section the user selected keeps what is typed.
void typeDatesFromTheDay(QDateEdit *edit);

#endif // DATETYPING_H
