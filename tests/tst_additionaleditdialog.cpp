// The supplement dialog: its detail tables, the hour totals, module hours, the exam and the
// transaction everything it writes stays in until the user saves.
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "dialogs/documenteditdialog.h"
#include "dialogs/edittransaction.h"
#include "editdialogsetup.h"
#include "modalanswerer.h"
#include "namedchild.h"
#include "modules/TableStruct/tablestruct.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// spoId values of the two records the fixture file loads. The first has custom totals off; the
// second has them on, with totals 300 and 200.
const int ivanov = 1;
const int petrova = 2;

QString scalar(const QString &sql)
{
    return SqlHelpers::scalar(sql);
}

QStringList column(const QString &sql)
{
    return SqlHelpers::column(sql);
}

// Null when the view's model is not a QSqlTableModel.
QSqlTableModel *modelOf(QTableView *view)
{
    return qobject_cast<QSqlTableModel *>(view->model());
}

QModelIndex rowWith(QTableView *view, int column, const QString &text)
{
    // Returns the first row whose cell in the given column shows exactly the text. When nothing
    // matches, value(0) on the empty list gives an invalid index.
    return view->model()->match(view->model()->index(0, column), Qt::DisplayRole, text, 1, Qt::MatchExactly).value(0);
}

void closePopups()
{
    // Closes the active popup until none is left, so an open combo list neither swallows the next
    // key press nor outlives the test.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

}

class TestAdditionalEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensWithoutAModuleChosen();
    void openingRecomputesTheRecordsModules();
    void totalsAddSubjectsAndModules();
    void choosingAModuleShowsItsSubjectsAndWritesNothing();
    void chosenModuleThenDiscardCommitsNothing();
    void examHoursRecountTheModuleInsideTheTransaction();
    void subjectHoursRecountTheirModule();
    void customTotals_data();
    void customTotals();
    void customTotalsComeBackFromTheRecord();
    void returnNeverLandsOnAHiddenColumn_data();
    void returnNeverLandsOnAHiddenColumn();
    void returnOnAGradeCellOpensItsList();
    void addGivesTheRowItsOwners();
    void upAndDownExchangeValuesAndKeepKeys();
    void deleteAllTouchesOnlyThisDocument();
    void deleteAllModulesTakesTheirSubjects();
    void deleteModuleTakesTheRowRemoved();
    void deleteWithoutAChosenRowDoesNothing();
    void gradeEditorsAndChosenGradeSaved();
    void saveStoresTheFieldsAndLeavesNoModuleChosen();
    void untouchedFieldsAreWrittenBackAsStored();
    void hostileStoredHoursKeepTheTotalsFinite();
    void hourCellsTakeOnlyHours();
    void examPreviewFollowsTheWidgets();
    void documentDialogOpensTheSupplement();
    void everyDetailColumnIsVisibleAtTheDefaultSize();
    void storedValuesListedAtTheBoxsFirstUse();

private:
    AdditionalEditDialog *openDialog(int id);
    TableStruct *tableFor(const QString &tableName) const;
    void chooseModule(const QString &name);

    QPointer<AdditionalEditDialog> dialog;
};

void TestAdditionalEditDialog::initTestCase()
{
    // Run once per test run; init only empties and refills the tables between tests.
    QVERIFY(Database::init());
    // A module's hours are summed through it.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'DMDetails_moduleId'"),
             QStringLiteral("1"));
}

void TestAdditionalEditDialog::init()
{
    // Empties every table the dialog reads or writes, so the fixture loads the same rows for each
    // test.
    for (const char *table : {"SpoDocuments", "DisciplineDetails", "ModuleDetails", "DMDetails", "PracticeDetails",
                                 "StudyPracticeDetails", "ProductionPracticeDetails", "AttestationDetails",
                                 "CourseworkDetails"})
        QCOMPARE(SqlHelpers::run(QStringLiteral("DELETE FROM ") + QLatin1String(table)), QString());
    QString errorText;
    // runSqlFile returns false and fills errorText when a statement of the fixture fails, and that
    // text is printed.
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/supplement_documents.sql"), &errorText),
             qPrintable(errorText));
}

void TestAdditionalEditDialog::cleanup()
{
    // Popups go first, then the dialog; delivering deferred deletes lets any self-deleting window
    // finish before the transaction is checked.
    closePopups();
    delete dialog;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!EditTransaction::isOpen());
}

// Shown without modality, so the answerer's timer sees only the boxes the dialog opens.
AdditionalEditDialog *TestAdditionalEditDialog::openDialog(int id)
{
    dialog = new AdditionalEditDialog(nullptr);
    // Loaded before it is shown, as a caller that opens the supplement of a stored record does.
    dialog->loadSql(id);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    waitForEditDialogSetUp(dialog);
    // The grade combo boxes are index widgets that several tests read, so the helper waits for
    // them too.
    waitForGradeEditors(dialog);
    return dialog;
}

TableStruct *TestAdditionalEditDialog::tableFor(const QString &tableName) const
{
    // Linear search by table name; nullptr when no detail table has that name.
    for (TableStruct *table : dialog->findChildren<TableStruct *>()) {
        if (table->tableName == tableName)
            return table;
    }
    return nullptr;
}

void TestAdditionalEditDialog::chooseModule(const QString &name)
{
    QTableView *modules = child<QTableView>(dialog, "tableViewModules");
    // Column 2 of the module table holds the module name. Setting the current index is what makes
    // the dialog switch to that module.
    const QModelIndex module = rowWith(modules, 2, name);
    QVERIFY2(module.isValid(), qPrintable(name));
    modules->setCurrentIndex(module);
}

