/*
 * Keeps item 0 of a combo box as the empty "nothing chosen" entry. setChoices fills the list after
 * it, showChoice selects a stored text and adds a marked item for a text outside the list, and
 * choiceValue reads the choice back, where item 0 or no selection gives NULL.
 */
#include "registry/choicefield.h"

#include <QComboBox>

namespace {

// Marks the item that shows a stored text from outside the list.
const int storedOnlyRole = Qt::UserRole + 1;

void removeStoredOnlyItems(QComboBox *combo)
{
    // Walks backwards so a removal never shifts an index still to be visited, and stops above 0 so
    // the empty item stays.
    for (int index = combo->count() - 1; index > 0; --index)
        if (combo->itemData(index, storedOnlyRole).toBool())
            combo->removeItem(index);
}

}

void setChoices(QComboBox *combo, const QStringList &items)
{
    combo->clear();
    combo->addItem(QString());
    combo->addItems(items);
    combo->setCurrentIndex(0);
}

void showChoice(QComboBox *combo, const QVariant &stored)
{
    removeStoredOnlyItems(combo);
    const QString text = stored.toString();
    if (text.isEmpty()) {
        combo->setCurrentIndex(0);
        return;
    }
    int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 for no match, and a non-empty text cannot match the empty item 0, so both
    // cases add an item.
    if (index < 1) {
        combo->addItem(text);
        index = combo->count() - 1;
        combo->setItemData(index, true, storedOnlyRole);
        combo->setItemData(index, QStringLiteral("Нет в списке: сохранено прежде"), Qt::ToolTipRole);
    }
    combo->setCurrentIndex(index);
}

QVariant choiceValue(const QComboBox *combo)
{
    if (combo->currentIndex() < 1)
        return QVariant(QVariant::String);
    return combo->currentText();
}
