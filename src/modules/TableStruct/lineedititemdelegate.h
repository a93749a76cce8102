#ifndef LINEEDITITEMDELEGATE_H
#define LINEEDITITEMDELEGATE_H

#include <QStyledItemDelegate>

// Text columns of the detail tables: a spell-checked line editor, one for digits
// (or digits or a single x), one for hours, or a multi-line editor.
class LineEditItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Mode {
        PlainLine = 0,
        DigitsOnly = 1,
        DigitsOrX = 2,
        MultiLine = 4,
        Hours = 8
    };

    explicit LineEditItemDelegate(QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    int mode = PlainLine;
};

#endif // LINEEDITITEMDELEGATE_H
