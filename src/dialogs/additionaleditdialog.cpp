/*
 * Edits the supplement of one document: its fields in the SpoDocuments row and eight detail
 * tables, each driven by a TableStruct built from one entry of a description list. loadSql reads
 * the row into the form and remembers each loaded value. updateData then filters every detail
 * model to the record, and the subject table also to the module chosen in currentModuleId. Each
 * table shows either its stored rows or the rows the frame holds. updateSql first submits all
 * detail models, then writes the fields through the loaded values. recordId must be set by loadSql
 * before updateData builds any filter.
 */
#include "dialogs/additionaleditdialog.h"
#include "ui_additionaleditdialog.h"

#include "core/comboonfirstuse.h"
#include "core/dateparsing.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "dialogs/hourstext.h"
#include "modules/TableStruct/lineedititemdelegate.h"
#include "modules/TableStruct/noteditabledelegate.h"
#include "modules/TableStruct/tablestruct.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpressionValidator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <algorithm>

// Shared by every instance of the dialog. -1 means no module is chosen, and updateData and
// showRowsOf filter the subject rows by this value.
int AdditionalEditDialog::currentModuleId = -1;

namespace {

// Describes one detail table. Model column firstHeader gets headers[0], and the following columns
// get the rest in order. A negative rateColumn marks a practice description table. buttons is read
// by index 0 to 4, so every entry needs all five.
struct DetailTable
{
    QString name;
    QTableView *view;
    int firstHeader;
    QStringList headers;
    int rateColumn;
    QList<QPushButton *> buttons;  // add, delete, delete all, up, down
    QList<int> hoursColumns = {};
};

// The spaces are part of the header text, so they widen the width that header asks for.
const QString nameHeader = QStringLiteral("      Название      ");
const QString rateHeader = QStringLiteral("   Оценка   ");
const QString totalHeader = QStringLiteral("Общ. кол-во часов");
const QString auditHeader = QStringLiteral("Ауд. кол-во часов");
// Each "\n" breaks a header into two lines; the practice description tables word-wrap and centre
// their headers.
const QStringList practiceDescriptionHeaders{QStringLiteral("Виды деятельности в рамках \nпрактической подготовки"),
                                             QStringLiteral("Использованные средства \nобучения и воспитания"),
                                             QStringLiteral("Место прохождения \nпрактической подготовки")};
// Index of the tab holding both practice description tables; fitPracticeRows acts only when this
// tab becomes current.
const int practiceDescriptionsTab = 4;

}

AdditionalEditDialog::AdditionalEditDialog(QWidget *parent)
    : AbstractEditDialog(parent)
    , form(new Ui::AdditionalEditDialog)
{
    form->setupUi(this);
    form->tabWidget->setCurrentIndex(0);
    // With no default button, Enter pressed in a field or cell does not click Save or Cancel.
    for (QPushButton *button : {form->pushButtonCancel, form->pushButtonSave}) {
        button->setDefault(false);
        button->setAutoDefault(false);
    }
    setWindowTitle(QStringLiteral("Приложение к документу"));
    // tables is filled by createDetailTables, and setUpDetailTables walks it, so this order is
    // required.
    createDetailTables();
    setUpDetailTables();
    connect(form->tabWidget, &QTabWidget::currentChanged, this, &AdditionalEditDialog::fitPracticeRows);
    // Counts start from the empty tables, before any record is loaded.
    updateModuleCount();
    updateTotalCount();

    // Read from every record of the file: filled when the user first turns to the box, so the
    // dialog opens as fast at 50,000 records as at 100.
    ComboOnFirstUse::install(QStringLiteral("SpoDocuments"), QStringLiteral("previousEducation"),
                             form->comboBoxPreviousEducation, 0);
    ComboOnFirstUse::install(QStringLiteral("SpoDocuments"), QStringLiteral("totalCount"), form->comboBoxTotalCount, 0);
    ComboOnFirstUse::install(QStringLiteral("SpoDocuments"), QStringLiteral("exam2"), form->comboBoxExam_2, 0);
    ComboOnFirstUse::install(QStringLiteral("SpoDocuments"), QStringLiteral("exam3"), form->comboBoxExam_3, 0);
    // Points out of 100: a digit that would go past 100 is refused as it is typed.
    form->lineEditExam_4->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^(100|[1-9]?\\d)?$")), form->lineEditExam_4));

    // Leaves no field focused when the dialog opens.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    resize(size());
    restoreWindowGeometry(this);
    form->tabWidget->setCurrentIndex(0);

    // Hours typed with a point or a comma whatever the locale.
    for (QLineEdit *edit : {form->lineEditModulesAuditCountCalculated, form->lineEditModulesTotalCountCalculated})
        edit->setValidator(newHoursValidator(edit));

    // The module table's up and down buttons are still handed to its TableStruct, but the user
    // never sees them.
    form->pushButtonUpModule->hide();
    form->pushButtonDownModule->hide();
    // QAbstractItemView::entered fires only with mouse tracking on, when the pointer enters a cell
    // of the subject table.
    connect(form->tableViewDM, &QTableView::entered, this, &AdditionalEditDialog::updateTotalCount);
    connect(form->pushButtonSave, &QPushButton::clicked, this, &AbstractEditDialog::save);
    connect(form->pushButtonCancel, &QPushButton::clicked, this, &AbstractEditDialog::close);
    // The QR label follows the exam fields. textEdited fires only on typing, so the setText calls
    // in loadSql do not trigger it; loadSql calls updateLabelQr itself.
    connect(form->comboBoxExam_1, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &AdditionalEditDialog::updateLabelQr);
    connect(form->comboBoxExam_2->lineEdit(), &QLineEdit::textEdited, this, &AdditionalEditDialog::updateLabelQr);
    connect(form->comboBoxExam_3->lineEdit(), &QLineEdit::textEdited, this, &AdditionalEditDialog::updateLabelQr);
    connect(form->lineEditExam_4, &QLineEdit::textEdited, this, &AdditionalEditDialog::updateLabelQr);
}

