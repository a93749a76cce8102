/*
 * Keeps, per field pointer, the value the field was loaded from and what the field showed right
 * after loading. toWrite returns the stored value only while shownBy still reads the same thing
 * from the field. remember samples the field at the moment it is called.
 */
#include "core/loadedvalues.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>

void LoadedValues::clear()
{
    loaded.clear();
}

void LoadedValues::remember(const QWidget *field, const QVariant &stored)
{
    // A second remember for the same field replaces the first.
    loaded.insert(field, Loaded{stored, shownBy(field)});
}

QVariant LoadedValues::toWrite(const QWidget *field, const QVariant &shown) const
{
    const auto entry = loaded.constFind(field);
    if (entry != loaded.constEnd() && shownBy(field) == entry->shown)
        return entry->stored;
    return shown;
}

QVariant LoadedValues::shownBy(const QWidget *field)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(field))
        return edit->text();
    if (const auto *edit = qobject_cast<const QDateEdit *>(field))
        return edit->date();
    if (const auto *combo = qobject_cast<const QComboBox *>(field))
        return combo->currentText();
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(field))
        return edit->toPlainText();
    if (const auto *spin = qobject_cast<const QSpinBox *>(field))
        return spin->value();
    // Any other widget reads as an invalid QVariant on both samples, so the two compare equal and
    // the stored value is written back whatever shown was.
    return QVariant();
}
