#include "core/comboonfirstuse.h"

#include "core/widgethelpers.h"

#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

void ComboOnFirstUse::install(const QString &table, const QString &column, QComboBox *combo, int limit)
{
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
    return false;
}

void ComboOnFirstUse::fill()
{
    combo->removeEventFilter(this);
    if (combo->lineEdit())
        combo->lineEdit()->removeEventFilter(this);
    // Offering values is no edit of the record: nothing may tell the dialog that the box changed.
    const QSignalBlocker quietBox(combo);
    const QSignalBlocker quietText(combo->lineEdit());
    const QString typed = combo->currentText();
    fillCombo(table, column, combo, limit);
    combo->setCurrentIndex(-1);
    combo->setEditText(typed);
    deleteLater();
}
