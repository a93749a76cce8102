// The edit dialog frame: one transaction for the dialog's life, the edited mark, the question
// before closing or printing, and saves that fail without losing anything.
#include "database/database.h"
#include "dialogs/abstracteditdialog.h"
#include "dialogs/edittransaction.h"
#include "editdialogsetup.h"
#include "modalanswerer.h"
#include "print/printdialog.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The smallest editor of a document: its surname and the duplicate flag.
class ProbeDialog : public AbstractEditDialog
{
public:
    // Builds the smallest form the frame can edit: one line edit and one check box in a vertical
    // layout. The title set here is the one the tests compare against, and " *" is added to it
    // while the form is marked as edited.
    explicit ProbeDialog(QWidget *parent = nullptr)
        : AbstractEditDialog(parent)
    {
        auto *layout = new QVBoxLayout(this);
        name = new QLineEdit(this);
        duplicate = new QCheckBox(QStringLiteral("Дубликат"), this);
        layout->addWidget(name);
        layout->addWidget(duplicate);
        setWindowTitle(QStringLiteral("Проба"));
    }

    // Loads the surname and the duplicate flag of one document. When the query fails or finds no
    // row it returns false before recordId is set, so the dialog keeps describing a new record.
    bool loadSql(int id) override
    {
        QSqlQuery query;
        query.prepare("SELECT fio1, isDuplicate FROM SpoDocuments WHERE spoId=?");
        query.addBindValue(id);
        if (!query.exec() || !query.next())
            return false;
        recordId = id;
        name->setText(query.value(0).toString());
        // Any stored isDuplicate above zero checks the box, so 2 counts as set just as 1 does.
        duplicate->setChecked(query.value(1).toInt() > 0);
        return true;
    }

    // Writes both editors to the row named by recordId. Its result comes from execSql, so a
    // refused statement (such as one stopped by a trigger) makes the whole save fail.
    bool updateSql() override
    {
        QSqlQuery query;
        query.prepare("UPDATE SpoDocuments SET fio1=?, isDuplicate=? WHERE spoId=?");
        query.addBindValue(name->text());
        query.addBindValue(duplicate->isChecked() ? 1 : 0);
        query.addBindValue(recordId);
        return execSql(query);
    }

    // A new record is created as an empty row and then filled by updateSql. If the insert fails,
    // recordId stays -1; failedWriteKeepsFormMarkAndTransaction checks exactly that.
    bool insertSql() override
    {
        QSqlQuery query;
        query.prepare("INSERT INTO SpoDocuments (number) VALUES ('')");
        if (!execSql(query))
            return false;
        // recordId has to be set before updateSql runs, or the update would target the old id and
        // change nothing.
        recordId = query.lastInsertId().toInt();
        return updateSql();
    }

    // Lets a test refuse the save at validation without touching the form or the database.
    bool validate() override
    {
        return acceptSave;
    }

    QLineEdit *name = nullptr;
    QCheckBox *duplicate = nullptr;
    // Set to false to reach the path where a save stops at validate().
    bool acceptSave = true;
};

// Reads what the connection now holds for a document. It is called after the dialog is gone, to
// see what was committed and what was rolled back.
QString storedName(int id)
{
    return SqlHelpers::scalar(QString("SELECT fio1 FROM SpoDocuments WHERE spoId=%1").arg(id));
}

int disciplineRows(int id)
{
    // Counts the detail rows of a document. A count of 0 after the dialog is deleted means the
    // rows written while it was open were rolled back.
    return SqlHelpers::scalar(QString("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId=%1").arg(id)).toInt();
}

// What a detail table does while the dialog is open: a row written at once.
void writeDetailRow(int id, const QString &subject)
{
    // SqlHelpers::run answers with empty text on success, so any error text fails the comparison.
    // The subject is placed into the SQL as given, so it must not contain a quote.
    QCOMPARE(SqlHelpers::run(
                 QString("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (%1, '%2')").arg(id).arg(subject)),
             QString());
}

}

class TestAbstractEditDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensModalWithATransaction();
    void cleanSaveWritesAndSignalsNothing();
    void saveCommitsEverythingAndBeginsTheNext();
    void closingRollsBackWhatWasNotSaved();
    void discardRollsBackAndReloadsTheForm();
    void closeAsksWhenEdited_data();
    void closeAsksWhenEdited();
    void validationFailureKeepsTransactionAndMark();
    void failedWriteKeepsFormMarkAndTransaction_data();
    void failedWriteKeepsFormMarkAndTransaction();
    void failedCommitKeepsEverything();
    void transactionEndedBySQLiteIsBegunAgainAndSaid();
    void titleMarkComesFromUserEditsOnly();
    void escapeNeitherClosesNorRejects();
    void printAsksToSaveFirst();
    void declinedBlankMismatchPrintsNothing();
    void innerDialogLeavesOuterWithATransaction();
    void clearFormsEmptiesEditorsButNotTheMark();

private:
    ProbeDialog *openDialog(int id);

    // The spoId of the one document that init inserts.
    int documentId = 0;
    // Guarded, because a dialog closed by the user deletes itself (WA_DeleteOnClose) and the
    // pointer turns null. Deleting it again in cleanup then does nothing.
    QPointer<ProbeDialog> dialog;
};

void TestAbstractEditDialog::init()
{
    // QSignalSpy keeps the arguments of documentPrint as QVariants, which needs the report type
    // registered.
    qRegisterMetaType<ReportList::ReportType>();
    // Each test gets a fresh data folder, so every test starts from one stored document with
    // surname "Иванов" and the excellence flag set.
    TestEnvironment::instance()->useFreshDataFolder();
    Database::init();
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (fio1, isExcellent) VALUES ('Иванов', 1)"), QString());
    // MAX(spoId) picks the row just inserted, since it is the only one.
    documentId = SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
}

void TestAbstractEditDialog::cleanup()
{
    delete dialog;
    // Checked after the delete: no dialog may leave a transaction open past its own life.
    QCOMPARE(EditTransaction::isOpen(), false);
}

// Shown without modality, so the answerer's timer sees only the boxes the frame opens.
ProbeDialog *TestAbstractEditDialog::openDialog(int id)
{
    dialog = new ProbeDialog;
    // An id of 0 or less leaves the form empty, so saving takes the insert path and editedRecordId
    // stays -1 until then.
    if (id > 0)
        dialog->loadSql(id);
    // The constructor makes the dialog application-modal (opensModalWithATransaction checks this);
    // this call switches that off.
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    waitForEditDialogSetUp(dialog);
    return dialog;
}