// Unsaved cell edits go with the frame's rollback; the shared models must not keep them.
AdditionalEditDialog::~AdditionalEditDialog()
{
    // Ends any held display first, then revertAll drops the model's cached edits that were never
    // submitted.
    for (TableStruct *detail : qAsConst(tables)) {
        detail->endHeldRows();
        if (detail->model)
            detail->model->revertAll();
    }
    saveWindowGeometry(this);
    delete form;
}

void AdditionalEditDialog::createDetailTables()
{
    // Entries keep their list order in tables. Example: DMDetails has firstHeader 3, so its name,
    // total, audit and rate headers go to columns 3 to 6, and rateColumn 6 and hoursColumns {4, 5}
    // match them.
    const QList<DetailTable> details{
        {QStringLiteral("DisciplineDetails"), form->tableViewDisciplines, 2,
         {nameHeader, totalHeader, auditHeader, rateHeader}, 5,
         {form->pushButtonAddDiscipline, form->pushButtonDeleteDiscipline, form->pushButtonDeleteAllDisciplines,
          form->pushButtonUpDisciplines, form->pushButtonDownDisciplines},
         {3, 4}},
        {QStringLiteral("PracticeDetails"), form->tableViewPractices, 2,
         {nameHeader, QStringLiteral("Продолжительность"), rateHeader}, 4,
         {form->pushButtonAddPractice, form->pushButtonDeletePractice, form->pushButtonDeleteAllPractices,
          form->pushButtonUpPractice, form->pushButtonDownPractice}},
        {QStringLiteral("StudyPracticeDetails"), form->tableViewPractices_2, 2, practiceDescriptionHeaders, -1,
         {form->pushButtonAddPractice_2, form->pushButtonDeletePractice_2, form->pushButtonDeleteAllPractices_2,
          form->pushButtonUpPractice_2, form->pushButtonDownPractice_2}},
        {QStringLiteral("ProductionPracticeDetails"), form->tableViewPractices_3, 2, practiceDescriptionHeaders, -1,
         {form->pushButtonAddPractice_3, form->pushButtonDeletePractice_3, form->pushButtonDeleteAllPractices_3,
          form->pushButtonUpPractice_3, form->pushButtonDownPractice_3}},
        {QStringLiteral("AttestationDetails"), form->tableViewAttestations, 2, {nameHeader, rateHeader}, 3,
         {form->pushButtonAddAttestation, form->pushButtonDeleteAttestation, form->pushButtonDeleteAllAttestations,
          form->pushButtonUpAttestation, form->pushButtonDownAttestation}},
        {QStringLiteral("CourseworkDetails"), form->tableViewCourseworks, 2, {nameHeader, rateHeader}, 3,
         {form->pushButtonAddCoursework, form->pushButtonDeleteCoursework, form->pushButtonDeleteAllCourseworks,
          form->pushButtonUpCoursework, form->pushButtonDownCoursework}},
        {QStringLiteral("ModuleDetails"), form->tableViewModules, 2,
         {nameHeader, totalHeader, auditHeader, rateHeader}, 5,
         {form->pushButtonAddModule, form->pushButtonDeleteModule, form->pushButtonDeleteAllModules,
          form->pushButtonUpModule, form->pushButtonDownModule}},
        {QStringLiteral("DMDetails"), form->tableViewDM, 3, {nameHeader, totalHeader, auditHeader, rateHeader}, 6,
         {form->pushButtonAddDM, form->pushButtonDeleteDM, form->pushButtonDeleteAllDMs, form->pushButtonUpDM,
          form->pushButtonDownDM},
         {4, 5}},
    };

    for (const DetailTable &detail : details) {
        // Parented to the dialog, so it lives as long as the dialog.
        auto *structure = new TableStruct(detail.view, detail.name, this);
        tables.append(structure);
        for (int i = 0; i < detail.headers.size(); ++i)
            structure->model->setHeaderData(detail.firstHeader + i, Qt::Horizontal, detail.headers.at(i), Qt::EditRole);
        structure->rateColumn = detail.rateColumn;
        structure->hoursColumns = detail.hoursColumns;
        // Only the two study and production practice tables have rateColumn -1. Other tables get
        // extra settings by name: modules get computed hours, and subjects hide column 2.
        if (detail.rateColumn < 0)
            applyPracticeDescriptionSettings(structure);
        else if (detail.name == QLatin1String("ModuleDetails"))
            applyModuleSettings(structure);
        else if (detail.name == QLatin1String("DMDetails"))
            detail.view->hideColumn(2);

        // Indexes 0 to 4 follow the add, delete, delete all, up, down order of
        // DetailTable::buttons.
        structure->setAddButton(detail.buttons.at(0));
        structure->setDeleteButton(detail.buttons.at(1));
        structure->setDeleteAllButton(detail.buttons.at(2));
        structure->setUpButton(detail.buttons.at(3));
        structure->setDownButton(detail.buttons.at(4));

        // Changing the current module row runs onCurrentModuleChanged; any edit of a subject row
        // recounts the module hours.
        if (detail.name == QLatin1String("ModuleDetails"))
            connect(detail.view->selectionModel(), &QItemSelectionModel::currentChanged, this,
                    &AdditionalEditDialog::onCurrentModuleChanged);
        else if (detail.name == QLatin1String("DMDetails"))
            connect(structure->model, &QSqlTableModel::dataChanged, this, &AdditionalEditDialog::updateModuleCount);
        recountAfterDeletes(structure);
    }
}

