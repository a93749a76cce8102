#ifndef COMBOBOXRATEITEMDELEGATE_H
#define COMBOBOXRATEITEMDELEGATE_H

#include <QStringList>
#include <QStyledItemDelegate>

// The grade column: a combo box of grade words (or digits) chosen by the option flags.
class ComboBoxRateItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum Option {
        WithFail = 1,       // "2" or "неудовлетворительно"
        Digits = 2,         // "5", "4", "3" instead of words
        DigitsWithPass = 4, // "зачтено" after the digits
        Attested = 8,       // "аттестован"
        NotApplicable = 16  // "х"
    };

    explicit ComboBoxRateItemDelegate(QObject *parent = nullptr);

    static QStringList grades(int options);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

    int options = 0;
};

#endif // COMBOBOXRATEITEMDELEGATE_H
