#include "datetyping.h"

#include "datestep.h"
#include "fieldnote.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QStyle>
#include <QVector>
#include <QWheelEvent>

namespace {

struct Run
{
    int start;
    int length;
};

QVector<Run> digitRuns(const QString &text)
{
    QVector<Run> runs;
    for (int i = 0; i < text.size(); ++i) {
        if (!text.at(i).isDigit())
            continue;
        if (runs.isEmpty() || runs.last().start + runs.last().length != i)
            runs.append({i, 0});
        ++runs.last().length;
    }
    return runs;
}

// The section whose digits hold the caret or end right before it; the last one after the text.
int sectionIndexAt(const QString &text, int position)
{
    const QVector<Run> runs = digitRuns(text);
    for (int i = 0; i < runs.size(); ++i) {
        if (position <= runs.at(i).start + runs.at(i).length)
            return i;
    }
    return qMax(0, runs.size() - 1);
}

// A typed character without Ctrl, Alt or Meta; a null character otherwise.
QChar typedCharacter(const QKeyEvent *event)
{
    if (event->text().size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return QChar();
    return event->text().at(0);
}

// Tab or Shift+Tab as the toolkit moves the focus with them.
bool isTabAway(const QKeyEvent *event)
{
    return (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

// The steps a key takes in a date field, as the toolkit counts them; none for other keys.
int keySteps(const QKeyEvent *event, Qt::KeyboardModifiers tenfold)
{
    const int step = event->modifiers() & tenfold ? 10 : 1;
    switch (event->key()) {
    case Qt::Key_Up:
        return step;
    case Qt::Key_Down:
        return -step;
    case Qt::Key_PageUp:
        return 10;
    case Qt::Key_PageDown:
        return -10;
    default:
        return 0;
    }
}

// One notch of a mouse wheel.
const int wheelNotch = 120;

// The date edit itself would take a typed day by the month it shows: in February a 3 could not
// begin a day, a 31 in a month of 30 became the 30th, and a day typed alone moved to a month of
// 31 days. So the digits are kept here, shown in the field's text without the edit reading them,
// and the edit is given a date only when it is whole.
class SectionTyping : public QObject
{
public:
    SectionTyping(QDateEdit *edit, QLineEdit *text)
        : QObject(edit)
        , edit(edit)
        , text(text)
        , note(new FieldNote(edit))
    {
        // A note on a refused date goes once the field holds another one.
        connect(edit, &QDateEdit::dateChanged, note, &FieldNote::hide);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == text) {
            onTextMouseEvent(event);
            return false;
        }
        if (watched != edit) {
            // Closed from its title bar, the window takes the focus from no field: the typing ends first,
            // so that the window knows of the date the field shows.
            if (event->type() == QEvent::Close)
                finishTyping();
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return onKeyPress(static_cast<QKeyEvent *>(event));
        case QEvent::Wheel:
            return onWheel(static_cast<QWheelEvent *>(event));
        case QEvent::ContextMenu:
            return onContextMenu(static_cast<QContextMenuEvent *>(event));
        case QEvent::FocusOut:
        case QEvent::MouseButtonPress:
            finishTyping();
            return false;
        default:
            return false;
        }
    }

private:
    // A click shows where typing will go: the section under the pointer is selected.
    void onTextMouseEvent(QEvent *event)
    {
        if (event->type() == QEvent::MouseButtonPress) {
            finishTyping();
        } else if (event->type() == QEvent::MouseButtonRelease
                   && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !text->hasSelectedText()
                   && !showsBlank()) {
            edit->setSelectedSection(edit->sectionAt(sectionIndexAt(text->text(), text->cursorPosition())));
        }
    }

    bool onKeyPress(QKeyEvent *event)
    {
        if (isTabAway(event))
            return onTabAway(event);
        if (edit->isReadOnly())
            return false;
        const QChar character = typedCharacter(event);
        if (character.isDigit()) {
            typeDigit(character);
            return true;
        }
        if (character == QLatin1Char('.') || character == QLatin1Char(',')) {
            typeSeparator();
            return true;
        }
        if (typing && event->key() == Qt::Key_Backspace) {
            eraseDigit();
            return true;
        }
        if (const int steps = keySteps(event, tenfoldStep()))
            return onStep(steps);
        if (typing && event->key() == Qt::Key_Escape)
            dropTyping();
        else
            finishTyping();
        return false;
    }

    // Tab ends the typing and leaves the field: the edit moves on between its sections before it
    // leaves from the last one. A blank field shows no sections to move between, so it is left at once.
    bool onTabAway(QKeyEvent *event)
    {
        const bool wasTyping = typing;
        finishTyping();
        if (showsBlank()) {
            // Ignored, the key goes on to the field's parent, which moves the focus on.
            event->ignore();
            return true;
        }
        if (wasTyping) {
            const bool forward = event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier);
            edit->setSelectedSection(forward ? sections.last() : sections.first());
        }
        return false;
    }

    // A step ends the typing; after a date refused it does no more, so that the note stays. The
    // toolkit steps a blank field as before, from the date that stands for it to days every month has.
    bool onStep(int steps)
    {
        const bool taken = finishTyping();
        if (taken && showsBlank())
            return false;
        if (taken)
            stepSection(steps);
        return true;
    }

    bool onWheel(QWheelEvent *event)
    {
        if (edit->isReadOnly())
            return false;
        const bool taken = finishTyping();
        if (taken && showsBlank())
            return false;
        if (taken)
            stepSection(wheelSteps(event));
        // Taken here, the wheel must not go on to scroll what holds the field.
        event->accept();
        return true;
    }

    // The toolkit's menu of the field, whose step items would cut a day as its keys did: the same
    // items, stepping as the keys now do.
    bool onContextMenu(const QContextMenuEvent *event)
    {
        finishTyping();
        if (showsBlank())
            return false;
        QPointer<QMenu> menu = text->createStandardContextMenu();
        menu->addSeparator();
        QAction *up = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "&Step up"));
        QAction *down = menu->addAction(QCoreApplication::translate("QAbstractSpinBox", "Step &down"));
        up->setEnabled(stepMoves(1));
        down->setEnabled(stepMoves(-1));
        const QPoint at = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                      : edit->mapToGlobal(edit->rect().center());
        const QPointer<QDateEdit> field = edit;
        const QAction *chosen = menu->exec(at);
        const int steps = chosen == up ? 1 : chosen == down ? -1 : 0;
        delete menu;
        if (field && steps)
            stepSection(steps);
        return true;
    }

