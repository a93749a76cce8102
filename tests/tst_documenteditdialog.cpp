// The document edit dialog: its fields and their columns, new documents, templates, the
// uniqueness checks, the full name pasted into the surname field, and a kill with unsaved edits.
#include "core/spellchecker.h"
#include "core/emptydate.h"
#include "database/database.h"
#include "datefieldstepping.h"
#include "datefieldtyping.h"
#include "dialogs/documenteditdialog.h"
#include "dialogs/edittransaction.h"
#include "editdialogsetup.h"
#include "modalanswerer.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

#include <cstdio>

namespace {

// Name of the environment variable that main checks; the kill test sets it only in the child's
// environment, so the same binary then runs runHoldingChild instead of the test suite.
const char *const holdEditsVariable = "ZV_HOLD_UNSAVED_EDITS";

// Finds a named child widget of the given type anywhere under the dialog; a missing name stops the
// whole run with qFatal instead of returning null, so a renamed widget fails at once rather than
// as a crash on a null pointer later.
template <typename Widget>
Widget *field(QWidget *dialog, const char *name)
{
    auto *widget = dialog->findChild<Widget *>(QLatin1String(name));
    if (!widget)
        qFatal("no widget %s", name);
    return widget;
}

// Shorthand for the many QLineEdit lookups; like every lookup through field it aborts when the
// name is not found.
QLineEdit *lineEdit(QWidget *dialog, const char *name)
{
    return field<QLineEdit>(dialog, name);
}

QPushButton *button(QWidget *dialog, const char *name)
{
    return field<QPushButton>(dialog, name);
}

// Reads one column of one document as text; the name is spliced into the SQL unquoted, so a caller
// may pass an expression such as COALESCE(birthDate, 'NULL') to see a NULL as visible text.
QString column(int id, const QString &name)
{
    return SqlHelpers::scalar(QString("SELECT %1 FROM SpoDocuments WHERE spoId=%2").arg(name).arg(id));
}

// Takes the highest spoId as the id of the row just added, which holds only while new rows get
// growing ids.
int lastDocumentId()
{
    return SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
}

// Columns and values go into the statement as raw SQL, so text values must carry their own quotes,
// as in "'Иванов'"; any error reported by SqlHelpers::run aborts the run, and the id returned
// comes from lastDocumentId.
int insertDocument(const QString &columns, const QString &values)
{
    const QString error = SqlHelpers::run(QString("INSERT INTO SpoDocuments (%1) VALUES (%2)").arg(columns, values));
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    return lastDocumentId();
}

// Fills every field of the form as a user would, the names with stray blanks.
void fillForm(QWidget *dialog)
{
    // The blanks around the names are there on purpose: the column test expects "Петров", "Пётр"
    // and "Петрович" stored trimmed.
    typeText(lineEdit(dialog, "lineEditFio_1"), " Петров ");
    typeText(lineEdit(dialog, "lineEditFio_2"), "Пётр ");
    typeText(lineEdit(dialog, "lineEditFio_3"), " Петрович");
    typeText(field<QComboBox>(dialog, "comboBoxQual")->lineEdit(), "Техник");
    field<QDateEdit>(dialog, "dateEditBirth")->setDate(QDate(2003, 4, 5));
    // Index 1 is the item "специальности"; it is stored as programType "1", not as the item text.
    field<QComboBox>(dialog, "comboBoxType")->setCurrentIndex(1);
    typeText(lineEdit(dialog, "lineEditProfessionCode"), "09.02.07");
    typeText(lineEdit(dialog, "lineEditProfessionName"), "Информационные системы");
    // The object name carries this spelling in the form, so the lookup must use it as it stands.
    field<QCheckBox>(dialog, "checkBoxIsEcsellent")->setChecked(true);
    typeText(lineEdit(dialog, "lineEditRegNumber"), "15");
    // The issue, decision and deduction dates are set directly rather than typed; typing into date
    // fields is covered by the date tests further down.
    field<QDateEdit>(dialog, "dateEditIssue")->setDate(QDate(2023, 6, 30));
    field<QDateEdit>(dialog, "dateEditDecision")->setDate(QDate(2023, 6, 20));
    typeText(lineEdit(dialog, "lineEditProtocolNumber"), "7");
    typeText(lineEdit(dialog, "lineEditDeductionNumber"), "112-к");
    field<QDateEdit>(dialog, "dateEditDeduction")->setDate(QDate(2023, 7, 1));
    typeText(lineEdit(dialog, "lineEditSerial"), "116824");
    typeText(lineEdit(dialog, "lineEditNumber"), "0012345");
    typeText(lineEdit(dialog, "lineEditAdditionSerial"), "116805");
    typeText(lineEdit(dialog, "lineEditAdditionNumber"), "0054321");
}

// ---- child side: the editor of a real document, killed while it holds unsaved edits ----

int runHoldingChild(int argc, char **argv)
{
    // The organization and application names are set before Database::init, which then opens the
    // database in the data folder that the parent passed through the child's environment and reads
    // back after the kill.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("VuDadavaza");
    QCoreApplication::setApplicationName("Zvedoc");
    Database::init();
    // Created without a parent and never deleted, because the process only ends by being killed.
    auto *dialog = new DocumentEditDialog(nullptr);
    // Template 0 starts a new, empty document, as in the parent's own tests.
    dialog->fillFromTemplate(0);
    dialog->show();
    // Each failing step returns its own code (4, 2, 3), and any of them ends the child before
    // HOLDING is printed, so the parent's wait fails and shows whatever output there was.
    if (!waitForEditDialogSetUp(dialog))
        return 4;
    fillForm(dialog);
    // The first save inserts the record; only after it does editedRecordId name that record.
    if (!dialog->save())
        return 2;
    const int id = dialog->editedRecordId();
    // A single detail row written outside the dialog, before the second save; after the kill the
    // parent expects exactly this row and no other.
    SqlHelpers::run(QString("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (%1, 'Физика')").arg(id));
    // typeText appends to the trimmed "Пётр" left by the first save, so the second save stores
    // "Пётрааа", the value the parent checks after the kill.
    typeText(lineEdit(dialog, "lineEditFio_2"), "ааа");
    if (!dialog->save())
        return 3;

    // Unsaved: an edited form and more detail rows than SQLite's page cache holds, so the
    // database file itself is written before any commit.
    typeText(lineEdit(dialog, "lineEditFio_1"), "НЕСОХРАНЕНО");
    // The record is changed directly through SQL as well as in the form, so the uncommitted state
    // covers the row itself and not only the widgets; the parent expects regNumber back at "15",
    // not "99".
    SqlHelpers::run(QString("UPDATE SpoDocuments SET fio1='НЕСОХРАНЕНО', regNumber='99' WHERE spoId=%1").arg(id));
    // The recursive CTE counts from 1 to 20000 and inserts one row per number, each name carrying
    // 80 hex characters from randomblob(40) so that every row takes real space.
    SqlHelpers::run(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO DisciplineDetails (spoId, disciplineName) "
                            "SELECT %1, 'Несохранённая дисциплина номер ' || i || ' ' || hex(randomblob(40)) FROM n")
                        .arg(id));
    // The parent takes the id from the text after "HOLDING "; the flush is needed because stdout
    // into a pipe is buffered and app.exec never returns before the kill.
    std::printf("HOLDING %d\n", id);
    std::fflush(stdout);
    // The event loop keeps the dialog, its open edits and the uncommitted writes alive until the
    // parent kills the process.
    return app.exec();
}

}

