// The hour totals of the supplement and the hours of its modules.
#include "dialogs/additionaleditdialog.h"
#include "ui_additionaleditdialog.h"

#include "database/database.h"
#include "dialogs/hourstext.h"
#include "modules/TableStruct/tablestruct.h"

#include <QMessageBox>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>

namespace {

const int moduleKeyColumn = 0;
const int moduleNameColumn = 2;
const int moduleExamColumn = 6;

// A module's hours: its exam plus its subjects; classroom hours: its subjects alone.
const QString recomputeModules = QStringLiteral(
    "UPDATE ModuleDetails SET  moduleCount = IFNULL(REPLACE(moduleExamCount, ',', '.'), 0) + "
    "IFNULL((SELECT SUM(IFNULL(replace(dmCount,',','.'),0)) FROM DMDetails WHERE ModuleDetails.moduleId = "
    "DMDetails.moduleId GROUP BY DMDetails.moduleId),0), moduleCountAudit = IFNULL((SELECT "
    "SUM(IFNULL(replace(dmCountAudit,',','.'),0)) FROM DMDetails WHERE ModuleDetails.moduleId = DMDetails.moduleId "
    "GROUP BY DMDetails.moduleId),0)");

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

}

// Reads the row of this record from ViewSpoTotals, taking column 1 as the total hours and column 2
// as the classroom hours, both parsed by hoursFromText. If the query fails or finds no row,
// calculatedTotal and calculatedAudit keep their earlier values. The fields are then filled from
// the custom pair or the computed pair, depending on customTotals.
void AdditionalEditDialog::updateTotalCount()
{
    form->lineEditDisciplinesTotalCountCalculated->clear();
    form->lineEditDisciplinesAuditCountCalculated->clear();
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("SELECT * FROM ViewSpoTotals WHERE spoId = :spoId;"));
    query.bindValue(QStringLiteral(":spoId"), recordId);
    if (Database::exec(query) && query.next()) {
        calculatedTotal = hoursFromText(query.value(1).toString());
        calculatedAudit = hoursFromText(query.value(2).toString());
    }
    // With custom totals off, the custom pair follows the computed pair, so turning the check box
    // on starts from the last computed numbers.
    if (!customTotals) {
        customTotalCount = calculatedTotal;
        customAuditCount = calculatedAudit;
    }
    if (customTotals)
        showTotals(customTotalCount, customAuditCount);
    else
        showTotals(calculatedTotal, calculatedAudit);
}

// The discipline fields and the module fields always show the same pair, so the two tabs cannot
// disagree.
void AdditionalEditDialog::showTotals(double total, double audit)
{
    form->lineEditDisciplinesTotalCountCalculated->setText(oneDecimal(total));
    form->lineEditDisciplinesAuditCountCalculated->setText(oneDecimal(audit));
    form->lineEditModulesTotalCountCalculated->setText(oneDecimal(total));
    form->lineEditModulesAuditCountCalculated->setText(oneDecimal(audit));
}

// arg1 is a Qt::CheckState, so any state above Unchecked, partial included, turns custom totals
// on. Turning them off zeroes the custom pair, and updateTotalCount then refills it from the view.
void AdditionalEditDialog::on_checkBoxCustomSum_stateChanged(int arg1)
{
    customTotals = arg1 > 0;
    form->lineEditModulesTotalCountCalculated->setEnabled(customTotals);
    form->lineEditModulesAuditCountCalculated->setEnabled(customTotals);
    if (!customTotals) {
        customTotalCount = 0;
        customAuditCount = 0;
        updateTotalCount();
        return;
    }
    showTotals(customTotalCount, customAuditCount);
}

// The module field keeps the text as typed, while the discipline field gets the parsed value with
// one decimal: typing 40 shows 40.0 there.
void AdditionalEditDialog::on_lineEditModulesTotalCountCalculated_textEdited(const QString &arg1)
{
    customTotalCount = hoursFromText(arg1);
    form->lineEditDisciplinesTotalCountCalculated->setText(oneDecimal(customTotalCount));
}

void AdditionalEditDialog::on_lineEditModulesAuditCountCalculated_textEdited(const QString &arg1)
{
    customAuditCount = hoursFromText(arg1);
    form->lineEditDisciplinesAuditCountCalculated->setText(oneDecimal(customAuditCount));
}