void TestAdditionalEditDialog::opensWithoutAModuleChosen()
{
    // A value left over from an earlier dialog: opening must reset the shared choice to -1.
    AdditionalEditDialog::currentModuleId = 3;
    openDialog(ivanov);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Приложение к документу"));
    QCOMPARE(child<QTabWidget>(dialog, "tabWidget")->currentIndex(), 0);
    QCOMPARE(AdditionalEditDialog::currentModuleId, -1);
    QGroupBox *subjects = child<QGroupBox>(dialog, "groupBoxDM");
    QCOMPARE(subjects->title(), QStringLiteral("Предметы модуля"));
    QVERIFY(!subjects->isEnabled());
    QVERIFY(!child<QDoubleSpinBox>(dialog, "spinBoxExam")->isEnabled());
    QCOMPARE(modelOf(child<QTableView>(dialog, "tableViewDM"))->rowCount(), 0);
    QVERIFY(child<QPushButton>(dialog, "pushButtonUpModule")->isHidden());
    QVERIFY(child<QPushButton>(dialog, "pushButtonDownModule")->isHidden());
    QVERIFY(!child<QPushButton>(dialog, "pushButtonDeleteDiscipline")->isEnabled());
    // One TableStruct for each detail table the dialog shows.
    QCOMPARE(dialog->findChildren<TableStruct *>().size(), 8);
    QCOMPARE(modelOf(child<QTableView>(dialog, "tableViewDisciplines"))->rowCount(), 2);
    QCOMPARE(modelOf(child<QTableView>(dialog, "tableViewPractices"))->rowCount(), 3);
    QCOMPARE(child<QComboBox>(dialog, "comboBoxPreviousEducation")->currentText(),
             QStringLiteral("основное общее образование"));
    QCOMPARE(child<QPlainTextEdit>(dialog, "plainTextEditComment")->toPlainText(), QStringLiteral("Без замечаний"));
    QVERIFY(!dialog->hasUnsavedChanges());
}

// Another record's modules are left as they are stored.
void TestAdditionalEditDialog::openingRecomputesTheRecordsModules()
{
    openDialog(ivanov);
    // Opening recomputed modules 1 and 2 of this record, for example 13,5 exam hours giving 13.5
    // for module 2. Module 3 belongs to another record and keeps 0.
    QCOMPARE(SqlHelpers::textRows("SELECT moduleId, moduleCount, moduleCountAudit FROM ModuleDetails ORDER BY moduleId"),
             (QList<QStringList>{{"1", "86.5", "64"}, {"2", "13.5", "0"}, {"3", "0", "0"}}));
    QTableView *modules = child<QTableView>(dialog, "tableViewModules");
    // Column 3 of the module view shows the recomputed moduleCount.
    QCOMPARE(modules->model()->index(0, 3).data().toString(), QStringLiteral("86.5"));
}

// 72 + 36,5 subjects, modules of 10 + 36 + 40,5 and of 13,5 hours.
void TestAdditionalEditDialog::totalsAddSubjectsAndModules()
{
    openDialog(ivanov);
    // 72 + 36.5 for the subjects, plus 86.5 + 13.5 for the modules, gives 208.5, and both total
    // fields show the same sum.
    for (const char *name : {"lineEditDisciplinesTotalCountCalculated", "lineEditModulesTotalCountCalculated"})
        QCOMPARE(child<QLineEdit>(dialog, name)->text(), QStringLiteral("208.5"));
    for (const char *name : {"lineEditDisciplinesAuditCountCalculated", "lineEditModulesAuditCountCalculated"})
        QCOMPARE(child<QLineEdit>(dialog, name)->text(), QStringLiteral("154.0"));
    // Both fields are disabled while the totals are computed; only the custom-sum check box
    // enables the module ones.
    QVERIFY(!child<QLineEdit>(dialog, "lineEditModulesTotalCountCalculated")->isEnabled());
    QVERIFY(!child<QLineEdit>(dialog, "lineEditDisciplinesTotalCountCalculated")->isEnabled());
}

void TestAdditionalEditDialog::choosingAModuleShowsItsSubjectsAndWritesNothing()
{
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QGroupBox *subjects = child<QGroupBox>(dialog, "groupBoxDM");
    QCOMPARE(subjects->title(), QStringLiteral("Предметы модуля 'ПМ.01 Разработка модулей'"));
    QVERIFY(subjects->isEnabled());
    QDoubleSpinBox *exam = child<QDoubleSpinBox>(dialog, "spinBoxExam");
    QVERIFY(exam->isEnabled());
    // Module 1's exam hours, 10, are shown in the spin box once the module is chosen.
    QCOMPARE(exam->value(), 10.0);
    QCOMPARE(AdditionalEditDialog::currentModuleId, 1);
    QTableView *dm = child<QTableView>(dialog, "tableViewDM");
    QCOMPARE(dm->model()->rowCount(), 2);
    QCOMPARE(dm->model()->index(1, 3).data().toString(), QStringLiteral("МДК.01.02 Тестирование"));
    // Column 2 holds the owning module's id, which the user never edits.
    QVERIFY(dm->isColumnHidden(2));

    chooseModule(QStringLiteral("ПМ.02 Интеграция модулей"));
    // The stored "13,5" shows as 14 in the spin box. Choosing the module must not write that
    // rounded value back, so the stored text is checked right after.
    QCOMPARE(exam->value(), 14.0);
    QCOMPARE(dm->model()->rowCount(), 0);
    QCOMPARE(scalar("SELECT moduleExamCount FROM ModuleDetails WHERE moduleId = 2"), QStringLiteral("13,5"));
    QVERIFY(!dialog->hasUnsavedChanges());
    QVERIFY(EditTransaction::isOpen());
}

