// A supplement filled in through its dialog for one student, then printed on blank 402.
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "editdialogsetup.h"
#include "engine.h"
#include "modalanswerer.h"
#include "print/reportlist.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

// The test inserts one student record, drives AdditionalEditDialog for it as a user would, saves,
// then checks the saved detail view and the printed supplement; student carries the record's spoId
// from initTestCase to the test.
class SupplementPrintTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void filledSupplementPrintsEveryRowInOrder();

private:
    void addRow(const char *addButton, const char *viewName, const QStringList &texts, const QString &grade);
    QTableView *view(const char *name) const;
    void fillSupplement();
    static void type(QLineEdit *field, const char *text);

    // Held as a QPointer, which Qt resets to null once the dialog is deleted after saving.
    QPointer<AdditionalEditDialog> dialog;
    // spoId of the row inserted in initTestCase; stays 0 if that setup returns early.
    int student = 0;
};

void SupplementPrintTest::initTestCase()
{
    // When the print test case cannot start, setup stops here and neither templates nor the
    // student row exist.
    if (!PrintOutput::startPrintTestCase())
        return;
    QString failed;
    // The helper reports its failure through failed, which becomes the assertion message.
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
    // A non-template record whose names, serial, number and issue date reappear in the printed
    // text and the QR code checked later; run returns an empty string on success.
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (isTemplate, isExcellent, fio1, fio2, fio3, serial, number, "
                             "regNumber, issueDate, birthDate, professionCode, professionName, qual, programType) "
                             "VALUES (0, 0, 'Смирнова', 'Ольга', 'Павловна', '112407', '0007777', '301', "
                             "'2025-06-30', '2005-02-14', '09.02.07', 'Информационные системы и программирование', "
                             "'Программист', 1)"),
             QString());
    // The largest spoId is taken as the record just inserted.
    student = SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
}

QTableView *SupplementPrintTest::view(const char *name) const
{
    // Looks the table up by object name; a name with no matching child gives null, so callers rely
    // on names that exist.
    return dialog->findChild<QTableView *>(QLatin1String(name));
}