// A removed row changes no cell, so the hours it carried are counted again here, after the table's own handler.
void AdditionalEditDialog::recountAfterDeletes(TableStruct *table)
{
    // Only subjects, disciplines and modules carry hours. Deleting a subject also changes its
    // module's hours, so that recount runs before the totals.
    const bool subjectOfModule = table->tableName == QLatin1String("DMDetails");
    if (!subjectOfModule && table->tableName != QLatin1String("DisciplineDetails")
        && table->tableName != QLatin1String("ModuleDetails"))
        return;
    for (QPushButton *button : {table->deleteButton, table->deleteAllButton}) {
        if (subjectOfModule)
            connect(button, &QPushButton::clicked, this, &AdditionalEditDialog::updateModuleCount);
        connect(button, &QPushButton::clicked, this, &AdditionalEditDialog::updateTotalCount);
    }
}

void AdditionalEditDialog::applyPracticeDescriptionSettings(TableStruct *table)
{
    QTableView *view = table->view;
    // Headers wrap and columns share the width, and rows grow to their text whenever a cell
    // changes.
    view->horizontalHeader()->setDefaultAlignment(Qt::Alignment(Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap));
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(table->model, &QSqlTableModel::dataChanged, view, &QTableView::resizeRowsToContents);
    auto *multiLine = new LineEditItemDelegate(view);
    multiLine->mode = LineEditItemDelegate::MultiLine;
    // One multi-line delegate serves columns 2 to 4, the three description columns.
    for (int column = 2; column <= 4; ++column)
        view->setItemDelegateForColumn(column, multiLine);
}

// The module's hours are computed from its subjects; its exam hours are edited in the spin box.
void AdditionalEditDialog::applyModuleSettings(TableStruct *table)
{
    // Columns 3 and 4 are the module's total and audit hours, given the headers placed from column
    // 2.
    table->view->setItemDelegateForColumn(3, new NotEditableDelegate(table->view));
    table->view->setItemDelegateForColumn(4, new NotEditableDelegate(table->view));
    table->view->hideColumn(6);
}

