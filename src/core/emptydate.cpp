#include "emptydate.h"

#include "datetyping.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QKeyEvent>

namespace {

const QDate noDate(1752, 9, 14);

// An empty field shows no sections to type into: the first digit typed gives it today's date
// and starts over the day. Its calendar opens on today's month, not on the placeholder's.
class EmptyDateFilter : public QObject
{
public:
    explicit EmptyDateFilter(QDateEdit *edit)
        : QObject(edit)
        , edit(edit)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (dateOrEmpty(edit).isValid())
            return false;
        if (watched == edit && event->type() == QEvent::KeyPress && startsTyping(static_cast<QKeyEvent *>(event))) {
            edit->setDate(QDate::currentDate());
            edit->setSelectedSection(QDateTimeEdit::DaySection);
        } else if (watched != edit && event->type() == QEvent::Show) {
            const QDate today = QDate::currentDate();
            static_cast<QCalendarWidget *>(watched)->setCurrentPage(today.year(), today.month());
        }
        return false;
    }

private:
    static bool startsTyping(const QKeyEvent *event)
    {
        return event->text().size() == 1 && event->text().at(0).isDigit();
    }

    QDateEdit *edit;
};

}

void allowEmptyDate(QDateEdit *edit)
{
    edit->setMinimumDate(noDate);
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(noDate);
    typeDatesFromTheDay(edit);
    auto *filter = new EmptyDateFilter(edit);
    edit->installEventFilter(filter);
    if (edit->calendarPopup() && edit->calendarWidget())
        edit->calendarWidget()->installEventFilter(filter);
}

void setDateOrEmpty(QDateEdit *edit, const QDate &date)
{
    edit->setDate(date.isValid() && date > noDate ? date : noDate);
}

QDate dateOrEmpty(const QDateEdit *edit)
{
    return edit->date() > noDate ? edit->date() : QDate();
}