    // Whether a step leads anywhere: to another date, or to a day that does not exist, which the note names.
    bool stepMoves(int steps) const
    {
        const QDate from = edit->date();
        return !edit->isReadOnly()
               && stepDateSection(from, edit->currentSection(), steps, edit->minimumDate(), edit->maximumDate()).date()
                      != from;
    }

    // Notches as the toolkit counts them, a turn short of one kept for the next.
    int wheelSteps(const QWheelEvent *event)
    {
        wheelTurned += event->angleDelta().y();
        const int notches = wheelTurned / wheelNotch;
        wheelTurned -= notches * wheelNotch;
        return event->modifiers() & tenfoldStep() ? 10 * notches : notches;
    }

    Qt::KeyboardModifiers tenfoldStep() const
    {
        return Qt::KeyboardModifiers(edit->style()->styleHint(QStyle::SH_SpinBox_StepModifier, nullptr, edit));
    }

    // The toolkit would cut a day its new month lacks to that month's last day; the field keeps its date instead.
    void stepSection(int steps)
    {
        const QDateTimeEdit::Section section = edit->currentSection();
        const QDate from = edit->date();
        const DayOfMonth to = stepDateSection(from, section, steps, edit->minimumDate(), edit->maximumDate());
        if (to.date().isValid())
            edit->setDate(to.date());
        else
            note->show(QStringLiteral("Такой даты нет: %1. ").arg(missingDateText(to)) + keptText(from));
        edit->setSelectedSection(section);
    }