void AdditionalEditDialog::setUpDetailTables()
{
    for (TableStruct *detail : qAsConst(tables)) {
        // Every detail view is watched by eventFilter.
        detail->view->installEventFilter(this);
        detail->setDelegates();
        // Qt::UniqueConnection keeps a single setEdited connection per model.
        connect(detail->model, &QSqlTableModel::dataChanged, this, &AbstractEditDialog::setEdited,
                Qt::UniqueConnection);
        // Only the discipline and subject hours feed the totals.
        if (detail->tableName == QLatin1String("DisciplineDetails") || detail->tableName == QLatin1String("DMDetails"))
            connect(detail->model, &QSqlTableModel::dataChanged, this, &AdditionalEditDialog::updateTotalCount);
    }
}

void AdditionalEditDialog::fitPracticeRows(int tabIndex)
{
    // Row heights are fitted only when the description tab is shown; the views are hidden while
    // their rows resize.
    if (tabIndex != practiceDescriptionsTab)
        return;
    for (QTableView *view : {form->tableViewPractices_2, form->tableViewPractices_3}) {
        view->hide();
        view->resizeRowsToContents();
        view->show();
    }
}

TableStruct *AdditionalEditDialog::table(const QString &tableName) const
{
    // Linear search by table name; nullptr when no table has that name.
    for (TableStruct *detail : tables) {
        if (detail->tableName == tableName)
            return detail;
    }
    return nullptr;
}

QSqlTableModel *AdditionalEditDialog::moduleModel() const
{
    // Dereferenced unchecked, because createDetailTables always builds ModuleDetails.
    return table(QStringLiteral("ModuleDetails"))->model;
}

bool AdditionalEditDialog::loadSql(int id)
{
    // recordId is taken even when the load fails, so later filters use this id.
    recordId = id;
    if (id < 1)
        return false;
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("SELECT * FROM SpoDocuments WHERE spoId = ?;"));
    query.addBindValue(id);
    // False when the statement fails or no row has that spoId.
    if (!Database::exec(query) || !query.next())
        return false;
    const QSqlRecord row = query.record();
    auto text = [&row](const char *column) { return row.value(QLatin1String(column)).toString(); };

    // Each shown field is remembered with the value read, and updateSql writes that widget's text
    // through loaded.toWrite.
    loaded.clear();
    const auto showText = [this, &row](QLineEdit *edit, const char *column) {
        edit->setText(row.value(QLatin1String(column)).toString());
        loaded.remember(edit, row.value(QLatin1String(column)));
    };
    showText(form->comboBoxPreviousEducation->lineEdit(), "previousEducation");
    showText(form->comboBoxTotalCount->lineEdit(), "totalCount");
    showText(form->lineEditAttestationTotalCount, "attestationTotalCount");
    showText(form->lineEditPracticeTotalCount, "practiceTotalCount");
    form->plainTextEditComment->setPlainText(text("comment"));
    loaded.remember(form->plainTextEditComment, row.value(QStringLiteral("comment")));
    customTotalCount = hoursFromText(text("customTotalCount"));
    customAuditCount = hoursFromText(text("customAuditCount"));
    // Any stored value of 1 or more turns custom totals on; 0, or a null value read as 0, leaves
    // them off.
    customTotals = row.value(QStringLiteral("customTotals")).toInt() >= 1;
    form->checkBoxCustomSum->setChecked(customTotals);
    // exam1 is stored as the combo box index; the header gives its meaning.
    form->comboBoxExam_1->setCurrentIndex(row.value(QStringLiteral("exam1")).toInt());
    showText(form->comboBoxExam_2->lineEdit(), "exam2");
    showText(form->comboBoxExam_3->lineEdit(), "exam3");
    showText(form->lineEditExam_4, "exam4");

    fullName = QStringLiteral("%1 %2 %3").arg(text("fio1"), text("fio2"), text("fio3"));
    // Trimming drops the space when a part is empty: serial "" and number "123" give "123".
    serialNumber = (text("serial") + QLatin1Char(' ') + text("number")).trimmed();
    // Kept as text for the QR label, like fullName and serialNumber.
    issueDateText = variantToDate(row.value(QStringLiteral("issueDate"))).toString(QStringLiteral("dd.MM.yyyy"));

    // Module hours first, then the table rows and totals, then the QR label built from the names
    // just read.
    updateModuleCount();
    updateData();
    updateLabelQr();
    return true;
}

void AdditionalEditDialog::updateData()
{
    for (TableStruct *detail : qAsConst(tables)) {
        // For example, with recordId 7 and currentModuleId 3 the subject filter is " spoId = 7 AND
        // moduleId = 3 ".
        QString filter = QStringLiteral(" spoId = %1 ").arg(recordId);
        if (detail->tableName == QLatin1String("DMDetails"))
            filter = QStringLiteral(" spoId = %1 AND moduleId = %2 ").arg(recordId).arg(currentModuleId);
        detail->model->setFilter(filter);
        showRowsOf(detail);
        detail->view->resizeColumnsToContents();
    }
    updateTotalCount();
}