// Each private slot is one Qt Test case, and each data slot feeds rows to the slot of the same
// name without the suffix; init and cleanup run around every case and every data row, so each
// starts on an empty database.
class TestDocumentEditDialog : public QObject
{
    Q_OBJECT

private slots:
    // Switches to a fresh data folder and opens a new database, so rows inserted by one case never
    // reach the next.
    void init();
    // Deletes the dialog and then requires that no EditTransaction is left open, which also checks
    // that deleting a dialog whose save failed ends its transaction.
    void cleanup();

    void newDialogShowsItsDefaults();
    void everyFieldReachesItsColumnAndComesBack();
    void blankNumberFieldsTakeDigitsOnly_data();
    void blankNumberFieldsTakeDigitsOnly();
    void storedRecordEnablesPrint();
    void templateModeShapesTheForm();
    void missingTemplateLeavesTheFormEmpty();
    void uniquenessChecks_data();
    void uniquenessChecks();
    void splitFullName_data();
    void splitFullName();
    void swallowedInsertNeverOverwritesAnotherRecord();
    void recordGoneMeanwhileFailsTheSave();
    void datesTakeTypedDigitsWithSpellingOn();
    void missingDatesStayMissing();
    void issueDateTakesOnlyWhatWasTyped_data();
    void issueDateTakesOnlyWhatWasTyped();
    void issueDateStepsOnlyToDatesThatExist_data();
    void issueDateStepsOnlyToDatesThatExist();
    void blankDateIsLeftWithOneTab_data();
    void blankDateIsLeftWithOneTab();
    void dateBeingTypedIsAskedAboutOnClose();
    void untouchedValuesAreWrittenBackAsStored();
    void pastedForbiddenCharactersAreKeptOut();
    void killWithUnsavedEditsKeepsTheLastSavedState();

private:
    // The window's way: set up first, then shown.
    DocumentEditDialog *openDialog(const std::function<void(DocumentEditDialog *)> &setUp);

    // A QPointer turns null when the dialog deletes itself on close, so cleanup's delete becomes a
    // no-op and dateBeingTypedIsAskedAboutOnClose can wait for it to become null.
    QPointer<DocumentEditDialog> dialog;
};

void TestDocumentEditDialog::init()
{
    TestEnvironment::instance()->useFreshDataFolder();
    Database::init();
}

void TestDocumentEditDialog::cleanup()
{
    delete dialog;
    QVERIFY(!EditTransaction::isOpen());
}

// Shown without modality, so the answerer's timer sees only the boxes the dialog opens.
DocumentEditDialog *TestDocumentEditDialog::openDialog(const std::function<void(DocumentEditDialog *)> &setUp)
{
    // setUp runs before show, so loading a record or a template happens before the first paint, as
    // the comment on the declaration says the window does it.
    dialog = new DocumentEditDialog(nullptr);
    setUp(dialog);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    // The result of the wait is ignored here; a dialog that never finishes setting up shows up as
    // failing comparisons in the case itself.
    waitForEditDialogSetUp(dialog);
    return dialog;
}

void TestDocumentEditDialog::newDialogShowsItsDefaults()
{
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    QCOMPARE(dialog->windowTitle(), QString("Выдача документа"));
    QCOMPARE(dialog->objectName(), QString("DocumentEditDialog"));
    // A new document starts with today's issue and decision dates, while the birth and deduction
    // dates start with no text at all.
    QCOMPARE(field<QDateEdit>(dialog, "dateEditIssue")->date(), QDate::currentDate());
    QCOMPARE(field<QDateEdit>(dialog, "dateEditDecision")->date(), QDate::currentDate());
    for (const char *name : {"dateEditBirth", "dateEditDeduction"})
        QVERIFY2(field<QDateEdit>(dialog, name)->text().trimmed().isEmpty(), name);
    // The supplement, FRDO and print buttons need a stored record; storedRecordEnablesPrint and
    // the column test check print turning on after a save.
    for (const char *name : {"pushButtonAdditonal", "pushButtonFrdo", "pushButtonPrint"})
        QVERIFY2(!button(dialog, name)->isEnabled(), name);
    QVERIFY(button(dialog, "pushButtonSave")->isEnabled());
    QVERIFY(!button(dialog, "pushButtonPrint")->autoDefault());
    // The button text carries a line break, so the label wraps onto two lines.
    QCOMPARE(button(dialog, "pushButtonAdditonal")->text(), QString("Приложение \nк документу"));
    QVERIFY(lineEdit(dialog, "lineEditDate")->isReadOnly());
    QVERIFY(!lineEdit(dialog, "lineEditDate")->isEnabled());
    QCOMPARE(lineEdit(dialog, "lineEditSerial")->placeholderText(), QString("хххххх"));
    QCOMPARE(lineEdit(dialog, "lineEditNumber")->placeholderText(), QString("ххххххх"));
    QCOMPARE(field<QGroupBox>(dialog, "groupBoxDiplomaBlank")->title(), QString("Cерия и номер бланка диплома"));
    QCOMPARE(field<QComboBox>(dialog, "comboBoxType")->itemText(1), QString("специальности"));
    // QTRY, because the focus reaches the surname field only after show has been processed by the
    // event loop.
    QTRY_COMPARE(QApplication::focusWidget(), lineEdit(dialog, "lineEditFio_1"));
}

