#ifndef EDITTABLEFIELDDIALOG_H
#define EDITTABLEFIELDDIALOG_H

#include <QDialog>
#include <QPointer>

class TableField;

namespace Ui {
class EditTableFieldDialog;
}

// Creates a table field or edits one: model, columns, heights, borders and the
// places at which the table continues elsewhere on the blank.
class EditTableFieldDialog : public QDialog
{
    Q_OBJECT
public:
    explicit EditTableFieldDialog(QWidget *parent = nullptr);
    ~EditTableFieldDialog() override;

    // A null field keeps create mode.
    void setTableField(TableField *field);

    static constexpr double narrowestWidthMm = 2.0;
    static constexpr double widthOfTooNarrowMm = 10.0;

signals:
    void tableFieldModified();
    void tableFieldCreated(TableField *field);

private slots:
    void on_rowCountSpin_valueChanged(int arg1);
    void on_autoWidthCheckBox_stateChanged(int arg1);
    void on_headerIsVisibleCheckBox_stateChanged(int arg1);
    void on_pushButtonAddSplit_clicked();
    void on_pushButtonDeleteSplit_clicked();
    void on_tableSplit_cellClicked(int row, int column);
    void on_pushButtonOk_clicked();
    void on_pushButtonCancel_clicked();

private:
    enum TableRow { HeaderRow = 0, WidthRow = 1, DataRow = 2, AlignRow = 3 };

    void fillForm();
    void fillColumns();
    void fillSplits();
    void applyColumns(TableField *field) const;
    void applySplits(TableField *field) const;
    void setCellText(int row, int column, const QString &text);
    QString cellText(int row, int column) const;
    class QComboBox *alignCombo(int column);

    Ui::EditTableFieldDialog *form;
    QPointer<TableField> tableField;
    bool createMode = true;
};

#endif // EDITTABLEFIELDDIALOG_H