// Choosing a module must not end the transaction: a discard afterwards takes back every edit.
void TestAdditionalEditDialog::chosenModuleThenDiscardCommitsNothing()
{
    openDialog(ivanov);
    QTableView *disciplines = child<QTableView>(dialog, "tableViewDisciplines");
    // Editing through the model marks the dialog just as typing in a cell does.
    QVERIFY(disciplines->model()->setData(disciplines->model()->index(0, 2), QStringLiteral("Родной язык")));
    QVERIFY(dialog->hasUnsavedChanges());
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    chooseModule(QStringLiteral("ПМ.02 Интеграция модулей"));
    QVERIFY(EditTransaction::isOpen());
    // The record's text and module 2's exam hours must come back as stored. Choosing modules in
    // between ended nothing.
    QVERIFY(closeDiscarding(dialog));
    QCOMPARE(scalar("SELECT disciplineName FROM DisciplineDetails WHERE discId = 1"), QStringLiteral("Русский язык"));
    QCOMPARE(scalar("SELECT moduleExamCount FROM ModuleDetails WHERE moduleId = 2"), QStringLiteral("13,5"));
}

void TestAdditionalEditDialog::examHoursRecountTheModuleInsideTheTransaction()
{
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QDoubleSpinBox *exam = child<QDoubleSpinBox>(dialog, "spinBoxExam");
    exam->setValue(20);
    // Writing the exam hours updates the module at once: 20 + 36 + 40.5 = 96.5, and the total
    // grows by 10, from 208.5 to 218.5.
    QCOMPARE(scalar("SELECT moduleExamCount || '/' || moduleCount FROM ModuleDetails WHERE moduleId = 1"),
             QStringLiteral("20/96.5"));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditDisciplinesTotalCountCalculated")->text(), QStringLiteral("218.5"));
    QVERIFY(dialog->hasUnsavedChanges());
    QVERIFY(EditTransaction::isOpen());

    // After a refresh of the module table the spin box still writes the module chosen.
    QTableView *modules = child<QTableView>(dialog, "tableViewModules");
    // select() drops the view's current cell, so the spin box has to rely on the module id kept by
    // the dialog rather than on the view.
    modelOf(modules)->select();
    QVERIFY(!modules->currentIndex().isValid());
    exam->setValue(21);
    QCOMPARE(scalar("SELECT moduleExamCount FROM ModuleDetails WHERE moduleId = 1"), QStringLiteral("21"));

    QVERIFY(closeDiscarding(dialog));
    // The discard also undoes the recount made on opening, so moduleCount is back to the 0 the
    // fixture stored.
    QCOMPARE(scalar("SELECT moduleExamCount || '/' || moduleCount FROM ModuleDetails WHERE moduleId = 1"),
             QStringLiteral("10/0"));
}

void TestAdditionalEditDialog::subjectHoursRecountTheirModule()
{
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QTableView *dm = child<QTableView>(dialog, "tableViewDM");
    // 50,5 replaces the first subject's 36 hours: 86.5 − 36 + 50.5 = 101, and the module total
    // grows by 14.5, to 223.0.
    QVERIFY(dm->model()->setData(dm->model()->index(0, 4), QStringLiteral("50,5")));
    // Raising the first subject's audit hours to 40 takes the module from 64 to 74 and the audit
    // total from 154 to 164.
    QVERIFY(dm->model()->setData(dm->model()->index(0, 5), QStringLiteral("40")));
    QCOMPARE(scalar("SELECT moduleCount || '/' || moduleCountAudit FROM ModuleDetails WHERE moduleId = 1"),
             QStringLiteral("101/74"));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditModulesTotalCountCalculated")->text(), QStringLiteral("223.0"));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditModulesAuditCountCalculated")->text(), QStringLiteral("164.0"));
    // Only the chosen module is recomputed while one is chosen.
    QCOMPARE(scalar("SELECT moduleCount FROM ModuleDetails WHERE moduleId = 2"), QStringLiteral("13.5"));

    // A subject removed takes its hours out of its module and of the totals.
    dm->setCurrentIndex(dm->model()->index(0, 3));
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"));
    // Removing that subject takes 50.5 and 40 out of module 1, leaving 50.5/34, and lowers the
    // total from 223 to 172.5.
    child<QPushButton>(dialog, "pushButtonDeleteDM")->click();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(scalar("SELECT moduleCount || '/' || moduleCountAudit FROM ModuleDetails WHERE moduleId = 1"),
             QStringLiteral("50.5/34"));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditModulesTotalCountCalculated")->text(), QStringLiteral("172.5"));
}

void TestAdditionalEditDialog::customTotals_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("stored");

    QTest::newRow("whole") << "150" << "150.0" << 150.0;
    QTest::newRow("decimal comma") << "150,5" << "150.5" << 150.5;
    QTest::newRow("decimal point") << "150.5" << "150.5" << 150.5;
    // The field refuses the letter, so only "15" stays. The subject total mirrors the typed value
    // with one decimal.
    QTest::newRow("letters refused") << "15о" << "15.0" << 15.0;
}

void TestAdditionalEditDialog::customTotals()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    openDialog(ivanov);
    QCheckBox *custom = child<QCheckBox>(dialog, "checkBoxCustomSum");
    QLineEdit *moduleTotal = child<QLineEdit>(dialog, "lineEditModulesTotalCountCalculated");
    QLineEdit *subjectTotal = child<QLineEdit>(dialog, "lineEditDisciplinesTotalCountCalculated");
    // With custom sums on, only the module total and audit fields take input; the subject total
    // follows the typed value.
    custom->setChecked(true);
    QVERIFY(moduleTotal->isEnabled());
    QVERIFY(child<QLineEdit>(dialog, "lineEditModulesAuditCountCalculated")->isEnabled());
    QVERIFY(!subjectTotal->isEnabled());

    moduleTotal->selectAll();
    typeText(moduleTotal, typed);
    QCOMPARE(subjectTotal->text(), shown);
    QVERIFY(dialog->save());
    QCOMPARE(scalar("SELECT customTotals FROM SpoDocuments WHERE spoId = 1"), QStringLiteral("1"));
    QCOMPARE(scalar("SELECT customTotalCount FROM SpoDocuments WHERE spoId = 1").toDouble(), stored);
    // The audit total was not retyped, so the computed 154 is stored as the custom audit count.
    QCOMPARE(scalar("SELECT customAuditCount FROM SpoDocuments WHERE spoId = 1").toDouble(), 154.0);
    QCOMPARE(subjectTotal->text(), shown);

    // Unchecking brings back the computed 208.5 in both fields and disables the typed one again.
    custom->setChecked(false);
    QCOMPARE(subjectTotal->text(), QStringLiteral("208.5"));
    QCOMPARE(moduleTotal->text(), QStringLiteral("208.5"));
    QVERIFY(!moduleTotal->isEnabled());
}