void TestDocumentEditDialog::everyFieldReachesItsColumnAndComesBack()
{
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    // Counts documentsUpdated; one successful save must emit it exactly once.
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    fillForm(dialog);
    // The " *" suffix marks unsaved changes, and the comparison after the click checks that a save
    // removes it.
    QCOMPARE(dialog->windowTitle(), QString("Выдача документа *"));
    // One second back because lineEditDate shows whole seconds: a save at 12:00:00.700 may show
    // 12:00:00, which is earlier than a start time of 12:00:00.300 taken without the margin.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QTest::mouseClick(button(dialog, "pushButtonSave"), Qt::LeftButton);
    QCOMPARE(updated.count(), 1);
    QCOMPARE(dialog->windowTitle(), QString("Выдача документа"));
    const int id = dialog->editedRecordId();
    QCOMPARE(id, lastDocumentId());
    QVERIFY(button(dialog, "pushButtonPrint")->isEnabled());

    // Every column as stored: names trimmed, dates in ISO form, flags as 0 or 1, programType as
    // the combo index, and isDuplicate and isTemplate at 0 since the form never set them.
    const QList<QPair<QString, QString>> expected{
        {"fio1", "Петров"}, {"fio2", "Пётр"}, {"fio3", "Петрович"}, {"qual", "Техник"},
        {"birthDate", "2003-04-05"}, {"programType", "1"}, {"professionCode", "09.02.07"},
        {"professionName", "Информационные системы"}, {"isDuplicate", "0"}, {"isExcellent", "1"},
        {"regNumber", "15"}, {"issueDate", "2023-06-30"}, {"decisionDate", "2023-06-20"},
        {"protocolNumber", "7"}, {"deductionNumber", "112-к"}, {"deductionDate", "2023-07-01"},
        {"serial", "116824"}, {"number", "0012345"}, {"additionSerial", "116805"},
        {"additionNumber", "0054321"}, {"isTemplate", "0"}};
    for (const auto &pair : expected)
        QVERIFY2(column(id, pair.first) == pair.second, qPrintable(pair.first + ": " + column(id, pair.first)));
    const QDateTime edited = QDateTime::fromString(lineEdit(dialog, "lineEditDate")->text(), "dd.MM.yyyy hh:mm:ss");
    QVERIFY2(edited >= before && edited <= QDateTime::currentDateTime(), qPrintable(lineEdit(dialog, "lineEditDate")->text()));
    // The dialog is deleted and a new one loads the same id, so the second half reads values back
    // from the database rather than from widgets still holding them.
    delete dialog;

    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text(), QString("Петров"));
    QCOMPARE(lineEdit(dialog, "lineEditFio_3")->text(), QString("Петрович"));
    QCOMPARE(field<QComboBox>(dialog, "comboBoxQual")->currentText(), QString("Техник"));
    QCOMPARE(field<QDateEdit>(dialog, "dateEditBirth")->date(), QDate(2003, 4, 5));
    QCOMPARE(field<QComboBox>(dialog, "comboBoxType")->currentIndex(), 1);
    QVERIFY(field<QCheckBox>(dialog, "checkBoxIsEcsellent")->isChecked());
    QVERIFY(!field<QCheckBox>(dialog, "checkBoxDuplicate")->isChecked());
    QCOMPARE(field<QDateEdit>(dialog, "dateEditDeduction")->date(), QDate(2023, 7, 1));
    QCOMPARE(lineEdit(dialog, "lineEditAdditionNumber")->text(), QString("0054321"));
    QCOMPARE(lineEdit(dialog, "lineEditDate")->text(), edited.toString("dd.MM.yyyy hh:mm:ss"));
    // Loading a record must not count as an edit.
    QVERIFY(!dialog->hasUnsavedChanges());
}

void TestDocumentEditDialog::blankNumberFieldsTakeDigitsOnly_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("kept");
    // Series fields keep at most six digits and number fields seven; anything else is dropped, so
    // "12аб-3" keeps "123" and "-99 1" keeps "991", while the registration number keeps "15-а" as
    // typed.
    QTest::newRow("series, six digits") << "lineEditSerial" << "1234567" << "123456";
    QTest::newRow("series, letters") << "lineEditSerial" << "12аб-3" << "123";
    QTest::newRow("number, seven digits") << "lineEditNumber" << "012345678" << "0123456";
    QTest::newRow("supplement series") << "lineEditAdditionSerial" << "-99 1" << "991";
    QTest::newRow("supplement number") << "lineEditAdditionNumber" << "12345678" << "1234567";
    QTest::newRow("registration number is free text") << "lineEditRegNumber" << "15-а" << "15-а";
}

