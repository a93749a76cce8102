#ifndef COMBOONFIRSTUSE_H
#define COMBOONFIRSTUSE_H

#include <QObject>
#include <QString>

class QComboBox;

// fillCombo at the combo box's first use (focus, a click on its arrow) rather than when its
// dialog opens: the values come from every record of the file, and most openings never look at
// them. The text already in the box stays.
class ComboOnFirstUse : public QObject
{
    Q_OBJECT
public:
    static void install(const QString &table, const QString &column, QComboBox *combo, int limit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ComboOnFirstUse(const QString &table, const QString &column, QComboBox *combo, int limit);
    void fill();

    QString table;
    QString column;
    QComboBox *combo;
    int limit;
};

#endif // COMBOONFIRSTUSE_H
