#ifndef DATESTEP_H
#define DATESTEP_H

#include <QDate>
#include <QDateTimeEdit>

// A date as numbers, so that a day its month does not have can still be named.
struct DayOfMonth
{
    int year;
    int month;
    int day;

    // Invalid when the month has no such day.
    QDate date() const { return QDate(year, month, day); }
};

// Where a step of a date field's day, month or year section lands with the day kept as it is:
// the section moves by steps and holds at the ends of its range (a day at its month's first and
// last days, a month at January and December); past the field's range the section takes the value
// the bound has, and where even that lies outside, the date stays. Other sections do not move.
DayOfMonth stepDateSection(const QDate &date, QDateTimeEdit::Section section, int steps, const QDate &minimum,
                           const QDate &maximum);

#endif // DATESTEP_H
