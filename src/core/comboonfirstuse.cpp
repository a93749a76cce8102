/*
 * Fills a combo box from a table column the first time it gets focus, a click, a wheel turn or a
 * key press, then removes itself. install makes a helper owned by the combo that watches the combo
 * and its line edit, if it has one. fill removes both filters and fills the list with signals
 * blocked. It then puts back the typed text, the selection or cursor, and schedules the helper's
 * deletion.
 */
#include "core/comboonfirstuse.h"

#include "core/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

void ComboOnFirstUse::install(const QString &table, const QString &column, QComboBox *combo, int limit)
{
    // Parented to the combo, so the helper is destroyed with it even if it never fills.
    new ComboOnFirstUse(table, column, combo, limit);
}

ComboOnFirstUse::ComboOnFirstUse(const QString &table, const QString &column, QComboBox *combo, int limit)
    : QObject(combo)
    , table(table)
    , column(column)
    , combo(combo)
    , limit(limit)
{
    combo->installEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->installEventFilter(this);
}

bool ComboOnFirstUse::eventFilter(QObject *, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::FocusIn || type == QEvent::MouseButtonPress || type == QEvent::Wheel
        || type == QEvent::KeyPress)
        fill();
    // The event still goes on to the combo, so the click or key acts on the list just filled.
    return false;
}

void ComboOnFirstUse::fill()
{
    // Removing the filters first means no later event can fill the list again.
    combo->removeEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->removeEventFilter(this);
    // Offering values is no edit of the record: nothing may tell the dialog that the box changed.
    const QSignalBlocker quietBox(combo);
    const QSignalBlocker quietText(combo->lineEdit());
    QLineEdit *edit = combo->lineEdit();
    const QString typed = combo->currentText();
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? edit->selectedText().size() : 0;
    const int cursor = edit ? edit->cursorPosition() : 0;
    fillCombo(table, column, combo, limit);
    // With no item current, the typed text stays in the box rather than the first value of the
    // list.
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
    // The key that started the filling still goes to the text as the user left it.
    if (edit && selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else if (edit)
        edit->setCursorPosition(cursor);
    // Deleted later, not at once, because fill runs inside this object's own eventFilter.
    deleteLater();
}