// The row comes from the view's current index rather than from current. With no module chosen,
// currentModuleId becomes -1, which currentModuleModelRow and updateModuleCount read as none
// chosen.
void AdditionalEditDialog::onCurrentModuleChanged(const QModelIndex &current, const QModelIndex &)
{
    currentModuleRow = form->tableViewModules->currentIndex().row();
    if (currentModuleRow < 0 || !current.isValid()) {
        form->groupBoxDM->setTitle(QStringLiteral("Предметы модуля"));
        form->groupBoxDM->setEnabled(false);
        form->spinBoxExam->setEnabled(false);
        currentModuleId = -1;
        return;
    }
    QSqlTableModel *modules = moduleModel();
    const QString name = modules->index(currentModuleRow, moduleNameColumn).data(Qt::DisplayRole).toString();
    form->groupBoxDM->setTitle(QStringLiteral("Предметы модуля '%1'").arg(name));
    form->groupBoxDM->setEnabled(true);
    // While isHoldingRows() is true the exam hours are shown but cannot be changed.
    form->spinBoxExam->setEnabled(!isHoldingRows());
    {
        // Showing the stored hours is no edit: nothing may be written here.
        const QSignalBlocker quiet(form->spinBoxExam);
        // Without the blocker, setValue would run on_spinBoxExam_valueChanged, which writes and
        // submits the module model.
        form->spinBoxExam->setValue(
            hoursFromText(modules->index(currentModuleRow, moduleExamColumn).data(Qt::EditRole).toString()));
    }
    currentModuleId = modules->index(currentModuleRow, moduleKeyColumn).data(Qt::EditRole).toInt();

    TableStruct *subjects = table(QStringLiteral("DMDetails"));
    // Both values are integers, so the filter text holds only digits: record 5 with module 12
    // gives spoId = 5 AND moduleId = 12.
    subjects->model->setFilter(QStringLiteral(" spoId = %1 AND moduleId = %2 ").arg(recordId).arg(currentModuleId));
    showRowsOf(subjects);
    subjects->view->resizeColumnsToContents();
    updateTotalCount();
}

// The row of the chosen module now: a refresh of the module table may have cleared the view's cell.
int AdditionalEditDialog::currentModuleModelRow() const
{
    QSqlTableModel *modules = moduleModel();
    // The loop runs only when currentModuleId is 1 or above, so the -1 of no chosen module returns
    // -1 at once. Module 7 found at row 3 returns 3.
    for (int row = 0; currentModuleId >= 1 && row < modules->rowCount(); ++row) {
        if (modules->index(row, moduleKeyColumn).data(Qt::EditRole).toInt() == currentModuleId)
            return row;
    }
    return -1;
}

// Written inside the dialog's transaction like every other edit: Discard takes it back.
void AdditionalEditDialog::on_spinBoxExam_valueChanged(double arg1)
{
    QSqlTableModel *modules = moduleModel();
    // A row of -1 gives an invalid index, so nothing is written while no module is chosen.
    const QModelIndex exam = modules->index(currentModuleModelRow(), moduleExamColumn);
    if (!exam.isValid())
        return;
    // On failure, revertAll drops the model's unsubmitted change, so the table goes back to the
    // stored hours.
    if (!modules->setData(exam, arg1, Qt::EditRole) || !modules->submitAll()) {
        QMessageBox::critical(this, QStringLiteral("Ошибка"),
                              QStringLiteral("Не удалось записать часы экзамена модуля.\n")
                                  + modules->lastError().text());
        modules->revertAll();
        return;
    }
    // The module's sums are recounted before the totals are read again.
    updateModuleCount();
    updateTotalCount();
}

// The chosen module, or with none chosen every module of this record: a recount over the whole file
// would rewrite every module of every record inside the dialog's transaction at each opening.
void AdditionalEditDialog::updateModuleCount()
{
    // Nothing is recounted while rows are held. Exam and subject hours stored with a comma, such
    // as 4,5, are read as 4.5: an exam of 4,5 plus subjects of 36 and 30 gives moduleCount 70.5
    // and moduleCountAudit 66.
    if (isHoldingRows())
        return;
    QSqlQuery query(QSqlDatabase::database());
    // Ids of 1 and above recount one module; -1 recounts the modules whose spoId is this record.
    if (currentModuleId >= 1) {
        query.prepare(recomputeModules + QStringLiteral("  WHERE ModuleDetails.moduleId = :moduleId;"));
        query.bindValue(QStringLiteral(":moduleId"), currentModuleId);
    } else {
        query.prepare(recomputeModules + QStringLiteral("  WHERE ModuleDetails.spoId = :spoId;"));
        query.bindValue(QStringLiteral(":spoId"), recordId);
    }
    Database::exec(query);
    // The re-select rebuilds the rows of the module table, so its editors are opened again
    // afterwards.
    TableStruct *modules = table(QStringLiteral("ModuleDetails"));
    modules->model->select();
    modules->openPersistentEditors();
}
