/*
 * Lets a date field be empty. Its minimum is a placeholder shown as blank text, a date not after
 * it reads back as no date, and the calendar of an empty field opens on today's month.
 */
#include "emptydate.h"

#include "datetyping.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QEvent>

namespace {

const QDate noDate(1752, 9, 14);

// The calendar of an empty field opens on today's month, not on the placeholder's.
class EmptyDateCalendar : public QObject
{
public:
    explicit EmptyDateCalendar(QDateEdit *edit)
        : QObject(edit)
        , edit(edit)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !dateOrEmpty(edit).isValid()) {
            const QDate today = QDate::currentDate();
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    QDateEdit *edit;
};

}

void allowEmptyDate(QDateEdit *edit)
{
    // The minimum is set before the date, so the placeholder is not clamped to an earlier minimum.
    edit->setMinimumDate(noDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(noDate);
    typeDatesBySection(edit);
    if (edit->calendarPopup() && edit->calendarWidget())
        edit->calendarWidget()->installEventFilter(new EmptyDateCalendar(edit));
}

void setDateOrEmpty(QDateEdit *edit, const QDate &date)
{
    // Invalid dates, and dates not after the placeholder, empty the field.
    edit->setDate(date.isValid() && date > noDate ? date : noDate);
}

QDate dateOrEmpty(const QDateEdit *edit)
{
    return edit->date() > noDate ? edit->date() : QDate();
}