void TestDocumentEditDialog::blankNumberFieldsTakeDigitsOnly()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, kept);
    openDialog([](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    // qPrintable yields a temporary buffer, which stays valid for the whole lookup call.
    QLineEdit *edit = lineEdit(dialog, qPrintable(name));
    typeText(edit, typed);
    QCOMPARE(edit->text(), kept);
}

void TestDocumentEditDialog::storedRecordEnablesPrint()
{
    const int id = insertDocument("fio1", "'Иванов'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QVERIFY(button(dialog, "pushButtonPrint")->isEnabled());
    QCOMPARE(dialog->editedRecordId(), id);
    // setDocId(-1) turns the dialog back into a new, empty document: print goes off and the loaded
    // surname is gone.
    dialog->setDocId(-1);
    QVERIFY(!button(dialog, "pushButtonPrint")->isEnabled());
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text(), QString());
}

void TestDocumentEditDialog::templateModeShapesTheForm()
{
    openDialog([](DocumentEditDialog *opened) {
        opened->setDocId(-1);
        opened->setTemplateMode(true);
    });
    // The window title carries this spelling, so the comparison must use it as it stands.
    QCOMPARE(dialog->windowTitle(), QString("Реактирование шаблона"));
    QCOMPARE(field<QGroupBox>(dialog, "groupBoxFio_1")->title(), QString("Название шаблона"));
    QVERIFY(!field<QGroupBox>(dialog, "groupBoxFio_2")->isVisible());
    QVERIFY(!field<QGroupBox>(dialog, "groupBoxFio_3")->isVisible());
    // In template mode the name groups after the first and the print button are hidden; the number
    // and registration fields are disabled while the series field stays open.
    QVERIFY(!button(dialog, "pushButtonPrint")->isVisible());
    QVERIFY(!lineEdit(dialog, "lineEditNumber")->isEnabled());
    QVERIFY(!lineEdit(dialog, "lineEditAdditionNumber")->isEnabled());
    QVERIFY(!lineEdit(dialog, "lineEditRegNumber")->isEnabled());
    QVERIFY(lineEdit(dialog, "lineEditSerial")->isEnabled());

    typeText(lineEdit(dialog, "lineEditFio_1"), "Программисты 2023");
    typeText(lineEdit(dialog, "lineEditSerial"), "116824");
    // The template name goes into fio1 and the row is stored with isTemplate 1; print stays
    // disabled for the saved template.
    QVERIFY(dialog->save());
    const int id = dialog->editedRecordId();
    QCOMPARE(column(id, "isTemplate"), QString("1"));
    QCOMPARE(column(id, "fio1"), QString("Программисты 2023"));
    QVERIFY(!button(dialog, "pushButtonPrint")->isEnabled());

    // Leaving template mode restores the title and the name groups, but the number field is
    // checked to stay disabled.
    dialog->setTemplateMode(false);
    QCOMPARE(dialog->windowTitle(), QString("Выдача документа"));
    QVERIFY(field<QGroupBox>(dialog, "groupBoxFio_2")->isVisible());
    QVERIFY(!lineEdit(dialog, "lineEditNumber")->isEnabled());
}

void TestDocumentEditDialog::missingTemplateLeavesTheFormEmpty()
{
    // A dialog that took another template first: nothing of it may stay.
    const int id = insertDocument("fio1, serial", "'Иванов', '116824'");
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(id); });
    QCOMPARE(lineEdit(dialog, "lineEditSerial")->text(), QString("116824"));
    // No document has id + 100 (with one row of id 1 this asks for 101): the dialog must clear
    // what the first template filled in, keep the supplement button off and stay a new record with
    // id -1.
    dialog->fillFromTemplate(id + 100);
    QCOMPARE(lineEdit(dialog, "lineEditSerial")->text(), QString());
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text(), QString());
    QVERIFY(!button(dialog, "pushButtonAdditonal")->isEnabled());
    QCOMPARE(dialog->editedRecordId(), -1);
}

void TestDocumentEditDialog::uniquenessChecks_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("regNumber");
    QTest::addColumn<QString>("additionSerial");
    QTest::addColumn<QString>("additionNumber");
    QTest::addColumn<bool>("duplicate");
    QTest::addColumn<bool>("editTheStoredRecord");
    QTest::addColumn<QString>("warning");

    // Stored: a document 116824 0012345, reg. 15, supplement 116805 0054321; a template 200000 0000001.
    const QString heading = "Невозможно сохранить документ:\n";
    const QString diploma = "Номер бланка диплома не уникален!\n";
    const QString reg = "Регистрационный номер документа не уникален!\n";
    const QString supplement = "Номер бланка приложения к диплому не уникален!\n";
    // Columns: the five values typed, the duplicate flag, whether the stored record itself is
    // opened, and the full box text expected, empty when the save must succeed.
    QTest::newRow("all new") << "116824" << "0012346" << "16" << "116805" << "0054322" << false << false << "";
    // Series and number are checked as a pair: the same number under another series passes, a
    // series with a blank number is never checked, and a template's pair counts as taken.
    QTest::newRow("diploma pair taken") << "116824" << "0012345" << "" << "" << "" << false << false
                                        << heading + diploma;
    QTest::newRow("same number, other series") << "116825" << "0012345" << "" << "" << "" << false << false << "";
    QTest::newRow("series alone never checked") << "116824" << "" << "" << "116805" << "" << false << false << "";
    QTest::newRow("pair of a template") << "200000" << "0000001" << "" << "" << "" << false << false
                                        << heading + diploma;
    // The blanks around " 15 " do not help: the registration check matches the stored "15".
    QTest::newRow("registration number") << "" << "" << " 15 " << "" << "" << false << false << heading + reg;
    QTest::newRow("supplement pair") << "" << "" << "" << "116805" << "0054321" << false << false
                                     << heading + supplement;
    // With all three taken, one box lists the diploma, registration and supplement messages in
    // that order under one heading.
    QTest::newRow("all three, one box in order") << "116824" << "0012345" << "15" << "116805" << "0054321" << false
                                                 << false << heading + diploma + reg + supplement;
    // A ticked duplicate skips every check, and a record opened for editing is not compared with
    // itself.
    QTest::newRow("duplicate skips the checks") << "116824" << "0012345" << "15" << "116805" << "0054321" << true
                                                << false << "";
    QTest::newRow("a record is not compared with itself") << "116824" << "0012345" << "15" << "116805"
                                                          << "0054321" << false << true << "";
}