    // The field's text for a day that its month does not have.
    QString missingDateText(const DayOfMonth &missing) const
    {
        QString text = QDate(missing.year, missing.month, 1).toString(edit->displayFormat());
        const QVector<Run> runs = digitRuns(text);
        for (int i = 0; i < edit->sectionCount() && i < runs.size(); ++i) {
            if (edit->sectionAt(i) == QDateTimeEdit::DaySection)
                return text.replace(runs.at(i).start, runs.at(i).length,
                                    QString::number(missing.day).rightJustified(runs.at(i).length, QLatin1Char('0')));
        }
        return text;
    }

    // The minimum of a field that can be blank stands for "no date".
    bool isBlank(const QDate &date) const
    {
        return !edit->specialValueText().isEmpty() && date == edit->minimumDate();
    }

    bool showsBlank() const
    {
        return isBlank(edit->date());
    }

    void startTyping()
    {
        note->hide();
        const bool blank = showsBlank();
        shown = edit->date();
        standIn = blank ? qBound(edit->minimumDate(), QDate::currentDate(), edit->maximumDate()) : shown;
        sections.clear();
        for (int i = 0; i < edit->sectionCount(); ++i)
            sections.append(edit->sectionAt(i));
        typed = QVector<QString>(sections.size());
        const bool wholeTextSelected = text->hasSelectedText() && text->selectedText() == text->text();
        const int caret = text->hasSelectedText() ? text->selectionStart() : text->cursorPosition();
        first = blank || wholeTextSelected ? 0 : qMin(sectionIndexAt(text->text(), caret), sections.size() - 1);
        current = first;
        endedByItself = false;
        typing = true;
        // A field that is a window of its own has no other window to watch.
        closingWindow = edit->isWindow() ? nullptr : edit->window();
        if (closingWindow)
            closingWindow->installEventFilter(this);
    }

    void typeDigit(QChar digit)
    {
        if (!typing)
            startTyping();
        endedByItself = false;
        typed[current].append(digit);
        if (isFull(current)) {
            if (current == sections.size() - 1) {
                finishTyping();
                return;
            }
            ++current;
            endedByItself = true;
        }
        showTyping();
    }

    // A separator right after a section that ended by itself (a full day, a 4 to 9 for a day) ends nothing more.
    void typeSeparator()
    {
        if (!typing)
            startTyping();
        if (endedByItself) {
            endedByItself = false;
            return;
        }
        if (current == sections.size() - 1) {
            finishTyping();
            return;
        }
        ++current;
        showTyping();
    }

    void eraseDigit()
    {
        endedByItself = false;
        if (typed.at(current).isEmpty() && current > first)
            --current;
        typed[current].chop(1);
        showTyping();
    }

    bool isFull(int index) const
    {
        const QString &digits = typed.at(index);
        switch (sections.at(index)) {
        case QDateTimeEdit::DaySection:
            return digits.size() == 2 || digits.at(0) > QLatin1Char('3');
        case QDateTimeEdit::MonthSection:
            return digits.size() == 2 || digits.at(0) > QLatin1Char('1');
        case QDateTimeEdit::YearSection:
            return digits.size() == 4;
        default:
            return digits.size() == 2;
        }
    }

    // The field's text with the typed digits in place of the shown ones; a finished day or month
    // is written with two digits, the section being typed as typed so far.
    QString composedText(int *start = nullptr, int *length = nullptr) const
    {
        const QString base = standIn.toString(edit->displayFormat());
        const QVector<Run> runs = digitRuns(base);
        QString composed;
        int from = 0;
        for (int i = 0; i < runs.size(); ++i) {
            composed += base.mid(from, runs.at(i).start - from);
            QString part = base.mid(runs.at(i).start, runs.at(i).length);
            if (i < typed.size() && !typed.at(i).isEmpty()) {
                part = typed.at(i);
                if (i != current && sections.at(i) != QDateTimeEdit::YearSection)
                    part = part.rightJustified(2, QLatin1Char('0'));
            }
            if (i == current && start && length) {
                *start = composed.size();
                *length = part.size();
            }
            composed += part;
            from = runs.at(i).start + runs.at(i).length;
        }
        return composed + base.mid(from);
    }