void TestAdditionalEditDialog::customTotalsComeBackFromTheRecord()
{
    openDialog(petrova);
    QVERIFY(child<QCheckBox>(dialog, "checkBoxCustomSum")->isChecked());
    // The second record's stored custom totals, 300 and 200, are shown, and its custom fields stay
    // editable.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditDisciplinesTotalCountCalculated")->text(), QStringLiteral("300.0"));
    QCOMPARE(child<QLineEdit>(dialog, "lineEditModulesAuditCountCalculated")->text(), QStringLiteral("200.0"));
    QVERIFY(child<QLineEdit>(dialog, "lineEditModulesAuditCountCalculated")->isEnabled());
}

void TestAdditionalEditDialog::returnNeverLandsOnAHiddenColumn_data()
{
    QTest::addColumn<QString>("viewName");
    // Each point is a (row, column) pair: Return moves to the next visible column, wraps to the
    // next row's first visible column, and goes from the last row back to row 0.
    QTest::addColumn<QList<QPoint>>("cells");  // (row, column) after each Return, from (0, first column)

    QTest::newRow("module subjects: moduleId hidden")
        << "tableViewDM"
        << QList<QPoint>{{0, 4}, {0, 5}, {0, 6}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {0, 3}};
    QTest::newRow("modules: exam hours hidden")
        << "tableViewModules" << QList<QPoint>{{0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 2}};
    QTest::newRow("subjects") << "tableViewDisciplines"
                              << QList<QPoint>{{0, 3}, {0, 4}, {0, 5}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {0, 2}};
}

void TestAdditionalEditDialog::returnNeverLandsOnAHiddenColumn()
{
    QFETCH(QString, viewName);
    QFETCH(QList<QPoint>, cells);
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QTableView *view = dialog->findChild<QTableView *>(viewName);
    const QVariant moduleOfFirstSubject = child<QTableView>(dialog, "tableViewDM")->model()->index(0, 2).data();
    // Starts at column 2 and skips hidden columns to find the first visible one. In the
    // module-subject table, column 2 is hidden, so the walk starts at 3.
    int first = 2;
    while (view->isColumnHidden(first))
        ++first;
    view->setCurrentIndex(view->model()->index(0, first));
    for (const QPoint &cell : cells) {
        QTest::keyClick(view, Qt::Key_Return);
        // Return on a grade cell opens its list; closing it lets the next Return reach the view.
        closePopups();
        QCOMPARE(QPoint(view->currentIndex().row(), view->currentIndex().column()), cell);
        QVERIFY(!view->isColumnHidden(view->currentIndex().column()));
    }
    // Passing over the hidden module-id column must never have written to it.
    QCOMPARE(child<QTableView>(dialog, "tableViewDM")->model()->index(0, 2).data(), moduleOfFirstSubject);
}

void TestAdditionalEditDialog::returnOnAGradeCellOpensItsList()
{
    openDialog(ivanov);
    QTableView *view = child<QTableView>(dialog, "tableViewDisciplines");
    view->setCurrentIndex(view->model()->index(0, 4));
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(view->currentIndex().column(), 5);
    auto *grade = qobject_cast<QComboBox *>(view->indexWidget(view->currentIndex()));
    QVERIFY(grade);
    // Polled, because the grade list is opened from the event loop after the key press.
    QTRY_VERIFY(grade->view()->isVisible());
    closePopups();
    // On a text cell Return opens its editor.
    QTest::keyClick(view, Qt::Key_Return);
    // From the last column, Return wraps to the name cell of the next row and opens a line editor
    // there.
    QCOMPARE(view->currentIndex(), view->model()->index(1, 2));
    QVERIFY(qobject_cast<QLineEdit *>(view->indexWidget(view->currentIndex())));
}

void TestAdditionalEditDialog::addGivesTheRowItsOwners()
{
    openDialog(ivanov);
    QTableView *disciplines = child<QTableView>(dialog, "tableViewDisciplines");
    child<QPushButton>(dialog, "pushButtonAddDiscipline")->click();
    QCOMPARE(scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"), QStringLiteral("3"));
    // The new row gets this document's spoId, becomes current at its name cell with an editor
    // open, and gets a grade combo box of its own.
    QCOMPARE(disciplines->currentIndex(), disciplines->model()->index(2, 2));
    QVERIFY(qobject_cast<QLineEdit *>(disciplines->indexWidget(disciplines->currentIndex())));
    QVERIFY(qobject_cast<QComboBox *>(disciplines->indexWidget(disciplines->model()->index(2, 5))));

    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QTableView *dm = child<QTableView>(dialog, "tableViewDM");
    child<QPushButton>(dialog, "pushButtonAddDM")->click();
    // A subject added to a module gets both owners, the document and the chosen module; its name
    // stays NULL until typed.
    QCOMPARE(SqlHelpers::textRows("SELECT spoId, moduleId FROM DMDetails WHERE dmName IS NULL"),
             (QList<QStringList>{{"1", "1"}}));
    QCOMPARE(dm->model()->rowCount(), 3);
    QCOMPARE(dm->currentIndex(), dm->model()->index(2, 3));
    QVERIFY(dialog->hasUnsavedChanges());

    // Both added rows go with the discard: 2 subjects for this record and the fixture's 4 module
    // subjects in all.
    QVERIFY(closeDiscarding(dialog));
    QCOMPARE(scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"), QStringLiteral("2"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM DMDetails"), QStringLiteral("4"));
}

