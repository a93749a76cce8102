/*
 * Builds a combo box editor whose items come from grades(options), read each time an editor is
 * made. A choice commits at once through commitData. setEditorData picks the stored grade by exact
 * text, and setModelData writes only a choice that differs from the stored value.
 */
#include "comboboxrateitemdelegate.h"

#include <QComboBox>

ComboBoxRateItemDelegate::ComboBoxRateItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

QStringList ComboBoxRateItemDelegate::grades(int options)
{
    // The leading empty item lets a grade be cleared. Digits | WithFail gives "", "5", "4", "3",
    // "2".
    QStringList items{QString()};
    if (options & Digits) {
        items << QStringLiteral("5") << QStringLiteral("4") << QStringLiteral("3");
        if (options & WithFail)
            items << QStringLiteral("2");
        if (options & DigitsWithPass)
            items << QStringLiteral("зачтено");
    } else {
        items << QStringLiteral("отлично") << QStringLiteral("хорошо") << QStringLiteral("удовлетворительно")
              << QStringLiteral("зачтено");
        if (options & WithFail)
            items << QStringLiteral("неудовлетворительно");
    }
    // These two follow either list, so Attested | NotApplicable adds "аттестован", "х" after the
    // words.
    if (options & Attested)
        items << QStringLiteral("аттестован");
    if (options & NotApplicable)
        items << QStringLiteral("х");
    return items;
}

QWidget *ComboBoxRateItemDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                                const QModelIndex &) const
{
    auto *combo = new QComboBox(parent);
    combo->addItems(grades(options));
    // A grade counts once chosen: Save pressed right after the choice must store it.
    connect(combo, QOverload<int>::of(&QComboBox::activated), this, [this, combo]() {
        // createEditor is const, hence the cast; commitData makes the view call setModelData with
        // the box at once.
        emit const_cast<ComboBoxRateItemDelegate *>(this)->commitData(combo);
    });
    return combo;
}

// A stored grade outside the list leaves the box without a choice, so closing the editor keeps it.
void ComboBoxRateItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QString grade = index.data(Qt::EditRole).toString();
    const int found = combo->findText(grade, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // findText gives -1 when no item matches, and index -1 leaves the box empty.
    combo->setCurrentIndex(found);
}

void ComboBoxRateItemDelegate::setModelData(QWidget *editor, QAbstractItemModel *model,
                                            const QModelIndex &index) const
{
    auto *combo = qobject_cast<QComboBox *>(editor);
    if (!combo) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    // No choice, as with an unknown stored grade: the stored value stays.
    if (combo->currentIndex() < 0)
        return;
    // An editor that merely loses focus writes nothing, so the dialog does not count it as an edit.
    if (combo->currentText() != index.data(Qt::EditRole).toString())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

void ComboBoxRateItemDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                    const QModelIndex &) const
{
    // The box takes the cell's exact rectangle.
    editor->setGeometry(option.rect);
}