// What the model's filter selects, or the rows held in the window in its place.
void AdditionalEditDialog::showRowsOf(TableStruct *detail)
{
    // With nothing held, the held display ends, the model reads its filtered rows from the
    // database, and the persistent editors open again.
    if (!isHoldingRows()) {
        detail->endHeldRows();
        detail->model->select();
        detail->openPersistentEditors();
        return;
    }
    // Held rows bypass the model filter, so subject rows are narrowed to the current module here,
    // matching the SQL filter.
    QList<QSqlRecord> rows = heldRows().rowsOf(detail->tableName);
    if (detail->tableName == QLatin1String("DMDetails")) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [](const QSqlRecord &row) {
                                      return row.value(QStringLiteral("moduleId")).toInt() != currentModuleId;
                                  }),
                   rows.end());
    }
    detail->showHeldRows(rows);
}

// Rows written back leave the chosen module chosen: its exam hours can be edited again.
void AdditionalEditDialog::showStoredRows()
{
    // Exam hours can be edited only while a module with an id of 1 or more is chosen.
    form->spinBoxExam->setEnabled(currentModuleId >= 1);
    updateData();
}

// Held rows change only by being written back: the exam hours of a module are written at once.
bool AdditionalEditDialog::showHeldRows(const RecordSnapshot &)
{
    // Returning true tells the frame the shown rows cannot be edited.
    form->spinBoxExam->setEnabled(false);
    updateData();
    return true;
}

// The detail tables are written cell by cell already; the frame commits all of it after this.
bool AdditionalEditDialog::updateSql()
{
    for (TableStruct *detail : qAsConst(tables)) {
        // The first model that fails passes its error to setFailure and stops the save before the
        // document fields are written.
        if (!detail->model->submitAll()) {
            setFailure(detail->model->lastError().text());
            return false;
        }
    }
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral(
        "UPDATE SpoDocuments SET previousEducation=:previousEducation, totalCount=:totalCount, "
        "attestationTotalCount=:attestationTotalCount,  practiceTotalCount=:practiceTotalCount, comment=:comment, "
        "customTotals=:customTotals, customTotalCount=:customTotalCount, customAuditCount=:customAuditCount,  "
        "exam1=:exam1, exam2=:exam2, exam3=:exam3, exam4=:exam4 WHERE spoId=:spoId;"));
    query.bindValue(QStringLiteral(":spoId"), recordId);
    // Each field goes through the value remembered at load for the same widget.
    const auto text = [this](QLineEdit *edit) { return loaded.toWrite(edit, edit->text()); };
    query.bindValue(QStringLiteral(":previousEducation"), text(form->comboBoxPreviousEducation->lineEdit()));
    query.bindValue(QStringLiteral(":totalCount"), text(form->comboBoxTotalCount->lineEdit()));
    query.bindValue(QStringLiteral(":attestationTotalCount"), text(form->lineEditAttestationTotalCount));
    query.bindValue(QStringLiteral(":practiceTotalCount"), text(form->lineEditPracticeTotalCount));
    query.bindValue(QStringLiteral(":comment"),
                    loaded.toWrite(form->plainTextEditComment, form->plainTextEditComment->toPlainText()));
    // Stored as 1 or 0, which loadSql reads back with its >= 1 test.
    query.bindValue(QStringLiteral(":customTotals"), customTotals ? 1 : 0);
    query.bindValue(QStringLiteral(":customTotalCount"), customTotalCount);
    query.bindValue(QStringLiteral(":customAuditCount"), customAuditCount);
    query.bindValue(QStringLiteral(":exam1"), form->comboBoxExam_1->currentIndex());
    query.bindValue(QStringLiteral(":exam2"), text(form->comboBoxExam_2->lineEdit()));
    query.bindValue(QStringLiteral(":exam3"), text(form->comboBoxExam_3->lineEdit()));
    query.bindValue(QStringLiteral(":exam4"), text(form->lineEditExam_4));
    if (!execSql(query))
        return false;

    // The module selection is cleared and currentChanged is emitted with invalid indexes, so
    // onCurrentModuleChanged runs as if no module were chosen. updateData then reloads every table
    // with that state.
    form->tableViewModules->clearSelection();
    emit form->tableViewModules->selectionModel()->currentChanged(QModelIndex(), QModelIndex());
    updateData();
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    return true;
}