void TestDocumentEditDialog::uniquenessChecks()
{
    QFETCH(QString, serial);
    QFETCH(QString, number);
    QFETCH(QString, regNumber);
    QFETCH(QString, additionSerial);
    QFETCH(QString, additionNumber);
    QFETCH(bool, duplicate);
    QFETCH(bool, editTheStoredRecord);
    QFETCH(QString, warning);
    // The stored document and a template that hold the values the rows collide with; the count
    // taken after them is the base for the final check.
    const int stored = insertDocument("fio1, serial, number, regNumber, additionSerial, additionNumber",
                                      "'Иванов', '116824', '0012345', '15', '116805', '0054321'");
    insertDocument("fio1, isTemplate, serial, number", "'Шаблон', 1, '200000', '0000001'");
    const int documentsBefore = SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt();

    openDialog([&](DocumentEditDialog *opened) {
        if (editTheStoredRecord)
            opened->setDocId(stored);
        else
            opened->fillFromTemplate(0);
    });
    const QList<QPair<const char *, QString>> values{{"lineEditSerial", serial}, {"lineEditNumber", number},
                                                     {"lineEditRegNumber", regNumber},
                                                     {"lineEditAdditionSerial", additionSerial},
                                                     {"lineEditAdditionNumber", additionNumber}};
    for (const auto &value : values) {
        // Cleared first, because a loaded record already fills these fields and typeText appends.
        lineEdit(dialog, value.first)->clear();
        typeText(lineEdit(dialog, value.first), value.second);
    }
    field<QCheckBox>(dialog, "checkBoxDuplicate")->setChecked(duplicate);
    // Every row gets the same surname, so the rows differ only in the number fields and the
    // duplicate flag.
    typeText(lineEdit(dialog, "lineEditFio_1"), "Сидоров");

    // The answerer clicks the boxes it expects and collects any other box in unexpected(), so a
    // warning that should not appear fails the case.
    ModalAnswerer answerer;
    if (!warning.isEmpty())
        answerer.expectBox("Внимание!", "Невозможно сохранить документ:", QDialogButtonBox::Ok);
    // save returns true exactly when no warning is expected.
    QCOMPARE(dialog->save(), warning.isEmpty());
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    if (!warning.isEmpty()) {
        QCOMPARE(answerer.seen().first().text, warning);
        // A refused save keeps the edits and the transaction open; cleanup then checks that
        // deleting the dialog closes it.
        QVERIFY(dialog->hasUnsavedChanges());
        QVERIFY(EditTransaction::isOpen());
    }
    // One more row only for a new document that saved; an edited stored record is updated in
    // place, and a refused save adds nothing.
    const int added = warning.isEmpty() && !editTheStoredRecord ? 1 : 0;
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt(), documentsBefore + added);
}

void TestDocumentEditDialog::splitFullName_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("presetName");
    QTest::addColumn<QStringList>("expected");
    // Columns: clipboard text, text set into the surname field, a first name already present, and
    // the three name fields expected after it.
    QTest::newRow("three words") << "Иванов Иван Иванович" << "Иванов Иван Иванович" << ""
                                 << QStringList{"Иванов", "Иван", "Иванович"};
    // With four words the first two become the surname.
    QTest::newRow("four words: double surname") << "Римский Корсаков Николай Андреевич"
                                                << "Римский Корсаков Николай Андреевич" << ""
                                                << QStringList{"Римский Корсаков", "Николай", "Андреевич"};
    QTest::newRow("two words") << "Иванова Анна" << "Иванова Анна" << "" << QStringList{"Иванова", "Анна", ""};
    QTest::newRow("one word") << "Иванов" << "Иванов" << "" << QStringList{"Иванов", "", ""};
    // The clipboard and the pasted text differ only in their runs of blanks, tabs and line breaks,
    // and the name is still split.
    QTest::newRow("blanks and line breaks") << "  Иванов\tИван \n Иванович " << " Иванов Иван   Иванович"
                                            << "" << QStringList{"Иванов", "Иван", "Иванович"};
    // No split when the surname text differs from the clipboard or when the first name is already
    // filled; the text then stays whole in the surname field.
    QTest::newRow("clipboard holds something else") << "Петров" << "Иванов Иван Иванович" << ""
                                                    << QStringList{"Иванов Иван Иванович", "", ""};
    QTest::newRow("name already there") << "Иванов Иван Иванович" << "Иванов Иван Иванович" << "Пётр"
                                        << QStringList{"Иванов Иван Иванович", "Пётр", ""};
}

void TestDocumentEditDialog::splitFullName()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, pasted);
    QFETCH(QString, presetName);
    QFETCH(QStringList, expected);
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    // The first name is set before the paste, so the preset row sees a filled field.
    lineEdit(dialog, "lineEditFio_2")->setText(presetName);
    QGuiApplication::clipboard()->setText(clipboard);
    // setText stands in for the paste: the dialog compares the new surname text with the
    // clipboard.
    lineEdit(dialog, "lineEditFio_1")->setText(pasted);
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text(), expected.at(0));
    QCOMPARE(lineEdit(dialog, "lineEditFio_2")->text(), expected.at(1));
    QCOMPARE(lineEdit(dialog, "lineEditFio_3")->text(), expected.at(2));
}

// A trigger swallows the new row: the statement succeeds, SQLite's last insert id still names the
// record inserted before. The save must fail instead of writing the form over that record.
void TestDocumentEditDialog::swallowedInsertNeverOverwritesAnotherRecord()
{
    const int other = insertDocument("fio1, serial", "'Иванов', '111111'");
    // RAISE(IGNORE) in a BEFORE INSERT trigger drops the row while the statement still succeeds.
    QCOMPARE(SqlHelpers::run("CREATE TRIGGER swallow BEFORE INSERT ON SpoDocuments BEGIN SELECT RAISE(IGNORE); END"),
             QString());
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    typeText(lineEdit(dialog, "lineEditFio_1"), "Сидоров");
    ModalAnswerer answerer;
    // The box text must also say that no new record was created.
    answerer.expectBox("Ошибка", "Не удалось сохранить изменения.");
    QVERIFY(!dialog->save());
    QVERIFY(answerer.allAnswered());
    QVERIFY(answerer.seen().first().text.contains("Новая запись не создана."));
    // The dialog stays a new record with the form and its unsaved state intact, and the earlier
    // row keeps its own values; the count shows the swallowed row never appeared.
    QCOMPARE(dialog->editedRecordId(), -1);
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text(), QString("Сидоров"));
    QVERIFY(dialog->hasUnsavedChanges());
    QCOMPARE(column(other, "fio1"), QString("Иванов"));
    QCOMPARE(column(other, "serial"), QString("111111"));
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt(), 1);
}