void TestAbstractEditDialog::opensModalWithATransaction()
{
    QVERIFY(!EditTransaction::isOpen());
    // A dialog on the stack, never shown: the transaction must already begin in the constructor.
    // When the dialog goes at the end of the test, cleanup sees the transaction closed.
    ProbeDialog probe;
    QCOMPARE(probe.windowModality(), Qt::ApplicationModal);
    QVERIFY(probe.testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(probe.editedRecordId(), -1);
    QVERIFY(EditTransaction::isOpen());
}

void TestAbstractEditDialog::cleanSaveWritesAndSignalsNothing()
{
    openDialog(documentId);
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    writeDetailRow(documentId, "Физика");
    // With no user edit the save neither signals nor commits: the detail row written meanwhile is
    // still rolled back when the dialog is deleted.
    QVERIFY(dialog->save());
    QCOMPARE(updated.count(), 0);
    delete dialog;
    QCOMPARE(disciplineRows(documentId), 0);
}

void TestAbstractEditDialog::saveCommitsEverythingAndBeginsTheNext()
{
    openDialog(documentId);
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    // Appends one letter to the loaded surname, giving the "Иванова" checked after the dialog is
    // gone.
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    QVERIFY(dialog->save());
    QCOMPARE(updated.count(), 1);
    QVERIFY(!dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба"));
    // A new transaction is begun right after the commit. The "Химия" row written into it is rolled
    // back on delete, leaving only "Физика".
    QVERIFY(EditTransaction::isOpen());

    writeDetailRow(documentId, "Химия");
    delete dialog;
    QCOMPARE(storedName(documentId), QString("Иванова"));
    QCOMPARE(SqlHelpers::column(QString("SELECT disciplineName FROM DisciplineDetails WHERE spoId=%1").arg(documentId)),
             QStringList{"Физика"});
}

void TestAbstractEditDialog::closingRollsBackWhatWasNotSaved()
{
    openDialog(documentId);
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    // A direct UPDATE on the same connection also falls inside the dialog's transaction, so it is
    // undone together with the rest.
    QCOMPARE(SqlHelpers::run(QString("UPDATE SpoDocuments SET fio1='Петров' WHERE spoId=%1").arg(documentId)),
             QString());
    delete dialog;
    QCOMPARE(storedName(documentId), QString("Иванов"));
    QCOMPARE(disciplineRows(documentId), 0);
}

void TestAbstractEditDialog::discardRollsBackAndReloadsTheForm()
{
    openDialog(documentId);
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    ModalAnswerer answerer;
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Discard);
    // After a Discard, maybeSave returns true, the form is reloaded from the stored record, the
    // mark is cleared, and a fresh transaction is begun.
    QVERIFY(dialog->maybeSave());
    QVERIFY(answerer.allAnswered());
    QCOMPARE(dialog->name->text(), QString("Иванов"));
    QVERIFY(!dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба"));
    QCOMPARE(disciplineRows(documentId), 0);
    QVERIFY(EditTransaction::isOpen());
}

void TestAbstractEditDialog::closeAsksWhenEdited_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("stored");
    // Typing "ааа" onto "Иванов" gives the stored name expected after a Save. Discard and Cancel
    // both leave the record as it was, but only Cancel keeps the dialog open.
    QTest::newRow("save") << int(QDialogButtonBox::Save) << false << "Ивановааа";
    QTest::newRow("discard") << int(QDialogButtonBox::Discard) << false << "Иванов";
    QTest::newRow("cancel") << int(QDialogButtonBox::Cancel) << true << "Иванов";
}

// The title-bar button takes the road of the dialog's own close button.
void TestAbstractEditDialog::closeAsksWhenEdited()
{
    QFETCH(int, answer);
    QFETCH(bool, staysOpen);
    QFETCH(QString, stored);
    openDialog(documentId);
    typeText(dialog->name, "ааа");
    ModalAnswerer answerer;
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::StandardButton(answer));
    // Called through QWidget so that it is the plain widget close, which delivers a close event
    // just as the title-bar button does.
    static_cast<QWidget *>(dialog.data())->close();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(answerer.seen().first().title, QString());
    // The dialog deletes itself through a deferred delete. Delivering those events now lets the
    // QPointer tell whether the dialog is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(!dialog.isNull(), staysOpen);
    if (staysOpen) {
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->hasUnsavedChanges());
        // Deleted here so that the stored name is read only after the rollback.
        delete dialog;
    }
    QCOMPARE(storedName(documentId), stored);
}

