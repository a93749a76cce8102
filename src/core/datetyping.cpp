#include "datetyping.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A click leaves the caret between digits (or after the year), where a typed digit does not fit and
// is dropped: a date edit takes typing only into a section that starts at the caret or is selected.
//
// The date edit also judges a typed day by the month it shows: in February a 3 cannot begin a day,
// so it moves on to the month and 30062026 became 03.06.2026. While the day is typed the field
// therefore stands in a neighbouring month of 31 days; the shown month comes back when the clerk
// leaves the field or the day without typing a month.
class DayFirstTyping : public QObject
{
public:
    DayFirstTyping(QDateEdit *edit, QLineEdit *text)
        : QObject(edit)
        , edit(edit)
        , text(text)
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == text && event->type() == QEvent::MouseButtonPress)
            caretPlacedByClick = true;
        else if (watched == edit && event->type() == QEvent::KeyPress)
            onKeyPress(static_cast<QKeyEvent *>(event));
        else if (watched == edit && event->type() == QEvent::FocusOut)
            restoreShownMonth();
        return false;
    }

private:
    void onKeyPress(const QKeyEvent *event)
    {
        if (!isDigit(event)) {
            caretPlacedByClick = false;
            restoreShownMonth();
            return;
        }
        if (caretPlacedByClick ? !text->hasSelectedText() : wholeTextSelected())
            edit->setSelectedSection(QDateTimeEdit::DaySection);
        caretPlacedByClick = false;
        if (edit->currentSection() == QDateTimeEdit::MonthSection)
            shownMonth = 0;
        else if (dayIsSelected())
            standInALongMonth();
    }

    bool wholeTextSelected() const
    {
        return text->hasSelectedText() && text->selectedText() == text->text();
    }

    bool dayIsSelected() const
    {
        return edit->currentSection() == QDateTimeEdit::DaySection
            && text->selectedText() == edit->sectionText(QDateTimeEdit::DaySection);
    }

    void standInALongMonth()
    {
        const QDate date = edit->date();
        if (date.daysInMonth() == 31)
            return;
        for (int step : {1, -1}) {
            const QDate first = QDate(date.year(), date.month(), 1).addMonths(step);
            const QDate candidate(first.year(), first.month(), date.day());
            if (first.daysInMonth() == 31 && candidate >= edit->minimumDate() && candidate <= edit->maximumDate()) {
                shownMonth = date.month();
                shownYear = date.year();
                edit->setDate(candidate);
                edit->setSelectedSection(QDateTimeEdit::DaySection);
                return;
            }
        }
    }

    // A typed day that the shown month lacks stays in the month it was typed in, to be seen and mended.
    void restoreShownMonth()
    {
        if (shownMonth == 0)
            return;
        const int month = shownMonth;
        shownMonth = 0;
        const QDate restored(shownYear, month, edit->date().day());
        if (restored.isValid() && restored >= edit->minimumDate() && restored <= edit->maximumDate())
            edit->setDate(restored);
    }

    static bool isDigit(const QKeyEvent *event)
    {
        return event->text().size() == 1 && event->text().at(0).isDigit();
    }

    QDateEdit *edit;
    QLineEdit *text;
    bool caretPlacedByClick = false;
    // The month (and its year) the field showed before it stood in a long one; 0 when it did not.
    int shownMonth = 0;
    int shownYear = 0;
};

}

void typeDatesFromTheDay(QDateEdit *edit)
{
    auto *text = edit->findChild<QLineEdit *>();
    if (!text)
        return;
    auto *filter = new DayFirstTyping(edit, text);
    edit->installEventFilter(filter);
    text->installEventFilter(filter);
}