// Typed key by key, as the user does; a completer's list is closed as the user would close it.
void SupplementPrintTest::type(QLineEdit *field, const char *text)
{
    // A failed QVERIFY returns only from this helper, so fillSupplement goes on and the test
    // checks currentTestFailed before saving.
    QVERIFY(field);
    typeText(field, QString::fromUtf8(text));
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

// Add, then type each text into the next cell as a user does, Return after each; then the grade.
void SupplementPrintTest::addRow(const char *addButton, const char *viewName, const QStringList &texts,
                                 const QString &grade)
{
    // The add button is expected to leave the new row current, with a QLineEdit as the current
    // cell's index widget; the row is read once here so the grade is later looked up in that row,
    // whatever cell Return moves to.
    dialog->findChild<QPushButton *>(QLatin1String(addButton))->click();
    QTableView *table = view(viewName);
    const int row = table->currentIndex().row();
    for (const QString &text : texts) {
        auto *editor = qobject_cast<QLineEdit *>(table->indexWidget(table->currentIndex()));
        QVERIFY2(editor, qPrintable(QStringLiteral("%1 (%2, %3)").arg(viewName).arg(row).arg(table->currentIndex().column())));
        typeText(editor, text);
        // Each Return is expected to move the current index to the next cell, whose line edit the
        // next pass types into.
        QTest::keyClick(editor, Qt::Key_Return);
        // Events are processed so the move after Return has happened before the popup check and
        // the next cell lookup.
        QCoreApplication::processEvents();
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }
    if (grade.isEmpty())
        return;
    // The grade editor is the first combo box among the row's index widgets. setCurrentIndex does
    // not emit activated, which Qt sends only for user picks, so the signal is emitted by hand.
    for (int column = 0; column < table->model()->columnCount(); ++column) {
        if (auto *combo = qobject_cast<QComboBox *>(table->indexWidget(table->model()->index(row, column)))) {
            // findText gives -1 for a grade not in the list, which clears the selection.
            combo->setCurrentIndex(combo->findText(grade));
            emit combo->activated(combo->currentIndex());
            return;
        }
    }
    // Reached only when no column of the row holds a combo box.
    QFAIL("no grade editor");
}

void SupplementPrintTest::fillSupplement()
{
    // Fields are touched only after the dialog reports that it is set up.
    QVERIFY(waitForEditDialogSetUp(dialog));
    type(dialog->findChild<QLineEdit *>("lineEditPracticeTotalCount"), "22 нед.");
    // Typing alone makes the work unsaved; the save below writes only then.
    QVERIFY(dialog->hasUnsavedChanges());
    type(dialog->findChild<QComboBox *>("comboBoxPreviousEducation")->lineEdit(), "основное общее образование");
    type(dialog->findChild<QComboBox *>("comboBoxTotalCount")->lineEdit(), "3 года 10 месяцев");
    addRow("pushButtonAddDiscipline", "tableViewDisciplines", {"Русский язык", "72", "60"}, "отлично");
    // Hours are typed with a decimal comma, as a user types them: 36,5 is stored as 36.5.
    addRow("pushButtonAddDiscipline", "tableViewDisciplines", {"Литература", "36,5", "30"}, "хорошо");
    addRow("pushButtonAddDiscipline", "tableViewDisciplines", {"Информатика", "96", "84"}, "зачтено");

    addRow("pushButtonAddModule", "tableViewModules", {"ПМ.01 Разработка модулей ПО"}, "отлично");
    addRow("pushButtonAddModule", "tableViewModules", {"ПМ.02 Сопровождение ПО"}, "хорошо");
    QTableView *modules = view("tableViewModules");
    // The exam value and the DM rows that follow are expected to belong to the module current in
    // tableViewModules: with ПМ.01 current, 200 + 40,5 + 12 give the 252.5 hours checked after
    // saving.
    modules->setCurrentIndex(modules->model()->index(0, 2));
    dialog->findChild<QDoubleSpinBox *>("spinBoxExam")->setValue(12);
    addRow("pushButtonAddDM", "tableViewDM", {"МДК.01.01 Программные модули", "200", "150"}, "отлично");
    addRow("pushButtonAddDM", "tableViewDM", {"МДК.01.02 Тестирование", "40,5", "30"}, "хорошо");
    // Switching to ПМ.02 makes the third DM row, 120 hours, belong to it.
    modules->setCurrentIndex(modules->model()->index(1, 2));
    addRow("pushButtonAddDM", "tableViewDM", {"МДК.02.01 Внедрение ПО", "120", "90"}, "хорошо");

    addRow("pushButtonAddPractice", "tableViewPractices", {"Учебная практика", "4 нед."}, "отлично");
    addRow("pushButtonAddPractice", "tableViewPractices", {"Производственная практика", "18 нед."}, "хорошо");
    type(dialog->findChild<QLineEdit *>("lineEditAttestationTotalCount"), "6 нед.");
    addRow("pushButtonAddAttestation", "tableViewAttestations", {"Защита дипломного проекта"}, "отлично");
    addRow("pushButtonAddCoursework", "tableViewCourseworks", {"Разработка учётной системы"}, "отлично");

    dialog->findChild<QComboBox *>("comboBoxExam_1")->setCurrentIndex(1);
    // The exam code and score typed here are expected back in the QR code of the printed sheet.
    type(dialog->findChild<QComboBox *>("comboBoxExam_3")->lineEdit(), "09.02.07-1-2025");
    type(dialog->findChild<QLineEdit *>("lineEditExam_4"), "91");
}

void SupplementPrintTest::filledSupplementPrintsEveryRowInOrder()
{
    dialog = new AdditionalEditDialog(nullptr);
    QVERIFY(dialog->loadSql(student));
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    fillSupplement();
    // Helpers fail by returning early, so a failure there stops the test before anything is saved.
    if (QTest::currentTestFailed())
        return;
    QVERIFY(dialog->save());
    // From here on the checks read only the database and the print, not the dialog.
    delete dialog;

    QList<QStringList> rows = SqlHelpers::textRows(
        QStringLiteral("SELECT col1, col2, col3 FROM ViewSpoDetails WHERE spoId = %1").arg(student));
    QCOMPARE(rows.size(), 15);
    // 252.5 = 200 + 40.5 + 12 for ПМ.01's DM rows and exam; 577 = disciplines 72 + 36.5 + 96 plus
    // modules 252.5 + 120.
    QCOMPARE(rows.at(3), (QStringList{"ПМ.01 Разработка модулей ПО", "252.5", "отлично"}));
    QCOMPARE(rows.at(8), (QStringList{"ВСЕГО часов теоретического обучения:", "577", "х"}));

    // The recorder attached to the engine collects the files and errors of the print that follows.
    std::unique_ptr<PrintJobRecorder> recorder(new PrintJobRecorder);
    Engine engine;
    recorder->attach(engine);
    engine.onDocumentPrint(ReportList::Supplement, student, false, false);
    const QStringList pdfs = recorder->printedFiles();
    QVERIFY(recorder->errors().isEmpty());
    QCOMPARE(pdfs.size(), 1);

    const QString raw = PrintOutput::pdfTexts(pdfs, true);
    int position = 0;
    // Each row's first column must occur in the raw text after the end of the previous match, so
    // the print keeps the view's order; a literal backslash-n in a name is matched as a line
    // break, with whitespace simplified.
    for (const QStringList &row : qAsConst(rows)) {
        const QString name = QString(row.at(0)).replace(QLatin1String("\\n"), QLatin1String("\n")).simplified();
        const int found = raw.indexOf(name, position);
        QVERIFY2(found >= 0, qPrintable(QStringLiteral("row '%1' missing or out of order").arg(name)));
        position = found + name.size();
    }
    // The second text extraction is searched for values anywhere, regardless of order.
    const QString text = PrintOutput::pdfTexts(pdfs, false);
    for (const char *expected : {"Смирнова", "Ольга", "Павловна", "252.5", "577", "36,5", "основное общее образование",
                                 "3 года 10 месяцев", "Защита дипломного проекта"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);

    // The PDF is rendered at 300 dpi and its QR code decoded; the expected payload joins the name,
    // serial and number, the issue date as dd.MM.yyyy, a level text, the exam code and the score.
    QVERIFY(PrintOutput::pdfToPng(pdfs.first(), recorder->filePath(QStringLiteral("supplement")), 300));
    QCOMPARE(PrintOutput::qrCodes(recorder->filePath(QStringLiteral("supplement.png"))),
             QStringList{"Смирнова Ольга Павловна | 112407 0007777 | 30.06.2025 | базовый уровень | "
                         "КОД 09.02.07-1-2025 | результат: 91 из 100 баллов"});
    // Setting ZV_SHOTS_DIR keeps a copy of the printed PDF there.
    const QString keep = qEnvironmentVariable("ZV_SHOTS_DIR");
    if (!keep.isEmpty())
        QFile::copy(pdfs.first(), keep + QStringLiteral("/supplement-402.pdf"));
    PrintJobRecorder::finish(recorder);
}

ZV_TEST_MAIN(SupplementPrintTest)
#include "tst_supplementprint.moc"