void TestAdditionalEditDialog::upAndDownExchangeValuesAndKeepKeys()
{
    openDialog(ivanov);
    QTableView *practices = child<QTableView>(dialog, "tableViewPractices");
    QPushButton *up = child<QPushButton>(dialog, "pushButtonUpPractice");
    QPushButton *down = child<QPushButton>(dialog, "pushButtonDownPractice");
    practices->setCurrentIndex(practices->model()->index(0, 3));
    QVERIFY(!up->isEnabled());
    QVERIFY(down->isEnabled());
    // Down swaps the values of two rows, and the current cell follows the moved row.
    down->click();
    QCOMPARE(practices->currentIndex(), practices->model()->index(1, 3));
    QVERIFY(up->isEnabled());
    down->click();
    QVERIFY(!down->isEnabled());
    // After two moves down, the first practice is in the third row. The pracId values stay 1, 2, 3
    // in place, and only names, lengths and grades moved.
    QCOMPARE(SqlHelpers::textRows("SELECT pracId, practiceName, practiceCount, practiceRate FROM PracticeDetails "
                                  "WHERE spoId = 1 ORDER BY pracId"),
             (QList<QStringList>{{"1", "Производственная практика", "8 нед.", "хорошо"},
                                 {"2", "Преддипломная практика", "4 нед.", "отлично"},
                                 {"3", "Учебная практика", "4 нед.", "отлично"}}));
    up->click();
    QCOMPARE(practices->currentIndex(), practices->model()->index(1, 3));
    QCOMPARE(column("SELECT practiceName FROM PracticeDetails WHERE spoId = 1 ORDER BY pracId"),
             (QStringList{"Производственная практика", "Учебная практика", "Преддипломная практика"}));
    // The grade combo of the row now shows the grade that moved with the values.
    QCOMPARE(practices->indexWidget(practices->model()->index(1, 4))->property("currentText").toString(),
             QStringLiteral("отлично"));
}

void TestAdditionalEditDialog::deleteAllTouchesOnlyThisDocument()
{
    openDialog(ivanov);
    // Even a shared model left unfiltered by someone else removes this document's rows only.
    QSqlTableModel *disciplines = tableFor("DisciplineDetails")->model;
    // Clears the filter so the shared model lists the other records' rows too: 4 in all.
    disciplines->setFilter(QString());
    disciplines->select();
    QCOMPARE(disciplines->rowCount(), 4);
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить все строки"), QDialogButtonBox::Cancel);
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить все строки"));
    // The first question is cancelled, so nothing is deleted and the count stays at 4.
    child<QPushButton>(dialog, "pushButtonDeleteAllDisciplines")->click();
    QCOMPARE(scalar("SELECT COUNT(*) FROM DisciplineDetails"), QStringLiteral("4"));
    child<QPushButton>(dialog, "pushButtonDeleteAllDisciplines")->click();
    QVERIFY(answerer.allAnswered());
    // The confirmed delete removes only this document's rows 1 and 2, even though the unfiltered
    // model also listed 3 and 4.
    QCOMPARE(column("SELECT discId FROM DisciplineDetails ORDER BY discId"), (QStringList{"3", "4"}));
    QVERIFY(!child<QPushButton>(dialog, "pushButtonDeleteDiscipline")->isEnabled());
    QVERIFY(dialog->save());
    delete dialog;
    QCOMPARE(column("SELECT discId FROM DisciplineDetails ORDER BY discId"), (QStringList{"3", "4"}));
}

void TestAdditionalEditDialog::deleteAllModulesTakesTheirSubjects()
{
    openDialog(ivanov);
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить все строки"));
    child<QPushButton>(dialog, "pushButtonDeleteAllModules")->click();
    QVERIFY(answerer.allAnswered());
    // Module 3 belongs to another record and stays. The subjects of modules 1 and 2 go with them,
    // leaving subjects 3 and 4.
    QCOMPARE(column("SELECT moduleId FROM ModuleDetails"), QStringList{"3"});
    QCOMPARE(column("SELECT dmId FROM DMDetails ORDER BY dmId"), (QStringList{"3", "4"}));
    // Without modules, only the subjects' 72 + 36.5 = 108.5 remain in the total.
    QCOMPARE(child<QLineEdit>(dialog, "lineEditDisciplinesTotalCountCalculated")->text(), QStringLiteral("108.5"));
}