void TestAbstractEditDialog::validationFailureKeepsTransactionAndMark()
{
    openDialog(documentId);
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    dialog->acceptSave = false;
    // The refused save keeps the typed name, the " *" mark and the open transaction, and emits
    // documentsUpdated zero times.
    QVERIFY(!dialog->save());
    QVERIFY(dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба *"));
    QCOMPARE(dialog->name->text(), QString("Иванова"));
    QVERIFY(EditTransaction::isOpen());
    QCOMPARE(updated.count(), 0);

    dialog->acceptSave = true;
    // The second attempt commits both the name and the detail row written before the refusal,
    // which shows the transaction survived the failure.
    QVERIFY(dialog->save());
    delete dialog;
    QCOMPARE(storedName(documentId), QString("Иванова"));
    QCOMPARE(disciplineRows(documentId), 1);
}

void TestAbstractEditDialog::failedWriteKeepsFormMarkAndTransaction_data()
{
    QTest::addColumn<bool>("newRecord");
    QTest::addColumn<QString>("trigger");
    QTest::newRow("update of a stored record") << false << "BEFORE UPDATE";
    QTest::newRow("insert of a new record") << true << "BEFORE INSERT";
}

void TestAbstractEditDialog::failedWriteKeepsFormMarkAndTransaction()
{
    QFETCH(bool, newRecord);
    QFETCH(QString, trigger);
    // The trigger aborts every UPDATE or INSERT on the documents table with its own message, which
    // the error box must then show.
    QCOMPARE(SqlHelpers::run(QString("CREATE TRIGGER refuse %1 ON SpoDocuments BEGIN "
                                     "SELECT RAISE(ABORT, 'запись запрещена'); END")
                                 .arg(trigger)),
             QString());
    // Taken before the dialog opens, so that a successful insert can be checked as exactly one
    // more row.
    const int documentsBefore = SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt();
    openDialog(newRecord ? -1 : documentId);
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    typeText(dialog->name, "Сидоров");
    // Written for the stored document even in the new-record case, to show that the failed
    // statement did not take the transaction's earlier writes with it.
    writeDetailRow(documentId, "Физика");

    ModalAnswerer answerer;
    answerer.expectBox("Ошибка", "Не удалось сохранить изменения.");
    QVERIFY(!dialog->save());
    QVERIFY(answerer.allAnswered());
    QVERIFY(answerer.seen().first().text.contains("запись запрещена"));
    QCOMPARE(updated.count(), 0);
    QVERIFY(dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба *"));
    // A stored record has the typed text appended to "Иванов"; a new record starts from an empty
    // editor.
    QCOMPARE(dialog->name->text(), newRecord ? QString("Сидоров") : QString("ИвановСидоров"));
    QCOMPARE(dialog->editedRecordId(), newRecord ? -1 : documentId);
    QVERIFY(EditTransaction::isOpen());
    // RAISE(ABORT) undoes only the statement that failed, so the detail row written before it is
    // still in the open transaction.
    QCOMPARE(disciplineRows(documentId), 1);

    // Dropped inside the same transaction, so the next save passes without the dialog being
    // reopened.
    QCOMPARE(SqlHelpers::run("DROP TRIGGER refuse"), QString());
    QVERIFY(dialog->save());
    QCOMPARE(updated.count(), 1);
    // Read before the delete, because the guarded pointer is null afterwards.
    const int savedId = dialog->editedRecordId();
    delete dialog;
    QCOMPARE(storedName(savedId), newRecord ? QString("Сидоров") : QString("ИвановСидоров"));
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments").toInt(), documentsBefore + (newRecord ? 1 : 0));
    QCOMPARE(disciplineRows(documentId), 1);
}

// A deferred foreign key makes COMMIT itself fail while SQLite keeps the transaction open.
void TestAbstractEditDialog::failedCommitKeepsEverything()
{
    QCOMPARE(SqlHelpers::run("PRAGMA foreign_keys = ON"), QString());
    // Because the key is deferred, a bad reference is checked only at COMMIT. The writes
    // themselves succeed, and the commit is what fails.
    QCOMPARE(SqlHelpers::run("CREATE TABLE Guard (spoId INTEGER REFERENCES SpoDocuments(spoId) "
                             "DEFERRABLE INITIALLY DEFERRED)"),
             QString());
    openDialog(documentId);
    QSignalSpy updated(dialog.data(), &AbstractEditDialog::documentsUpdated);
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    // No document has spoId 999999, so this row breaks the foreign key when the commit comes.
    QCOMPARE(SqlHelpers::run("INSERT INTO Guard VALUES (999999)"), QString());

    ModalAnswerer answerer;
    answerer.expectBox("Ошибка", "Не удалось сохранить изменения.");
    QVERIFY(!dialog->save());
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.seen().first().text.contains("FOREIGN KEY"), qPrintable(answerer.seen().first().text));
    QCOMPARE(updated.count(), 0);
    QVERIFY(dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба *"));
    QVERIFY(EditTransaction::isOpen());

    // Removing the orphan row is enough for the next commit to succeed with everything written
    // before it.
    QCOMPARE(SqlHelpers::run("DELETE FROM Guard"), QString());
    QVERIFY(dialog->save());
    QCOMPARE(updated.count(), 1);
    delete dialog;
    QCOMPARE(storedName(documentId), QString("Иванова"));
    QCOMPARE(disciplineRows(documentId), 1);
    // Turns foreign keys off again on the connection once the test is done.
    QCOMPARE(SqlHelpers::run("PRAGMA foreign_keys = OFF"), QString());
}

// SQLite ends a transaction by itself after some failed writes (a full disk): until the dialog
// begins the next one nothing may be committed on its own, and the user is told what was lost.
void TestAbstractEditDialog::transactionEndedBySQLiteIsBegunAgainAndSaid()
{
    openDialog(documentId);
    typeText(dialog->name, "а");
    writeDetailRow(documentId, "Физика");
    QSqlQuery end;
    // A ROLLBACK issued behind the dialog's back ends the transaction, as SQLite does by itself
    // after some failed writes.
    QVERIFY(end.exec("ROLLBACK"));
    QVERIFY(!EditTransaction::isOpen());

    QSqlQuery outside;
    // While no transaction is open, a write on the connection is expected to fail rather than be
    // committed on its own.
    QVERIFY(!outside.exec(QString("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (%1, 'Химия')")
                              .arg(documentId)));
    QCOMPARE(disciplineRows(documentId), 0);

    ModalAnswerer answerer;
    answerer.expectBox("Ошибка", "Строки таблиц, записанные после последнего сохранения, сохранить не удалось");
    // Polled, because the dialog notices the ended transaction and shows its box later, from the
    // event loop.
    QTRY_VERIFY(answerer.allAnswered());
    QVERIFY(EditTransaction::isOpen());
    QVERIFY(dialog->hasUnsavedChanges());
    QCOMPARE(dialog->name->text(), QString("Иванова"));
    // Written into the transaction the dialog began again; the delete rolls it back with the
    // unsaved name, leaving 0 rows and "Иванов".
    writeDetailRow(documentId, "Биология");
    delete dialog;
    QCOMPARE(disciplineRows(documentId), 0);
    QCOMPARE(storedName(documentId), QString("Иванов"));
}

void TestAbstractEditDialog::titleMarkComesFromUserEditsOnly()
{
    openDialog(documentId);
    // setText from code leaves the mark unset. Only the user's typing marks line edits.
    dialog->name->setText("Петров");
    QVERIFY(!dialog->hasUnsavedChanges());
    QCOMPARE(dialog->windowTitle(), QString("Проба"));
    typeText(dialog->name, "ых");
    // The Backspace undoes one typed letter, but the typing has already marked the form.
    QTest::keyClick(dialog->name, Qt::Key_Backspace);
    QCOMPARE(dialog->windowTitle(), QString("Проба *"));
    dialog->setWindowTitle("Другое *");
    // The title already ends in " *", so setEdited must not append a second mark. The save then
    // removes the one that is there.
    dialog->setEdited();
    QCOMPARE(dialog->windowTitle(), QString("Другое *"));
    QVERIFY(dialog->save());
    QCOMPARE(dialog->windowTitle(), QString("Другое"));

    // A check box marks on every change of its value, also one made by code.
    dialog->duplicate->setChecked(true);
    QCOMPARE(dialog->windowTitle(), QString("Другое *"));
}

void TestAbstractEditDialog::escapeNeitherClosesNorRejects()
{
    openDialog(documentId);
    QSignalSpy rejected(dialog.data(), &QDialog::rejected);
    // Escape would reject a plain QDialog. Here, after deferred deletes are delivered, the dialog
    // must still exist, be visible and have emitted rejected zero times.
    QTest::keyClick(dialog.data(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(rejected.count(), 0);
}

void TestAbstractEditDialog::printAsksToSaveFirst()
{
    openDialog(documentId);
    typeText(dialog->name, "а");
    ModalAnswerer answerer;
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Cancel);
    // Cancel at the unsaved-changes question stops the print before a PrintDialog is created, and
    // nothing is stored.
    dialog->print();
    QVERIFY(answerer.allAnswered());
    QVERIFY(!dialog->findChild<PrintDialog *>());
    QCOMPARE(storedName(documentId), QString("Иванов"));

    // Save commits the name first, and only then is the report chooser created as the dialog's
    // child.
    answerer.expectBox("", "Данные изменен.", QDialogButtonBox::Save);
    dialog->print();
    QVERIFY(answerer.allAnswered());
    QVERIFY(dialog->findChild<PrintDialog *>());
    QCOMPARE(storedName(documentId), QString("Иванова"));
}

// The record is a diploma with honours; the plain diploma blank asks first.
void TestAbstractEditDialog::declinedBlankMismatchPrintsNothing()
{
    openDialog(documentId);
    QSignalSpy printed(dialog.data(), &AbstractEditDialog::documentPrint);
    ModalAnswerer answerer;
    // Answering No emits documentPrint zero times; answering Yes emits it once, with the report
    // type, the record id and the chooser's two flags.
    for (QDialogButtonBox::StandardButton answer : {QDialogButtonBox::No, QDialogButtonBox::Yes}) {
        dialog->print();
        auto *chooser = dialog->findChild<PrintDialog *>();
        QVERIFY(chooser);
        answerer.expectBox("Внимание!", "Выбран бланк диплома без отличия.", answer);
        emit chooser->reportTypeSelected(ReportList::Diploma, true, false);
        QVERIFY(answerer.allAnswered());
        // Deleted so that findChild on the next pass finds the new chooser and not this one.
        delete chooser;
    }
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first(), (QVariantList{QVariant::fromValue(ReportList::Diploma), documentId, true, false}));

    dialog->print();
    // The honours blank matches the record's excellence flag, so it prints without a question: 2
    // boxes seen, both from the loop.
    emit dialog->findChild<PrintDialog *>()->reportTypeSelected(ReportList::DiplomaWithHonours, false, true);
    QCOMPARE(printed.count(), 2);
    QCOMPARE(answerer.seen().size(), 2);
}

// The supplement and registry editors open over the document editor and share its connection.
void TestAbstractEditDialog::innerDialogLeavesOuterWithATransaction()
{
    openDialog(documentId);
    // The inner editor is a child of the outer one and uses the same connection.
    auto *inner = new ProbeDialog(dialog);
    inner->loadSql(documentId);
    writeDetailRow(documentId, "Физика");
    delete inner;
    // Deleting the inner editor rolls back what was written while it was open, yet a transaction
    // must still be open for the outer one.
    QCOMPARE(disciplineRows(documentId), 0);
    QVERIFY(EditTransaction::isOpen());

    // Written into the transaction left for the outer dialog, so it too is rolled back when that
    // dialog is deleted.
    writeDetailRow(documentId, "Химия");
    delete dialog;
    QCOMPARE(disciplineRows(documentId), 0);
}

void TestAbstractEditDialog::clearFormsEmptiesEditorsButNotTheMark()
{
    openDialog(documentId);
    dialog->duplicate->setChecked(true);
    // Clears the mark the check box set, so the next check shows that clearForms does not set it
    // again.
    dialog->setUnedited();
    dialog->clearForms();
    QCOMPARE(dialog->name->text(), QString());
    // clearForms empties the line edit but leaves the check box as it was.
    QVERIFY(dialog->duplicate->isChecked());
    QVERIFY(!dialog->hasUnsavedChanges());
}

ZV_TEST_MAIN(TestAbstractEditDialog)
#include "tst_abstracteditdialog.moc"
