/*
 * Steps one section of a date. The new value is clamped to its section's limits and written back
 * with the other sections unchanged. It is then checked against the range, with one retry at the
 * bound's value.
 */
#include "datestep.h"

namespace {

const int lastYear = 9999;

int sectionValue(const QDate &date, QDateTimeEdit::Section section)
{
    switch (section) {
    case QDateTimeEdit::DaySection:
        return date.day();
    case QDateTimeEdit::MonthSection:
        return date.month();
    default:
        return date.year();
    }
}

int heldInSection(const QDate &date, QDateTimeEdit::Section section, int value)
{
    switch (section) {
    case QDateTimeEdit::DaySection:
        // The limit is the current month's length, so 30 April stepped up 5 days stays 30 April.
        return qBound(1, value, date.daysInMonth());
    case QDateTimeEdit::MonthSection:
        return qBound(1, value, 12);
    default:
        return qBound(1, value, lastYear);
    }
}

DayOfMonth withSection(const QDate &date, QDateTimeEdit::Section section, int value)
{
    DayOfMonth moved{date.year(), date.month(), date.day()};
    if (section == QDateTimeEdit::DaySection)
        moved.day = value;
    else if (section == QDateTimeEdit::MonthSection)
        moved.month = value;
    else
        moved.year = value;
    return moved;
}

// A day that does not exist is where the step lands, whatever the range says of it.
bool isLanding(const DayOfMonth &moved, const QDate &minimum, const QDate &maximum)
{
    const QDate date = moved.date();
    return !date.isValid() || (date >= minimum && date <= maximum);
}

}

DayOfMonth stepDateSection(const QDate &date, QDateTimeEdit::Section section, int steps, const QDate &minimum,
                           const QDate &maximum)
{
    const DayOfMonth unchanged{date.year(), date.month(), date.day()};
    if (section != QDateTimeEdit::DaySection && section != QDateTimeEdit::MonthSection
        && section != QDateTimeEdit::YearSection)
        return unchanged;
    // 31 January with the month stepped up gives 31 February, which is invalid and is returned as
    // is, for the caller to report.
    const DayOfMonth moved = withSection(date, section, heldInSection(date, section, sectionValue(date, section) + steps));
    if (isLanding(moved, minimum, maximum))
        return moved;
    // An invalid date never reaches this line, so the comparison picks the bound that was passed.
    const QDate bound = moved.date() < minimum ? minimum : maximum;
    const DayOfMonth atBound = withSection(date, section, sectionValue(bound, section));
    // The bound's value can still be out of range. With a maximum of 2020-06-15, stepping the year
    // of 2019-12-01 up by 5 gives 2020-12-01, so the date stays.
    return isLanding(atBound, minimum, maximum) ? atBound : unchanged;
}