void TestDocumentEditDialog::recordGoneMeanwhileFailsTheSave()
{
    const int id = insertDocument("fio1", "'Иванов'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    // The row is deleted behind the dialog's back, so the update on save finds no record to
    // change.
    QCOMPARE(SqlHelpers::run(QString("DELETE FROM SpoDocuments WHERE spoId=%1").arg(id)), QString());
    typeText(lineEdit(dialog, "lineEditFio_2"), "Иван");
    ModalAnswerer answerer;
    answerer.expectBox("Ошибка", "Не удалось сохранить изменения.");
    QVERIFY(!dialog->save());
    QVERIFY(answerer.allAnswered());
    // The error names the missing document by its id.
    QVERIFY(answerer.seen().first().text.contains(QString("Документ %1 не найден в базе данных.").arg(id)));
    QVERIFY(dialog->hasUnsavedChanges());
}

// Spelling marks go to text fields only: a date typed digit by digit must land whole.
void TestDocumentEditDialog::datesTakeTypedDigitsWithSpellingOn()
{
    // The Russian hunspell files are copied from the system folder into the data folder's dict
    // folder; without them SpellChecker::init fails and the case stops.
    QDir().mkpath(Database::dataPath() + "/dict");
    for (const char *file : {"ru_RU.aff", "ru_RU.dic"})
        QFile::copy(QString("/usr/share/hunspell/") + file, Database::dataPath() + "/dict/" + file);
    QVERIFY(SpellChecker::init());
    openDialog([](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    auto *birth = field<QDateEdit>(dialog, "dateEditBirth");
    birth->setFocus();
    // Selecting the day section first makes "05042003" fill day 05, month 04 and year 2003 in
    // turn.
    birth->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(birth, "05042003");
    QCOMPARE(birth->date(), QDate(2003, 4, 5));
    QVERIFY(dialog->hasUnsavedChanges());
}

// A record without a birth or order date is not given the date field's default one on save.
void TestDocumentEditDialog::missingDatesStayMissing()
{
    // Only the issue date is stored, so birth, decision and deduction stay NULL in the row.
    const int id = insertDocument("isTemplate, fio1, issueDate", "0, 'Сидоров', '2023-06-30'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    auto *birth = field<QDateEdit>(dialog, "dateEditBirth");
    QVERIFY(birth->text().trimmed().isEmpty());
    typeText(lineEdit(dialog, "lineEditFio_2"), "Сидор");
    QTest::mouseClick(button(dialog, "pushButtonSave"), Qt::LeftButton);
    QVERIFY(!dialog->hasUnsavedChanges());
    // The decision field shows today for a new document, yet a stored NULL must stay NULL after
    // saving another change.
    for (const char *name : {"birthDate", "decisionDate", "deductionDate"})
        QVERIFY2(SqlHelpers::scalar(QString("SELECT %1 IS NULL FROM SpoDocuments WHERE spoId=%2").arg(name).arg(id)) == "1",
                 name);
    QCOMPARE(column(id, "issueDate"), QString("2023-06-30"));

    // A field shown blank must still take a typed date.
    birth->setFocus();
    birth->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(birth, "05042003");
    QCOMPARE(birth->date(), QDate(2003, 4, 5));
}

void TestDocumentEditDialog::issueDateTakesOnlyWhatWasTyped_data()
{
    addDateTypingColumns();
    addDateTypingRows();
    // Rows: date shown, click position, keys typed, date expected and whether a note is shown.
    // June has 30 days, so "31062026" in a blank field is refused and the field stays blank.
    QTest::newRow("a blank field") << QDate() << 0 << "30062026" << QDate(2026, 6, 30) << false;
    QTest::newRow("a blank field, no such date") << QDate() << 0 << "31062026" << QDate() << true;
}

// A clerk clicks into the issue date, types and leaves with Tab: the record stores the sections
// typed over the date shown, or, when that date does not exist, the date shown, and the field says why.
void TestDocumentEditDialog::issueDateTakesOnlyWhatWasTyped()
{
    QFETCH(QDate, shown);
    QFETCH(int, clickAt);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(bool, refused);
    // A blank row stores NULL rather than a date string.
    const QString stored = shown.isValid() ? "'" + shown.toString(Qt::ISODate) + "'" : QString("NULL");
    const int id = insertDocument("isTemplate, fio1, issueDate", "0, 'Сидоров', " + stored);
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    // The window must be active for the clicks and key events to give the field focus.
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *issue = field<QDateEdit>(dialog, "dateEditIssue");
    typeIntoDateField(issue, clickAt, typed);
    // For an invalid expected date toString gives an empty string, which matches the blank field.
    QCOMPARE(issue->text().trimmed(), expected.toString("dd.MM.yyyy"));
    auto *note = dialog->findChild<QLabel *>("dateEditIssueNote");
    QCOMPARE(note && note->isVisible(), refused);
    if (refused)
        QVERIFY2(note->text().contains(shown.isValid() ? shown.toString("dd.MM.yyyy") : QString("пустым")),
                 qPrintable(note->text()));
    // A refused entry that keeps the shown date is not an edit.
    QCOMPARE(dialog->hasUnsavedChanges(), expected != shown);
    QVERIFY(dialog->save());
    QCOMPARE(column(id, "issueDate"), expected.toString(Qt::ISODate));
}

void TestDocumentEditDialog::issueDateStepsOnlyToDatesThatExist_data()
{
    addDateSteppingColumns();
    addDateSteppingRows();
}

// A clerk clicks into a section of the issue date and steps it with the keys or the wheel: the
// record stores the date stepped to, or, where the step would land on a day its month does not
// have, the date shown, and the field says why.
void TestDocumentEditDialog::issueDateStepsOnlyToDatesThatExist()
{
    QFETCH(QDate, shown);
    QFETCH(int, clickAt);
    QFETCH(QString, action);
    QFETCH(QDate, expected);
    QFETCH(QString, missing);
    const int id = insertDocument("isTemplate, fio1, issueDate", "0, 'Сидоров', '" + shown.toString(Qt::ISODate) + "'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *issue = field<QDateEdit>(dialog, "dateEditIssue");
    stepDateField(issue, clickAt, action);
    QCOMPARE(issue->text(), expected.toString("dd.MM.yyyy"));
    auto *note = dialog->findChild<QLabel *>("dateEditIssueNote");
    // With no note visible the text compared is empty, and refusedStepNote must then give empty
    // text for the row too.
    QCOMPARE(note && note->isVisible() ? note->text() : QString(), refusedStepNote(missing, shown));
    QCOMPARE(dialog->hasUnsavedChanges(), expected != shown);
    QVERIFY(dialog->save());
    QCOMPARE(column(id, "issueDate"), expected.toString(Qt::ISODate));
}

void TestDocumentEditDialog::blankDateIsLeftWithOneTab_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("forward");
    // Each case runs once for Tab and once for Shift+Tab: nothing typed, a whole date refused (31
    // June) and a refused day and month alone.
    for (const bool forward : {true, false}) {
        const char *key = forward ? "Tab" : "Shift+Tab";
        QTest::addRow("%s, nothing typed", key) << "" << forward;
        QTest::addRow("%s after a date refused", key) << "31062026" << forward;
        QTest::addRow("%s after a day and month refused", key) << "3106" << forward;
    }
}

// A blank date field shows no sections to move between: one Tab or Shift+Tab leaves it for the
// field that a field holding a date is left for from its last or first section.
void TestDocumentEditDialog::blankDateIsLeftWithOneTab()
{
    QFETCH(QString, typed);
    QFETCH(bool, forward);
    const int id = insertDocument("isTemplate, fio1", "0, 'Сидоров'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *birth = field<QDateEdit>(dialog, "dateEditBirth");
    const Qt::Key key = forward ? Qt::Key_Tab : Qt::Key_Backtab;
    const Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
    // The click lands in the field's first section as clickIntoDateField defines it, then the
    // row's keys are typed there.
    clickIntoDateField(birth, 0);
    QTest::keyClicks(birth, typed);
    QTest::keyClick(birth, key, modifiers);
    const QString left = QApplication::focusWidget()->objectName();
    // Forward must reach comboBoxType and backward comboBoxQual, each with one key press.
    QCOMPARE(left, QString(forward ? "comboBoxType" : "comboBoxQual"));
    QVERIFY(dialog->save());
    // COALESCE turns NULL into visible text, so the check proves no date was stored.
    QCOMPARE(column(id, "COALESCE(birthDate, 'NULL')"), QString("NULL"));

    // The second half gives the field a date and leaves from its last section with Tab or its
    // first with Shift+Tab; it must reach the same widget as the blank field did.
    birth->setDate(QDate(2003, 4, 5));
    birth->setFocus();
    birth->setSelectedSection(forward ? QDateTimeEdit::YearSection : QDateTimeEdit::DaySection);
    QTest::keyClick(birth, key, modifiers);
    QVERIFY(QApplication::focusWidget() != birth);
    QCOMPARE(left, QApplication::focusWidget()->objectName());
}

// The clerk types a day and a month over 10.04.2026, sees 31.03.2026 and closes the window from
// its title bar, which takes the focus from no field: the question about the changes comes, and
// the date seen is saved.
void TestDocumentEditDialog::dateBeingTypedIsAskedAboutOnClose()
{
    const int id = insertDocument("isTemplate, fio1, issueDate", "0, 'Сидоров', '2026-04-10'");
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QApplication::setActiveWindow(dialog);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto *issue = field<QDateEdit>(dialog, "dateEditIssue");
    clickIntoDateField(issue, 0);
    // Over 10.04.2026, "31" replaces the day and "03" the month, giving 31.03.2026 with the year
    // untouched.
    QTest::keyClicks(issue, "3103");
    QCOMPARE(issue->text(), QString("31.03.2026"));
    QVERIFY(issue->hasFocus());
    ModalAnswerer answerer;
    // The answerer picks Save in the box about unsaved changes.
    answerer.expectBox(QString(), "Данные изменен.", QDialogButtonBox::Save);
    // QWidget::close is called as the title-bar button does it, without moving the focus away from
    // the date field.
    static_cast<QWidget *>(dialog)->close();
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    // QTRY, because the dialog is deleted after closing and the QPointer only turns null once that
    // has been processed.
    QTRY_VERIFY(!dialog);
    QCOMPARE(column(id, "issueDate"), QString("2026-03-31"));
}

// A second process edits a document, saves twice, then holds unsaved edits (form, the record
// and twenty thousand detail rows) when it is killed.
// A line edit holds 32,767 characters and a date edit no date it cannot read: saving another
// change writes them back exactly as stored.
void TestDocumentEditDialog::untouchedValuesAreWrittenBackAsStored()
{
    // 1 << 20 is 1,048,576 characters, far beyond the 32,767 a line edit holds, so the form shows
    // a cut value while the column holds the whole.
    const QString surname = QString(1 << 20, QChar(0x0436));
    const QString profession = QStringLiteral("Профессия ") + QString(40000, QChar(0x0439));
    // The birth date '30.06.23' and the deduction date '31.02.2023' are not dates the field can
    // read; they, the long names and the blanks around ' Иван ' must come back unchanged after a
    // save that only set the registration number.
    const int id = insertDocument("fio1, fio2, professionName, birthDate, deductionDate, issueDate",
                                  QString("'%1', ' Иван ', '%2', '30.06.23', '31.02.2023', '2023-06-30'")
                                      .arg(surname, profession));
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QCOMPARE(lineEdit(dialog, "lineEditFio_1")->text().size(), 32767);
    typeText(lineEdit(dialog, "lineEditRegNumber"), "42");
    QVERIFY(dialog->save());
    QCOMPARE(column(id, "fio1"), surname);
    QCOMPARE(column(id, "fio2"), QString(" Иван "));
    QCOMPARE(column(id, "professionName"), profession);
    QCOMPARE(column(id, "birthDate"), QString("30.06.23"));
    QCOMPARE(column(id, "deductionDate"), QString("31.02.2023"));
    QCOMPARE(column(id, "regNumber"), QString("42"));

    // What the user does change is written as the form has it.
    lineEdit(dialog, "lineEditFio_1")->selectAll();
    // selectAll makes the typed text replace the shown value, which is then stored trimmed.
    typeText(lineEdit(dialog, "lineEditFio_1"), " Сидоров ");
    // A changed date is written in ISO form, while the untouched deduction date and profession
    // keep their stored text.
    field<QDateEdit>(dialog, "dateEditBirth")->setDate(QDate(2004, 2, 29));
    QVERIFY(dialog->save());
    QCOMPARE(column(id, "fio1"), QString("Сидоров"));
    QCOMPARE(column(id, "birthDate"), QString("2004-02-29"));
    QCOMPARE(column(id, "deductionDate"), QString("31.02.2023"));
    QCOMPARE(column(id, "professionName"), profession);
}

void TestDocumentEditDialog::pastedForbiddenCharactersAreKeptOut()
{
    openDialog([&](DocumentEditDialog *opened) { opened->fillFromTemplate(0); });
    // The pasted text mixes the letters with a control character, noncharacters and lone
    // surrogates, and ends with a character built from UTF-8 bytes.
    const QString pasted = QString("Пе") + QChar(0xFFFE) + QChar(0x0001) + "тр" + QChar(0xFFFF) + QChar(0xD800)
                           + "ов" + QChar(0xDC00) + QString::fromUtf8("\xF0\x9F\x98\x80");
    QGuiApplication::clipboard()->setText(pasted);
    QLineEdit *surname = lineEdit(dialog, "lineEditFio_1");
    surname->setFocus();
    // Pasted with Ctrl+V into the focused field, as a user would paste it.
    QTest::keyClick(surname, Qt::Key_V, Qt::ControlModifier);
    // Only the letters and the trailing character survive the paste, and the paste counts as an
    // edit.
    QCOMPARE(surname->text(), QString("Петров") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    QVERIFY(dialog->hasUnsavedChanges());
    typeText(lineEdit(dialog, "lineEditFio_2"), "Пётр");
    QVERIFY(dialog->save());
    QCOMPARE(column(dialog->editedRecordId(), "fio1"), QString("Петров") + QString::fromUtf8("\xF0\x9F\x98\x80"));
}

void TestDocumentEditDialog::killWithUnsavedEditsKeepsTheLastSavedState()
{
    // The child gets its own root and data folder, apart from the folder used by the parent's
    // tests.
    const QString root = TestEnvironment::instance()->root() + "/killed";
    const QString dataPath = root + "/data";
    QProcess child;
    QProcessEnvironment env = TestEnvironment::childEnvironment(root, dataPath);
    env.insert(holdEditsVariable, "1");
    child.setProcessEnvironment(env);
    // The child is this same binary; main sees the variable and runs runHoldingChild.
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(child.waitForStarted());
    QByteArray output;
    // Reads until HOLDING arrives, giving up when 30 seconds pass with no output.
    while (!output.contains("HOLDING") && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    QVERIFY2(output.contains("HOLDING"), output.constData());
    // Eight characters skip "HOLDING " so that only the id is parsed.
    const int id = output.mid(output.indexOf("HOLDING") + 8).trimmed().toInt();
    // A journal file next to the database shows that the child has written without committing.
    QVERIFY(QFileInfo::exists(dataPath + "/Zvedoc.db-journal"));
    // kill ends the child without any cleanup, which QProcess reports as CrashExit.
    child.kill();
    QVERIFY(child.waitForFinished(10000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The parent moves onto the child's data folder and opens the database the child left behind.
    TestEnvironment::instance()->useFreshDataFolder();
    TestEnvironment::instance()->setDataPath(dataPath);
    // Created before Database::init, so any box opened while the database is opened is caught as
    // unexpected.
    ModalAnswerer answerer;
    Database::init();
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    QCOMPARE(SqlHelpers::scalar("PRAGMA integrity_check"), QString("ok"));
    // After the kill the database must pass integrity_check and hold the one document as the
    // second save left it: "Петров", "Пётрааа", registration "15", the saved series and only the
    // "Физика" detail row.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt(), 1);
    QCOMPARE(column(id, "fio1"), QString("Петров"));
    QCOMPARE(column(id, "fio2"), QString("Пётрааа"));
    QCOMPARE(column(id, "regNumber"), QString("15"));
    QCOMPARE(column(id, "serial"), QString("116824"));
    QCOMPARE(SqlHelpers::column(QString("SELECT disciplineName FROM DisciplineDetails WHERE spoId=%1").arg(id)),
             QStringList{"Физика"});
    // The data folder must hold no .bak files afterwards.
    QVERIFY(QDir(dataPath).entryList({"*.bak"}).isEmpty());

    // A new dialog loads the last saved state, with the name edited by the second save.
    openDialog([&](DocumentEditDialog *opened) { opened->setDocId(id); });
    QCOMPARE(lineEdit(dialog, "lineEditFio_2")->text(), QString("Пётрааа"));
}

int main(int argc, char **argv)
{
    // The variable picks the role: set, the binary is the holding child; unset, it runs the test
    // object.
    if (qEnvironmentVariableIsSet(holdEditsVariable))
        return runHoldingChild(argc, argv);
    return runTestObject<TestDocumentEditDialog>(argc, argv);
}

#include "tst_documenteditdialog.moc"
