#ifndef ADDITIONALEDITDIALOG_H
#define ADDITIONALEDITDIALOG_H

#include "core/loadedvalues.h"
#include "dialogs/abstracteditdialog.h"

#include <QList>
#include <QModelIndex>
#include <QString>

class QSqlTableModel;
class QTableView;
class TableStruct;

namespace Ui {
class AdditionalEditDialog;
}

// The supplement of one document: its fields in SpoDocuments, its eight detail tables,
// the hour totals and the demonstration exam. Everything it writes stays inside the
// frame's transaction until the user saves.
class AdditionalEditDialog : public AbstractEditDialog
{
    Q_OBJECT
public:
    explicit AdditionalEditDialog(QWidget *parent);
    ~AdditionalEditDialog() override;

    bool loadSql(int id) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // mode is the stored exam1 value: 0 main data only, 1 basic level, other values profile level.
    static QString qrText(int mode, const QString &fullName, const QString &serialNumber, const QString &issueDate,
                          const QString &enterprise, const QString &code, const QString &result);

    // moduleId of the module chosen in the module table, -1 when none: new module subjects belong to it.
    static int currentModuleId;

public slots:
    void updateData();
    void updateTotalCount();
    void updateModuleCount();
    void onCurrentModuleChanged(const QModelIndex &current, const QModelIndex &previous);
    void on_spinBoxExam_valueChanged(double arg1);
    void on_checkBoxCustomSum_stateChanged(int arg1);
    void on_lineEditModulesTotalCountCalculated_textEdited(const QString &arg1);
    void on_lineEditModulesAuditCountCalculated_textEdited(const QString &arg1);
    void updateLabelQr();

protected:
    bool updateSql() override;
    void showStoredRows() override;
    bool showHeldRows(const RecordSnapshot &held) override;

private:
    void createDetailTables();
    void setUpDetailTables();
    void recountAfterDeletes(TableStruct *table);
    void applyPracticeDescriptionSettings(TableStruct *table);
    void applyModuleSettings(TableStruct *table);
    void fitPracticeRows(int tabIndex);
    void showTotals(double total, double audit);
    void moveToNextCell(QTableView *view);
    TableStruct *table(const QString &tableName) const;
    void showRowsOf(TableStruct *detail);
    QSqlTableModel *moduleModel() const;
    int currentModuleModelRow() const;

    Ui::AdditionalEditDialog *form;
    LoadedValues loaded;
    QList<TableStruct *> tables;
    int currentModuleRow = -1;
    double calculatedTotal = 0;
    double calculatedAudit = 0;
    double customTotalCount = 0;
    double customAuditCount = 0;
    bool customTotals = false;
    QString fullName;
    QString serialNumber;
    QString issueDateText;
};

#endif // ADDITIONALEDITDIALOG_H