void TestAdditionalEditDialog::deleteModuleTakesTheRowRemoved()
{
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    // A change of a subject's hours refreshes the module table, which clears the view's cell.
    QTableView *dm = child<QTableView>(dialog, "tableViewDM");
    // A change of a subject's hours refreshes the module table, which drops the view's current
    // cell while the chosen module stays 1.
    QVERIFY(dm->model()->setData(dm->model()->index(0, 4), QStringLiteral("37")));
    QTableView *modules = child<QTableView>(dialog, "tableViewModules");
    QVERIFY(!modules->currentIndex().isValid());
    QCOMPARE(AdditionalEditDialog::currentModuleId, 1);

    // With no cell to act on, Delete is not offered.
    QVERIFY(!child<QPushButton>(dialog, "pushButtonDeleteModule")->isEnabled());
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"));
    child<QPushButton>(dialog, "pushButtonDeleteModule")->click();
    // The disabled button ignores the click, so the expected question is still pending and nothing
    // is deleted.
    QCOMPARE(answerer.pending(), 1);
    QCOMPARE(scalar("SELECT COUNT(*) FROM ModuleDetails"), QStringLiteral("3"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM DMDetails"), QStringLiteral("4"));

    // The second module is chosen in the view while the first one's subjects are listed.
    modules->selectionModel()->blockSignals(true);
    modules->setCurrentIndex(rowWith(modules, 2, QStringLiteral("ПМ.02 Интеграция модулей")));
    modules->selectionModel()->blockSignals(false);
    tableFor(QStringLiteral("ModuleDetails"))->onCurrentChanged(modules->currentIndex(), QModelIndex());
    child<QPushButton>(dialog, "pushButtonDeleteModule")->click();
    QVERIFY(answerer.allAnswered());
    // Delete removes module 2, the row chosen in the view, not module 1 whose subjects are listed.
    // Module 2 has no subjects, so DMDetails keeps its 4 rows.
    QCOMPARE(column("SELECT moduleId FROM ModuleDetails ORDER BY moduleId"), (QStringList{"1", "3"}));
    QCOMPARE(scalar("SELECT COUNT(*) FROM DMDetails"), QStringLiteral("4"));

    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"));
    child<QPushButton>(dialog, "pushButtonDeleteModule")->click();
    QVERIFY(answerer.allAnswered());
    // Deleting the chosen module also removes its subjects, empties their list and disables the
    // group.
    QCOMPARE(column("SELECT moduleId FROM ModuleDetails"), QStringList{"3"});
    QCOMPARE(column("SELECT dmId FROM DMDetails ORDER BY dmId"), (QStringList{"3", "4"}));
    QCOMPARE(dm->model()->rowCount(), 0);
    QVERIFY(!child<QGroupBox>(dialog, "groupBoxDM")->isEnabled());
}

void TestAdditionalEditDialog::deleteWithoutAChosenRowDoesNothing()
{
    openDialog(ivanov);
    QTableView *attestations = child<QTableView>(dialog, "tableViewAttestations");
    attestations->setCurrentIndex(attestations->model()->index(0, 2));
    // select() drops the current cell, so Delete has no row to act on.
    modelOf(attestations)->select();
    ModalAnswerer answerer;
    // A question would run inside the click.
    child<QPushButton>(dialog, "pushButtonDeleteAttestation")->click();
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(answerer.unexpected().isEmpty());
    // No question was shown, and both attestation rows are still stored.
    QCOMPARE(scalar("SELECT COUNT(*) FROM AttestationDetails"), QStringLiteral("2"));
}

void TestAdditionalEditDialog::gradeEditorsAndChosenGradeSaved()
{
    openDialog(ivanov);
    QTableView *disciplines = child<QTableView>(dialog, "tableViewDisciplines");
    auto *first = qobject_cast<QComboBox *>(disciplines->indexWidget(disciplines->model()->index(0, 5)));
    auto *second = qobject_cast<QComboBox *>(disciplines->indexWidget(disciplines->model()->index(1, 5)));
    QVERIFY(first && second);
    QCOMPARE(first->currentText(), QStringLiteral("отлично"));
    // A grade from an older version shows no choice and stays stored.
    QCOMPARE(second->currentIndex(), -1);
    // Only the grade column gets a combo box; column 4 and the other practice table show plain
    // cells.
    QVERIFY(!qobject_cast<QComboBox *>(disciplines->indexWidget(disciplines->model()->index(0, 4))));
    QVERIFY(!child<QTableView>(dialog, "tableViewPractices_2")->indexWidget(
        child<QTableView>(dialog, "tableViewPractices_2")->model()->index(0, 4)));

    first->setFocus();
    // Down picks the next grade in the list ("хорошо" after "отлично") and marks the dialog.
    QTest::keyClick(first, Qt::Key_Down);
    QVERIFY(dialog->hasUnsavedChanges());
    QVERIFY(dialog->save());
    delete dialog;
    QCOMPARE(column("SELECT disciplineRate FROM DisciplineDetails WHERE spoId = 1 ORDER BY discId"),
             (QStringList{"хорошо", "старая оценка"}));
}

void TestAdditionalEditDialog::saveStoresTheFieldsAndLeavesNoModuleChosen()
{
    openDialog(ivanov);
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QLineEdit *practice = child<QLineEdit>(dialog, "lineEditPracticeTotalCount");
    practice->selectAll();
    typeText(practice, QStringLiteral("23 нед."));
    child<QComboBox>(dialog, "comboBoxExam_1")->setCurrentIndex(1);
    QLineEdit *result = child<QLineEdit>(dialog, "lineEditExam_4");
    result->selectAll();
    typeText(result, QStringLiteral("101"));
    // The field refuses the final "1", so the result stays "10" and is stored as such.
    QCOMPARE(result->text(), QStringLiteral("10"));
    child<QComboBox>(dialog, "comboBoxTotalCount")->lineEdit()->setText(QStringLiteral("4 года"));
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    // The Save button commits, clears the chosen module and empties the module-subject list.
    child<QPushButton>(dialog, "pushButtonSave")->click();
    QCOMPARE(updated.count(), 1);
    QVERIFY(!dialog->hasUnsavedChanges());
    QCOMPARE(AdditionalEditDialog::currentModuleId, -1);
    QCOMPARE(child<QTableView>(dialog, "tableViewDM")->model()->rowCount(), 0);
    QVERIFY(!child<QGroupBox>(dialog, "groupBoxDM")->isEnabled());
    delete dialog;
    // With custom sums off, customTotals is stored as 0 and customTotalCount as the computed
    // 208.5; comboBoxExam_1 is stored as its index, 1.
    QCOMPARE(SqlHelpers::textRows("SELECT practiceTotalCount, totalCount, exam1, exam4, customTotals, "
                                  "customTotalCount FROM SpoDocuments WHERE spoId = 1"),
             (QList<QStringList>{{"23 нед.", "4 года", "1", "10", "0", "208.5"}}));
}

// A line edit shows at most 32,767 characters; a field nobody edited keeps all of its value.
void TestAdditionalEditDialog::untouchedFieldsAreWrittenBackAsStored()
{
    // Both values are longer than a line edit shows. Only because nobody edits these fields must
    // they come back whole.
    const QString education = QStringLiteral("Аттестат ") + QString(40000, QChar(0x0436));
    const QString enterprise = QString(50000, QChar(0x0439));
    QCOMPARE(SqlHelpers::run(QStringLiteral("UPDATE SpoDocuments SET previousEducation = '%1', exam2 = '%2', "
                                            "exam4 = 'сто' WHERE spoId = 1")
                                 .arg(education, enterprise)),
             QString());
    openDialog(ivanov);
    QLineEdit *practice = child<QLineEdit>(dialog, "lineEditPracticeTotalCount");
    practice->selectAll();
    // One typed field marks the dialog, so the save writes every field, the untouched long ones
    // included.
    typeText(practice, QStringLiteral("23 нед."));
    QVERIFY(dialog->save());
    delete dialog;
    QCOMPARE(scalar("SELECT previousEducation FROM SpoDocuments WHERE spoId = 1"), education);
    QCOMPARE(scalar("SELECT exam2 FROM SpoDocuments WHERE spoId = 1"), enterprise);
    // A non-numeric result typed before the field refused such text is written back as stored.
    QCOMPARE(scalar("SELECT exam4 FROM SpoDocuments WHERE spoId = 1"), QStringLiteral("сто"));
    QCOMPARE(scalar("SELECT practiceTotalCount FROM SpoDocuments WHERE spoId = 1"), QStringLiteral("23 нед."));
}

// Values an older version let through: the totals show numbers, never "inf".
void TestAdditionalEditDialog::hostileStoredHoursKeepTheTotalsFinite()
{
    // Twice 1e308 adds up past the largest double, 400 nines do not fit a double at all, and "abc"
    // is no number: each total must still read as a finite number.
    QCOMPARE(SqlHelpers::run(QStringLiteral("INSERT INTO DisciplineDetails (spoId, disciplineName, disciplineCount, "
                                            "disciplineCountAudit) VALUES (1, 'a', '1e308', '%1'), "
                                            "(1, 'b', '1e308', 'abc')")
                                 .arg(QString(400, QChar('9')))),
             QString());
    openDialog(ivanov);
    for (const char *name : {"lineEditDisciplinesTotalCountCalculated", "lineEditDisciplinesAuditCountCalculated",
                             "lineEditModulesTotalCountCalculated", "lineEditModulesAuditCountCalculated"}) {
        const QString shown = child<QLineEdit>(dialog, name)->text();
        bool number = false;
        QVERIFY2(std::isfinite(shown.toDouble(&number)) && number, qPrintable(QString(name) + ": " + shown));
    }
}

void TestAdditionalEditDialog::hourCellsTakeOnlyHours()
{
    openDialog(ivanov);
    const QList<QPair<const char *, QList<int>>> hourColumns{{"tableViewDisciplines", {3, 4}},
                                                             {"tableViewDM", {4, 5}}};
    for (const auto &table : hourColumns) {
        QTableView *view = child<QTableView>(dialog, table.first);
        for (int column : table.second) {
            // Declared before the editor, so it is destroyed after it: the unique_ptr deletes the
            // editor first and the parent does not delete it a second time.
            QWidget parent;
            std::unique_ptr<QWidget> editor(view->itemDelegateForColumn(column)->createEditor(
                &parent, QStyleOptionViewItem(), view->model()->index(0, column)));
            auto *edit = qobject_cast<QLineEdit *>(editor.get());
            QVERIFY(edit);
            typeText(edit, QStringLiteral("-1e3abc36,5"));
            // The minus sign, the exponent and the letters are refused, leaving only digits and
            // the decimal comma: "1336,5".
            QVERIFY2(edit->text() == QStringLiteral("1336,5"), qPrintable(QString(table.first) + ": " + edit->text()));
        }
    }
}

void TestAdditionalEditDialog::examPreviewFollowsTheWidgets()
{
    openDialog(ivanov);
    QLabel *preview = child<QLabel>(dialog, "labelQr");
    const QString main = QStringLiteral("Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023");
    QCOMPARE(preview->text(),
             "\n" + main + " | профильный уровень | ООО «Вектор» | КОД 1.1 | результат: 85 из 100 баллов\n");
    child<QComboBox>(dialog, "comboBoxExam_1")->setCurrentIndex(1);
    // Index 1 gives the shorter line without the enterprise, and index 0 leaves only the holder's
    // own line.
    QCOMPARE(preview->text(), "\n" + main + " | базовый уровень | КОД 1.1 | результат: 85 из 100 баллов\n");
    QLineEdit *code = child<QComboBox>(dialog, "comboBoxExam_3")->lineEdit();
    code->selectAll();
    typeText(code, QStringLiteral("2.4"));
    QCOMPARE(preview->text(), "\n" + main + " | базовый уровень | КОД 2.4 | результат: 85 из 100 баллов\n");
    child<QComboBox>(dialog, "comboBoxExam_1")->setCurrentIndex(0);
    QCOMPARE(preview->text(), "\n" + main + "\n");
    // What is stored comes back on a discard.
    QVERIFY(closeDiscarding(dialog));
    openDialog(ivanov);
    // The code typed before the discard is gone, and the stored "1.1" is shown again.
    QVERIFY(child<QLabel>(dialog, "labelQr")->text().contains(QStringLiteral("КОД 1.1")));
}

// The document dialog offers the supplement of a stored record, after its own changes are saved.
void TestAdditionalEditDialog::documentDialogOpensTheSupplement()
{
    QPointer<DocumentEditDialog> document = new DocumentEditDialog(nullptr);
    document->setDocId(-1);
    QPushButton *supplement = child<QPushButton>(document, "pushButtonAdditonal");
    // An unsaved record (id -1) has no supplement to open, so the button is disabled.
    QVERIFY(!supplement->isEnabled());
    document->setDocId(petrova);
    QVERIFY(supplement->isEnabled());
    document->setWindowModality(Qt::NonModal);
    document->show();
    waitForEditDialogSetUp(document);
    QLineEdit *surname = child<QLineEdit>(document, "lineEditFio_1");
    surname->selectAll();
    typeText(surname, QStringLiteral("Петрова-Орлова"));
    QVERIFY(document->hasUnsavedChanges());

    {
        ModalAnswerer answerer;
        answerer.expectBox(QString(), QStringLiteral("Данные изменен."), QDialogButtonBox::Save);
        // The document's unsaved surname is first saved at the question, and only then is the
        // supplement opened as the document dialog's child.
        supplement->click();
        QVERIFY(answerer.allAnswered());
    }
    dialog = document->findChild<AdditionalEditDialog *>();
    QVERIFY(dialog);
    dialog->setWindowModality(Qt::NonModal);
    QVERIFY(dialog->isVisible());
    waitForEditDialogSetUp(dialog);
    QCOMPARE(dialog->editedRecordId(), petrova);
    QCOMPARE(child<QComboBox>(dialog, "comboBoxPreviousEducation")->currentText(),
             QStringLiteral("среднее общее образование"));
    // The supplement's preview already shows the surname typed in the document dialog, so that
    // save came before the supplement read the record.
    QVERIFY(child<QLabel>(dialog, "labelQr")->text().startsWith(QStringLiteral("\nПетрова-Орлова Анна  | 0005678")));

    // The supplement's own edit is saved with it; the document dialog below keeps a transaction.
    QLineEdit *practice = child<QLineEdit>(dialog, "lineEditPracticeTotalCount");
    practice->selectAll();
    typeText(practice, QStringLiteral("31 нед."));
    QVERIFY(dialog->save());
    // Cancel after the save closes the supplement, which deletes itself; the document dialog still
    // keeps a transaction open.
    child<QPushButton>(dialog, "pushButtonCancel")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY(EditTransaction::isOpen());
    delete document;
    // Both the document's surname and the supplement's practice length are stored once both
    // dialogs are gone.
    QCOMPARE(SqlHelpers::textRows("SELECT fio1, practiceTotalCount FROM SpoDocuments WHERE spoId = 2"),
             (QList<QStringList>{{"Петрова-Орлова", "31 нед."}}));
}

// Reopened at the form's own size with a module chosen, each detail table shows all its columns
// side by side: none behind a scroll bar, none narrower than its header's text.
void TestAdditionalEditDialog::everyDetailColumnIsVisibleAtTheDefaultSize()
{
    // Without a saved geometry, the dialog opens at the form's own size, 1029 by 722.
    Database::userSettings()->remove(QStringLiteral("Zvedoc/AdditionalEditDialogGeometry"));
    openDialog(ivanov);
    QCOMPARE(dialog->size(), QSize(1029, 722));
    chooseModule(QStringLiteral("ПМ.01 Разработка модулей"));
    QTabWidget *tabs = child<QTabWidget>(dialog, "tabWidget");
    for (TableStruct *table : dialog->findChildren<TableStruct *>()) {
        QTableView *view = table->view;
        // A view is laid out only on its visible tab page, so the page holding it is shown first.
        for (int page = 0; page < tabs->count(); ++page) {
            if (tabs->widget(page)->isAncestorOf(view))
                tabs->setCurrentIndex(page);
        }
        QTRY_VERIFY(view->isVisible());
        QCoreApplication::processEvents();
        QHeaderView *header = view->horizontalHeader();
        for (int column = 0; column < header->count(); ++column) {
            if (header->isSectionHidden(column))
                continue;
            const QString where = QStringLiteral("%1, column %2").arg(table->tableName).arg(column);
            // The section must start inside the viewport and end within its width, so no column is
            // cut off on either side.
            QVERIFY2(header->sectionViewportPosition(column) >= 0, qPrintable(where));
            QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column)
                         <= view->viewport()->width(),
                     qPrintable(where));
            // The name column takes what is left, at least its longest word; the others all they ask for.
            int needed = header->sectionSizeHint(column);
            // The stretched name column only needs room for its longest header word, measured with
            // the header's font.
            if (header->sectionResizeMode(column) == QHeaderView::Stretch) {
                needed = 0;
                for (const QString &word : modelOf(view)->headerData(column, Qt::Horizontal).toString().split(
                         QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                    needed = qMax(needed, header->fontMetrics().horizontalAdvance(word));
            }
            QVERIFY2(header->sectionSize(column) >= needed, qPrintable(where));
        }
        // A maximum of 0 means the table never scrolls sideways.
        QVERIFY2(view->horizontalScrollBar()->maximum() == 0, qPrintable(table->tableName));
    }
}

// The lists of values already stored are read from the whole file only when a box is first used;
// the record's own text stays in the box through the filling.
void TestAdditionalEditDialog::storedValuesListedAtTheBoxsFirstUse()
{
    // The other record's value, padded with spaces, appears in the list trimmed and as a second
    // distinct entry.
    QCOMPARE(SqlHelpers::run("UPDATE SpoDocuments SET previousEducation = '  среднее общее образование ' WHERE spoId = 2"),
             QString());
    openDialog(ivanov);
    QComboBox *education = child<QComboBox>(dialog, "comboBoxPreviousEducation");
    QCOMPARE(education->count(), 0);
    education->setFocus();
    // Polled, because the list is filled only once the box takes focus, and later than the call.
    QTRY_COMPARE(education->count(), 2);
    QCOMPARE(education->itemText(0), QStringLiteral("основное общее образование"));
    QCOMPARE(education->itemText(1), QStringLiteral("среднее общее образование"));
    QCOMPARE(education->currentText(), QStringLiteral("основное общее образование"));
    // Filling the list keeps the record's own text in the box and in its line edit.
    QCOMPARE(education->lineEdit()->text(), QStringLiteral("основное общее образование"));

    QComboBox *code = child<QComboBox>(dialog, "comboBoxExam_3");
    QCOMPARE(code->count(), 0);
    QTest::mouseClick(code, Qt::LeftButton);
    QTRY_COMPARE(code->count(), 1);
    closePopups();
    QCOMPARE(code->currentText(), QStringLiteral("1.1"));
    // Filling a list on first use does not mark the dialog as edited.
    QVERIFY(!dialog->hasUnsavedChanges());
}

ZV_TEST_MAIN(TestAdditionalEditDialog)
#include "tst_additionaleditdialog.moc"