    // The edit must not read these digits: it would judge them by the month it holds.
    void showTyping()
    {
        int start = 0;
        int length = 0;
        const QString composed = composedText(&start, &length);
        const QSignalBlocker blocker(text);
        const QValidator *validator = text->validator();
        text->setValidator(nullptr);
        text->setText(composed);
        text->setValidator(validator);
        if (typed.at(current).isEmpty())
            text->setSelection(start, length);
        else
            text->setCursorPosition(start + length);
    }

    int typedPart(QDateTimeEdit::Section section, int shownValue) const
    {
        const int index = sections.indexOf(section);
        return index < 0 || typed.at(index).isEmpty() ? shownValue : typed.at(index).toInt();
    }

    QDate typedDate() const
    {
        return QDate(typedPart(QDateTimeEdit::YearSection, standIn.year()),
                     typedPart(QDateTimeEdit::MonthSection, standIn.month()),
                     typedPart(QDateTimeEdit::DaySection, standIn.day()));
    }

    QString keptText(const QDate &kept) const
    {
        return isBlank(kept) ? QStringLiteral("Поле оставлено пустым.")
                             : QStringLiteral("Оставлена прежняя дата %1.").arg(kept.toString(edit->displayFormat()));
    }

    QString refusal(const QDate &date) const
    {
        const QString format = edit->displayFormat();
        const QString kept = keptText(shown);
        const int year = sections.indexOf(QDateTimeEdit::YearSection);
        if (year >= 0 && !typed.at(year).isEmpty() && typed.at(year).size() < 4)
            return QStringLiteral("Год набирается четырьмя цифрами: %1. ").arg(composedText()) + kept;
        if (!date.isValid())
            return QStringLiteral("Такой даты нет: %1. ").arg(composedText()) + kept;
        const QDate lowest = edit->specialValueText().isEmpty() ? edit->minimumDate() : edit->minimumDate().addDays(1);
        if (date < lowest || date > edit->maximumDate())
            return QStringLiteral("Дата %1 вне допустимых пределов: с %2 по %3. ")
                       .arg(date.toString(format), lowest.toString(format), edit->maximumDate().toString(format))
                + kept;
        return QString();
    }

    bool anythingTyped() const
    {
        for (const QString &digits : typed) {
            if (!digits.isEmpty())
                return true;
        }
        return false;
    }

    // False when the typed date was refused.
    bool finishTyping()
    {
        if (!typing)
            return true;
        const QDate date = typedDate();
        const QString problem = anythingTyped() ? refusal(date) : QString();
        if (!problem.isEmpty())
            note->show(problem);
        endTyping(anythingTyped() && problem.isEmpty() ? date : shown);
        // Typing again goes on in the section reached, or starts over from the day after a date
        // refused; either way Tab leaves a date typed to its end.
        const bool taken = problem.isEmpty();
        if (!edit->hasFocus())
            return taken;
        if (taken) {
            edit->setSelectedSection(sections.at(current));
        } else {
            edit->setSelectedSection(sections.last());
            text->selectAll();
        }
        return taken;
    }

    void dropTyping()
    {
        endTyping(shown);
        if (edit->hasFocus() && !showsBlank())
            edit->setSelectedSection(sections.at(first));
    }

    void endTyping(const QDate &date)
    {
        typing = false;
        if (closingWindow)
            closingWindow->removeEventFilter(this);
        edit->setDate(date);
    }

    QDateEdit *edit;
    QLineEdit *text;
    FieldNote *note;
    bool typing = false;
    QDate shown;
    // What the sections the user did not type show: the shown date, today in a blank field.
    QDate standIn;
    QVector<QDateTimeEdit::Section> sections;
    QVector<QString> typed;
    int first = 0;
    int current = 0;
    bool endedByItself = false;
    // What the wheel turned short of a notch.
    int wheelTurned = 0;
    // The window watched while typing, for its closing.
    QPointer<QWidget> closingWindow;
};

}

void typeDatesBySection(QDateEdit *edit)
{
    auto *text = edit->findChild<QLineEdit *>();
    if (!text)
        return;
    auto *typing = new SectionTyping(edit, text);
    edit->installEventFilter(typing);
    text->installEventFilter(typing);
}
