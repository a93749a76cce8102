#ifndef CHOICEFIELD_H
#define CHOICEFIELD_H

#include <QStringList>
#include <QVariant>

class QComboBox;

// A list field that may stay unchosen: an empty first item stands for "nothing chosen" and is
// stored as NULL, so nobody's data claims a choice that nobody made.
void setChoices(QComboBox *combo, const QStringList &items);
// Selects the stored text. A text that is in no list (an older spelling) is shown as an item of
// its own for this record, so it is seen and kept as it is.
void showChoice(QComboBox *combo, const QVariant &stored);
// NULL for the empty item, else the item's text.
QVariant choiceValue(const QComboBox *combo);

#endif // CHOICEFIELD_H
