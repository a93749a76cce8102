/*
 * Tests the organisation's requisites dialog (OptionsDialog) and its directory of commission
 * chairs (BossGuideDialog) against the real database, reading stored values straight from the
 * Variables and Bosses tables. Saves are checked for what they write, for what a later print
 * shows, and for leaving the dialog open with nothing written when SQLite refuses a row. Several
 * tests hold an EditorGuard, which stands in for an open record editor and its EditTransaction.
 * They check that requisite and directory writes are committed on their own, while the editor's
 * pending rows stay open until the editor commits or rolls them back. init reseeds Bosses with two
 * chairs and drops the refuseRegion trigger before each test. Print tests answer message boxes
 * through the ModalAnswerer of a PrintJobRecorder.
 */
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/bossguidedialog.h"
#include "dialogs/documenteditdialog.h"
#include "dialogs/edittransaction.h"
#include "dialogs/optionsdialog.h"
#include "editdialogsetup.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "namedchild.h"
#include "print/printdialog.h"
#include "print/reportlist.h"
#include "printchooser.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTableView>
#include <QtTest>

#include <memory>

// The organisation's requisites and the directory of commission chairs.
class RequisitesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before all slots and init before each one, so every test
    // starts from the same Bosses rows and without the refuseRegion trigger.
    void initTestCase();
    void init();

    void saveWritesEveryKeyAndTheBlankPrintsThem();
    void reopeningShowsWhatWasSaved();
    void cancelStoresNothing();
    void failedWriteKeepsTheDialogOpenAndStoresNothing();
    void noSaveInsideAnotherTransaction();
    // Each _data slot fills rows that the same-named test reads with QFETCH, and Qt Test runs that
    // test once per row.
    void saveBesideAnEditorKeepsItsPendingRows_data();
    void saveBesideAnEditorKeepsItsPendingRows();
    void pendingRowsThatCannotGoBackAreReportedLost();
    void failedWriteBesideAnEditorKeepsItsTransaction();
    void unchangedValuesAreWrittenBackWhole();
    void addingAChairRefillsTheChooserAndKeepsItsText();
    void doubleClickChoosesAChair();
    void renameIsWrittenAtOnce();
    void deletingTheLastChairDisablesDelete();
    void chairChangesBesideAnEditorOutliveItsDiscard();
    void mainWindowMenuOpensTheRequisites();
    void printWarningOpensTheRequisites_data();
    void printWarningOpensTheRequisites();
    void requisitesFromAnEditorsPrintOutliveTheRecord_data();
    void requisitesFromAnEditorsPrintOutliveTheRecord();

private:
    // These helpers are static because they keep no state between tests; each one reads the
    // database or the widgets afresh.
    static QString variable(const QString &name);
    static QPointer<OptionsDialog> openOptions();
    static QPointer<BossGuideDialog> openDirectory(OptionsDialog *options);
    static void saveCity(const QString &city);
    static void askForADiploma(MainWindow &window, QWidget *printFrom);
};

namespace {

// What a record editor holds while it is open: the guard and the connection's transaction.
struct EditorGuard
{
    // The guard is registered with a callback that reports the record, then the transaction is
    // opened. The default of -1 is used where the test needs an editor transaction that holds no
    // rows of its own.
    explicit EditorGuard(int record = -1)
    {
        EditTransaction::holdGuard(this, [record]() { return record; });
        EditTransaction::ensureOpen();
    }
    // The destructor rolls back before it releases the guard, which is the reverse of the
    // constructor. Anything still pending is discarded when the scope ends, so a test that wants
    // the record saved commits inside the scope (see saveBesideAnEditorKeepsItsPendingRows).
    ~EditorGuard()
    {
        EditTransaction::rollback();
        EditTransaction::releaseGuard(this);
    }
};

// Sets the line edit's text directly rather than typing it. The dialog sees only the final value,
// with no key events.
void setText(QObject *dialog, const char *name, const QString &text)
{
    QLineEdit *edit = child<QLineEdit>(dialog, name);
    edit->setText(text);
}

// Rows for a test whose record is either saved or discarded once the requisites are stored.
void recordSavedOrDiscarded()
{
    // Both the pending-rows test and the print-from-editor test use these two rows, so each runs
    // once ending in a commit and once ending in a rollback of the editor's transaction.
    QTest::addColumn<bool>("recordSaved");
    QTest::newRow("record saved") << true;
    QTest::newRow("record discarded") << false;
}

// Lists the chair chooser's items in display order. An empty combo gives an empty list, which
// deletingTheLastChairDisablesDelete compares against.
QStringList chairsInChooser(OptionsDialog *options)
{
    QStringList items;
    QComboBox *combo = child<QComboBox>(options, "lineEditBoss_2");
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

}

// When PrintOutput::startPrintTestCase returns false, the templates are not installed and this
// returns without a failure.
void RequisitesTest::initTestCase()
{
    if (!PrintOutput::startPrintTestCase())
        return;
    QString failed;
    // installDefaultTemplates fills failed with its reason, which becomes the failure message.
    QVERIFY2(PrintOutput::installDefaultTemplates(&failed), qPrintable(failed));
}

void RequisitesTest::init()
{
    // Opened again after a test's main window freed it.
    QVERIFY(Database::init());
    // Bosses is emptied and reseeded so every test sees exactly two chairs, with bossId in the
    // order listed. Tests rely on this when they compare the count "2" or lists ordered by bossId.
    QCOMPARE(SqlHelpers::run("DELETE FROM Bosses"), QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO Bosses (bossFio) VALUES ('Кузнецова Мария Петровна'), "
                             "('Орлов Пётр Ильич')"),
             QString());
    // A failing QVERIFY or QCOMPARE returns from its test before that test's own DROP TRIGGER
    // runs. Dropping the trigger here stops it from refusing writes in the tests that follow.
    QCOMPARE(SqlHelpers::run("DROP TRIGGER IF EXISTS refuseRegion"), QString());
}

void RequisitesTest::mainWindowMenuOpensTheRequisites()
{
    // The last started version is set to the current one and a start marker is stored before the
    // MainWindow is built. Every test here that constructs a main window takes these same three
    // steps.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    MainWindowStart::storeMarker();
    MainWindow window;
    QVERIFY(MainWindowStart::waitForSettings(window));
    auto *settings = window.findChild<QAction *>(QStringLiteral("actionSettings"));
    QVERIFY(settings);
    QCOMPARE(settings->text(), QStringLiteral("Настройки"));
    // The action is triggered twice, and two dialogs must then exist. Each trigger therefore
    // builds a new OptionsDialog under the window instead of reusing one.
    settings->trigger();
    settings->trigger();
    const QList<OptionsDialog *> opened = window.findChildren<OptionsDialog *>();
    QCOMPARE(opened.size(), 2);
    QVERIFY(opened.first()->isVisible());
    QCOMPARE(opened.first()->windowTitle(), QStringLiteral("Настройки"));
    QCOMPARE(opened.first()->windowModality(), Qt::ApplicationModal);
    QCOMPARE(child<QLineEdit>(opened.first(), "lineEditCity")->text(), variable("City"));
    for (OptionsDialog *options : opened)
        child<QPushButton>(options, "pushButtonCancel")->click();
    // The dialogs are only gone once DeferredDelete events are flushed, so they are deleted later
    // rather than at the moment Cancel is clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.findChildren<OptionsDialog *>().isEmpty());

    // A diploma asked for without the college's name: the user goes to "Настройки" instead.
    const QString orgName = variable("OrgName_1");
    // A blank organisation name makes the diploma print stop with a warning. The recorder answers
    // that warning by pressing the button that opens the requisites.
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), QString()));
    PrintJobRecorder recorder;
    recorder.attach(*window.printEngine());
    recorder.answerer().expectBoxButton(QStringLiteral("Внимание!"), QStringLiteral("• Название организации"),
                                        QStringLiteral("Открыть «Настройки»"));
    window.printEngine()->onDocumentPrint(ReportList::Diploma, PrintFixture::ivanov, false, false);
    QVERIFY(recorder.answerer().allAnswered());
    // No print job is recorded. The requisites dialog is waited for with QTRY_COMPARE because it
    // opens later, through the event loop.
    QVERIFY(recorder.jobs().isEmpty());
    QTRY_COMPARE(window.findChildren<OptionsDialog *>().size(), 1);
    OptionsDialog *options = window.findChildren<OptionsDialog *>().first();
    QVERIFY(options->isVisible());
    child<QPushButton>(options, "pushButtonCancel")->click();
    // Restores the name saved at the start. A failed check above returns before this line, and the
    // value then stays blank.
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), orgName));
}

// Reads one stored requisite straight from Variables, bypassing the dialog, so the checks see what
// is actually committed.
QString RequisitesTest::variable(const QString &name)
{
    return SqlHelpers::scalar(QStringLiteral("SELECT Value FROM Variables WHERE Name = '%1'").arg(name));
}

// The dialog has no parent and is shown rather than executed, so the test keeps control while it
// is open. The QPointer goes null once the dialog deletes itself, which tests wait for with
// QTRY_VERIFY.
QPointer<OptionsDialog> RequisitesTest::openOptions()
{
    QPointer<OptionsDialog> options = new OptionsDialog;
    options->show();
    return options;
}

// The city typed into the requisites and saved: no box speaks, and the dialog goes.
void RequisitesTest::saveCity(const QString &city)
{
    QPointer<OptionsDialog> options = openOptions();
    setText(options, "lineEditCity", city);
    // The answerer is created before the click so that any box the save raises is captured. A box
    // that nobody expected ends up in unexpected().
    ModalAnswerer answerer;
    child<QPushButton>(options, "pushButtonSave")->click();
    QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
    // Waits until the dialog has deleted itself after a successful save.
    QTRY_VERIFY(options.isNull());
}

// Clicking the button creates the directory dialog as a child of options. findChild returns null
// if none appears, and callers check for that.
QPointer<BossGuideDialog> RequisitesTest::openDirectory(OptionsDialog *options)
{
    child<QPushButton>(options, "pushButtonBossGuide")->click();
    return options->findChild<BossGuideDialog *>();
}

void RequisitesTest::saveWritesEveryKeyAndTheBlankPrintsThem()
{
    QPointer<OptionsDialog> options = openOptions();
    // Counts the updateOptions emissions. A successful save emits exactly one, and a refused save
    // emits none (see failedWriteKeepsTheDialogOpenAndStoresNothing).
    QSignalSpy updated(options.data(), &OptionsDialog::updateOptions);
    // The quotes inside the name check that a value with apostrophes is stored exactly as typed.
    setText(options, "lineEditOrgName_1", QStringLiteral("Колледж 'Связь' имени А.С. Попова"));
    setText(options, "lineEditCity", QStringLiteral("г. Череповец"));
    setText(options, "lineEditBoss_1", QStringLiteral("Белов Игорь Олегович"));
    // A chair who is not in the directory is stored as typed.
    QComboBox *chair = child<QComboBox>(options, "lineEditBoss_2");
    // The trailing space is part of the value compared on the Boss_2 line below, so a chair typed
    // outside the directory is stored without trimming.
    chair->lineEdit()->setText(QStringLiteral("Зайцева Ольга Юрьевна "));
    setText(options, "lineEditRegionCode", QStringLiteral("35"));
    // Date is stored to whole seconds, so the lower bound is set one second early. For example, if
    // the click happens at 10:00:00.700, the stored value 10:00:00 is still not before
    // 09:59:59.700; with no margin, the comparison against 10:00:00.700 would fail.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    child<QPushButton>(options, "pushButtonSave")->click();

    QCOMPARE(updated.count(), 1);
    QTRY_VERIFY(options.isNull());
    QCOMPARE(variable("OrgName_1"), QStringLiteral("Колледж 'Связь' имени А.С. Попова"));
    QCOMPARE(variable("City"), QStringLiteral("г. Череповец"));
    QCOMPARE(variable("Boss_1"), QStringLiteral("Белов Игорь Олегович"));
    QCOMPARE(variable("Boss_2"), QStringLiteral("Зайцева Ольга Юрьевна "));
    QCOMPARE(variable("RegionCode"), QStringLiteral("35"));
    // A Date stored in any other format parses to an invalid QDateTime and fails the check below.
    const QDateTime written = QDateTime::fromString(variable("Date"), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    QVERIFY2(written.isValid() && written >= before && written <= QDateTime::currentDateTime(),
             qPrintable(variable("Date")));

    // The recorder is held in a unique_ptr so it can be handed to PrintJobRecorder::finish at the
    // end.
    std::unique_ptr<PrintJobRecorder> recorder(new PrintJobRecorder);
    // A standalone Engine with no dialog or window prints the blank, so the expected texts below
    // can only come from the stored values.
    Engine engine;
    recorder->attach(engine);
    engine.onDocumentPrint(ReportList::Diploma, PrintFixture::ivanov, false, false);
    const QStringList pdfs = recorder->printedFiles();
    QCOMPARE(pdfs.size(), 1);
    const QString text = PrintOutput::pdfText(pdfs.first()).simplified();
    // Full names are expected on the blank as a surname followed by initials.
    for (const char *expected : {"Колледж 'Связь' имени А.С. Попова", "г. Череповец", "Белов И.О.", "Зайцева О.Ю."})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), qPrintable(QString::fromUtf8(expected) + " in " + text));
    PrintJobRecorder::finish(recorder);
}

void RequisitesTest::reopeningShowsWhatWasSaved()
{
    // Writes fixed values directly into Variables, so what the dialog shows comes from the table
    // and not from an earlier save.
    QCOMPARE(SqlHelpers::run("INSERT OR REPLACE INTO Variables VALUES ('Date', '2020-01-02 03:04:05'), "
                             "('Boss_2', 'Орлов Пётр Ильич'), ('City', 'г. Тотьма')"),
             QString());
    QPointer<OptionsDialog> options = openOptions();
    QCOMPARE(child<QLineEdit>(options, "lineEditDate")->text(), QStringLiteral("2020-01-02 03:04:05"));
    QVERIFY(child<QLineEdit>(options, "lineEditDate")->isReadOnly());
    QCOMPARE(child<QComboBox>(options, "lineEditBoss_2")->currentText(), QStringLiteral("Орлов Пётр Ильич"));
    QCOMPARE(child<QLineEdit>(options, "lineEditCity")->text(), QStringLiteral("г. Тотьма"));
    // The chooser holds the directory's chairs in the order they were seeded.
    QCOMPARE(chairsInChooser(options),
             (QStringList{"Кузнецова Мария Петровна", "Орлов Пётр Ильич"}));

    // Saving unchanged values still writes the date anew.
    child<QPushButton>(options, "pushButtonSave")->click();
    // The date changes even though no field was edited, because each save stamps the current time.
    QVERIFY(variable("Date") != QStringLiteral("2020-01-02 03:04:05"));
    QCOMPARE(variable("City"), QStringLiteral("г. Тотьма"));
}

void RequisitesTest::cancelStoresNothing()
{
    const QString city = variable("City");
    QPointer<OptionsDialog> options = openOptions();
    setText(options, "lineEditCity", QStringLiteral("г. Сокол"));
    child<QPushButton>(options, "pushButtonCancel")->click();
    QTRY_VERIFY(options.isNull());
    QCOMPARE(variable("City"), city);
}

void RequisitesTest::failedWriteKeepsTheDialogOpenAndStoresNothing()
{
    // The trigger refuses only the RegionCode row. OrgName_1 and Date are checked below to be
    // unchanged, so the checks require that a refused save leaves none of the values written.
    QCOMPARE(SqlHelpers::run("CREATE TRIGGER refuseRegion BEFORE INSERT ON Variables WHEN NEW.Name = 'RegionCode' "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
             QString());
    const QString org = variable("OrgName_1");
    const QString date = variable("Date");
    QPointer<OptionsDialog> options = openOptions();
    QSignalSpy updated(options.data(), &OptionsDialog::updateOptions);
    setText(options, "lineEditOrgName_1", QStringLiteral("Другое название"));
    setText(options, "lineEditRegionCode", QStringLiteral("29"));

    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить настройки"));
    child<QPushButton>(options, "pushButtonSave")->click();
    QVERIFY(answerer.allAnswered());
    // The box names the cause SQLite gave.
    QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("disk full")), qPrintable(answerer.seen().first().text));
    QCOMPARE(updated.count(), 0);
    // Flushing deferred deletes here means a dialog that had scheduled its own deletion would now
    // be gone, so the next lines prove the dialog stayed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!options.isNull());
    QVERIFY(options->isVisible());
    QCOMPARE(child<QLineEdit>(options, "lineEditOrgName_1")->text(), QStringLiteral("Другое название"));
    // None of the six values is half-written.
    QCOMPARE(variable("OrgName_1"), org);
    QCOMPARE(variable("Date"), date);

    // With the trigger dropped, the same open dialog saves the values still typed into it.
    QCOMPARE(SqlHelpers::run("DROP TRIGGER refuseRegion"), QString());
    child<QPushButton>(options, "pushButtonSave")->click();
    QCOMPARE(updated.count(), 1);
    QCOMPARE(variable("OrgName_1"), QStringLiteral("Другое название"));
    QCOMPARE(variable("RegionCode"), QStringLiteral("29"));
}

// Its values would be committed or thrown away with someone else's work.
void RequisitesTest::noSaveInsideAnotherTransaction()
{
    const QString city = variable("City");
    QPointer<OptionsDialog> options = openOptions();
    setText(options, "lineEditCity", QStringLiteral("г. Вельск"));
    // A transaction opened directly on the default connection, outside EditTransaction, makes the
    // save refuse with a box.
    QVERIFY(QSqlDatabase::database().transaction());

    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить настройки"));
    child<QPushButton>(options, "pushButtonSave")->click();
    QVERIFY(answerer.allAnswered());
    QVERIFY(answerer.seen().first().text.contains(QStringLiteral("другой записи")));
    // Once the outside transaction ends, the same click on Save succeeds.
    QVERIFY(QSqlDatabase::database().rollback());
    QCOMPARE(variable("City"), city);

    child<QPushButton>(options, "pushButtonSave")->click();
    QCOMPARE(variable("City"), QStringLiteral("г. Вельск"));
}

void RequisitesTest::saveBesideAnEditorKeepsItsPendingRows_data()
{
    recordSavedOrDiscarded();
}

// The requisites are stored on their own; the record's rows written before them stay pending in the
// editor's transaction, to be saved or discarded with the record, and no box speaks of them.
void RequisitesTest::saveBesideAnEditorKeepsItsPendingRows()
{
    QFETCH(bool, recordSaved);
    const QString city = variable("City");
    // The original name and subject count are captured so the expected values and the cleanup can
    // be worked out from them.
    const QString name = SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments WHERE spoId = 1");
    const QString subjects = SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1");
    {
        EditorGuard editor(1);
        // These two writes run inside the editor's transaction and stay uncommitted while the city
        // is saved.
        QCOMPARE(SqlHelpers::run("UPDATE SpoDocuments SET fio1 = 'Петренко' WHERE spoId = 1"), QString());
        QCOMPARE(SqlHelpers::run("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (1, 'Черчение')"),
                 QString());
        saveCity(QStringLiteral("г. Вельск"));
        // After saving the city, the editor's transaction is still open and has not been reported
        // lost.
        QVERIFY(EditTransaction::isOpen());
        QVERIFY(!EditTransaction::wasLost());
        // The pending rows are still visible on the connection after the requisites were
        // committed.
        QCOMPARE(SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments WHERE spoId = 1"), QStringLiteral("Петренко"));
        QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1 AND "
                                    "disciplineName = 'Черчение'"),
                 QStringLiteral("1"));
        if (recordSaved)
            QVERIFY(EditTransaction::commit(nullptr));
    }
    // Lets queued notifications be delivered before wasLost is checked.
    QCoreApplication::processEvents();
    QVERIFY(!EditTransaction::wasLost());
    QCOMPARE(variable("City"), QStringLiteral("г. Вельск"));
    QCOMPARE(SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments WHERE spoId = 1"),
             recordSaved ? QStringLiteral("Петренко") : name);
    // If subjects was "12", the expected count is "13" when the record is saved and "12" when it
    // is discarded.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"),
             QString::number(subjects.toInt() + (recordSaved ? 1 : 0)));
    // Cleanup runs only when every check above passed.
    QCOMPARE(SqlHelpers::run("DELETE FROM DisciplineDetails WHERE disciplineName = 'Черчение'"), QString());
    QVERIFY(Database::setVariable(QStringLiteral("City"), city));
    QCOMPARE(SqlHelpers::run(QStringLiteral("UPDATE SpoDocuments SET fio1 = '%1' WHERE spoId = 1").arg(name)),
             QString());
}

// SQLite refuses the record's rows in the editor's new transaction: the requisites stay stored, and
// the editor hears that its transaction was lost, as when SQLite ends one by itself.
void RequisitesTest::pendingRowsThatCannotGoBackAreReportedLost()
{
    const QString city = variable("City");
    // The trigger fires only once City is the new value. The insert made just below still passes,
    // and the row fails only when it is written again after the city save, in the editor's new
    // transaction.
    QCOMPARE(SqlHelpers::run("CREATE TRIGGER refuseRegion BEFORE INSERT ON DisciplineDetails WHEN "
                             "(SELECT Value FROM Variables WHERE Name = 'City') = 'г. Кириллов' "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
             QString());
    {
        EditorGuard editor(1);
        // Watches for the lost signal that the editor would receive.
        QSignalSpy lost(EditTransaction::Watch::instance(), &EditTransaction::Watch::lost);
        QCOMPARE(SqlHelpers::run("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (1, 'Черчение')"),
                 QString());
        saveCity(QStringLiteral("г. Кириллов"));
        QVERIFY(EditTransaction::wasLost());
        // QTRY_COMPARE is used because the lost signal may arrive through the event loop.
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!EditTransaction::isOpen());
    }
    QCOMPARE(variable("City"), QStringLiteral("г. Кириллов"));
    // The pending row is gone, while the city stays committed.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE disciplineName = 'Черчение'"),
             QStringLiteral("0"));
    QCOMPARE(SqlHelpers::run("DROP TRIGGER refuseRegion"), QString());
    QVERIFY(Database::setVariable(QStringLiteral("City"), city));
}

// A write refused beside an empty editor transaction stores nothing and leaves the editor its transaction.
void RequisitesTest::failedWriteBesideAnEditorKeepsItsTransaction()
{
    QCOMPARE(SqlHelpers::run("CREATE TRIGGER refuseRegion BEFORE INSERT ON Variables WHEN NEW.Name = 'RegionCode' "
                             "BEGIN SELECT RAISE(ABORT, 'disk full'); END"),
             QString());
    const QString org = variable("OrgName_1");
    {
        // Uses the default record, so the editor's transaction has no rows of its own.
        EditorGuard editor;
        QPointer<OptionsDialog> options = openOptions();
        setText(options, "lineEditOrgName_1", QStringLiteral("Другое название"));
        setText(options, "lineEditRegionCode", QStringLiteral("29"));
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить настройки"));
        child<QPushButton>(options, "pushButtonSave")->click();
        QVERIFY(answerer.allAnswered());
        // The refused save leaves the dialog open and keeps the editor's transaction open and not
        // lost.
        QVERIFY(options && options->isVisible());
        QVERIFY(EditTransaction::isOpen());
        QVERIFY(!EditTransaction::wasLost());
        QCOMPARE(variable("OrgName_1"), org);
        // The dialog is deleted inside the scope, so it is gone before the guard rolls back and
        // releases.
        delete options;
    }
    QCOMPARE(variable("OrgName_1"), org);
    QCOMPARE(SqlHelpers::run("DROP TRIGGER refuseRegion"), QString());
}

// A line edit shows at most 32,767 characters; a value nobody edited keeps all of its own.
void RequisitesTest::unchangedValuesAreWrittenBackWhole()
{
    // The name is 8 + 100000 = 100008 characters and the chair 40000, both beyond the 32767 a
    // QLineEdit holds by default. If either were read back from its field, it would be stored cut
    // to 32767 characters.
    const QString longName = QStringLiteral("Колледж ") + QString(100000, QChar(0x0436));
    const QString longChair = QString(40000, QChar(0x0447));
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), longName));
    QVERIFY(Database::setVariable(QStringLiteral("Boss_2"), longChair));
    QPointer<OptionsDialog> options = openOptions();
    // Only the city is edited, so the long values must come back unchanged even though the dialog
    // displayed them shortened.
    setText(options, "lineEditCity", QStringLiteral("г. Онега"));
    child<QPushButton>(options, "pushButtonSave")->click();
    QTRY_VERIFY(options.isNull());
    QCOMPARE(variable("OrgName_1"), longName);
    QCOMPARE(variable("Boss_2"), longChair);
    QCOMPARE(variable("City"), QStringLiteral("г. Онега"));
}

void RequisitesTest::addingAChairRefillsTheChooserAndKeepsItsText()
{
    QPointer<OptionsDialog> options = openOptions();
    QComboBox *chooser = child<QComboBox>(options, "lineEditBoss_2");
    // The text is set by hand and is not one of the directory's chairs. Refilling the chooser
    // after an addition must keep it.
    chooser->setCurrentText(QStringLiteral("Набранный вручную"));
    QPointer<BossGuideDialog> directory = openDirectory(options);
    QVERIFY(directory);
    QVERIFY(directory->isVisible());
    QCOMPARE(directory->windowTitle(), QStringLiteral("Справочник председателей"));

    QPushButton *add = child<QPushButton>(directory, "pushButtonAdd");
    add->click();  // nothing typed: nothing added
    // The count stays at the seeded two.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Bosses"), QStringLiteral("2"));
    child<QLineEdit>(directory, "lineEdit")->setText(QStringLiteral("Андреев Андрей Андреевич"));
    add->click();
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Bosses WHERE bossFio = 'Андреев Андрей Андреевич'"),
             QStringLiteral("1"));
    // The input line is cleared after a successful addition.
    QCOMPARE(child<QLineEdit>(directory, "lineEdit")->text(), QString());
    QVERIFY(chairsInChooser(options).contains(QStringLiteral("Андреев Андрей Андреевич")));
    QCOMPARE(chooser->currentText(), QStringLiteral("Набранный вручную"));
    QTableView *view = child<QTableView>(directory, "tableView");
    // The added chair becomes the current row.
    QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Андреев Андрей Андреевич"));
    // Only the first column is hidden. The names sit in column 1, which every test indexes.
    QVERIFY(view->isColumnHidden(0));
    options->close();
}

void RequisitesTest::doubleClickChoosesAChair()
{
    QPointer<OptionsDialog> options = openOptions();
    QPointer<BossGuideDialog> directory = openDirectory(options);
    QTableView *view = child<QTableView>(directory, "tableView");
    // The window must be exposed before visualRect and mouse events give usable positions.
    QVERIFY(QTest::qWaitForWindowExposed(directory));
    // match searches column 1 from row 0. value(0) gives an invalid index when nothing matches,
    // which the next check catches.
    const QModelIndex orlov = view->model()->match(view->model()->index(0, 1), Qt::DisplayRole,
                                                   QStringLiteral("Орлов Пётр Ильич")).value(0);
    QVERIFY(orlov.isValid());
    const QPoint centre = view->visualRect(orlov).center();
    // A single click selects the row first, then the double-click chooses it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    // Choosing a chair closes the directory by itself.
    QTRY_VERIFY(directory.isNull());
    QCOMPARE(child<QComboBox>(options, "lineEditBoss_2")->currentText(), QStringLiteral("Орлов Пётр Ильич"));
    options->close();
}

void RequisitesTest::renameIsWrittenAtOnce()
{
    QPointer<OptionsDialog> options = openOptions();
    QPointer<BossGuideDialog> directory = openDirectory(options);
    // The directory is made the active window so that the editor's focus is real and can be
    // checked below.
    QApplication::setActiveWindow(directory);
    QTableView *view = child<QTableView>(directory, "tableView");
    const QModelIndex first = view->model()->index(0, 1);
    view->setCurrentIndex(first);
    // indexWidget returns the editor that edit() opened on the cell. It is null if no editor
    // opened.
    view->edit(first);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(first));
    QVERIFY(editor);
    editor->setFocus();
    editor->setText(QStringLiteral("Кузнецова-Левина Мария Петровна"));
    QCOMPARE(QApplication::focusWidget(), editor);
    // Finished by pressing Close, not Return and not by choosing another row.
    QTest::mouseClick(child<QPushButton>(directory, "pushButtonClose"), Qt::LeftButton);
    QTRY_VERIFY(directory.isNull());
    // The renamed row keeps its bossId, so it stays first.
    QCOMPARE(SqlHelpers::column("SELECT bossFio FROM Bosses ORDER BY bossId"),
             (QStringList{"Кузнецова-Левина Мария Петровна", "Орлов Пётр Ильич"}));
    QVERIFY(chairsInChooser(options).contains(QStringLiteral("Кузнецова-Левина Мария Петровна")));
    options->close();
}

void RequisitesTest::deletingTheLastChairDisablesDelete()
{
    // Leaves a single chair.
    QCOMPARE(SqlHelpers::run("DELETE FROM Bosses WHERE bossFio LIKE 'Орлов%'"), QString());
    QPointer<OptionsDialog> options = openOptions();
    QPointer<BossGuideDialog> directory = openDirectory(options);
    QTableView *view = child<QTableView>(directory, "tableView");
    QPushButton *remove = child<QPushButton>(directory, "pushButtonDelete");
    // Delete stays disabled until a row is current.
    QVERIFY(!remove->isEnabled());
    view->setCurrentIndex(view->model()->index(0, 1));
    QVERIFY(remove->isEnabled());

    // The first confirmation is answered with Cancel, so one chair is left. The second expectation
    // gives no button and ends with the row deleted, as the count then shows.
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"),
                       QDialogButtonBox::Cancel);
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"));
    remove->click();
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Bosses"), QStringLiteral("1"));
    remove->click();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Bosses"), QStringLiteral("0"));
    // With the table empty, Delete is disabled again and the chooser is empty.
    QVERIFY(!remove->isEnabled());
    QCOMPARE(chairsInChooser(options), QStringList());
    options->close();
}

// Added, renamed and deleted while a record is open with a row of its own pending: each change is
// stored on its own, the record's row stays pending, and the record's discard takes none of them.
void RequisitesTest::chairChangesBesideAnEditorOutliveItsDiscard()
{
    const QString subjects = SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1");
    {
        EditorGuard editor(1);
        QCOMPARE(SqlHelpers::run("INSERT INTO DisciplineDetails (spoId, disciplineName) VALUES (1, 'Черчение')"),
                 QString());
        QPointer<OptionsDialog> options = openOptions();
        QPointer<BossGuideDialog> directory = openDirectory(options);
        QApplication::setActiveWindow(directory);
        ModalAnswerer answerer;
        // These dialog windows appearing are not counted as unexpected boxes.
        answerer.tolerate("OptionsDialog");
        answerer.tolerate("BossGuideDialog");
        answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("удалить выделенную строку"));
        child<QLineEdit>(directory, "lineEdit")->setText(QStringLiteral("Андреев Андрей Андреевич"));
        child<QPushButton>(directory, "pushButtonAdd")->click();

        QTableView *view = child<QTableView>(directory, "tableView");
        const QModelIndex first = view->model()->index(0, 1);
        view->setCurrentIndex(first);
        view->edit(first);
        auto *rename = qobject_cast<QLineEdit *>(view->indexWidget(first));
        QVERIFY(rename);
        rename->setFocus();
        rename->setText(QStringLiteral("Кузнецова-Левина Мария Петровна"));
        // Return finishes the edit. QTRY_COMPARE then waits for the rename to reach the table.
        QTest::keyClick(rename, Qt::Key_Return);
        QTRY_COMPARE(SqlHelpers::scalar("SELECT bossFio FROM Bosses ORDER BY bossId LIMIT 1"),
                     QStringLiteral("Кузнецова-Левина Мария Петровна"));

        // After the rename, row 1 holds the second seeded chair, which the next check confirms
        // before deleting it.
        view->setCurrentIndex(view->model()->index(1, 1));
        QCOMPARE(view->currentIndex().data().toString(), QStringLiteral("Орлов Пётр Ильич"));
        child<QPushButton>(directory, "pushButtonDelete")->click();
        QVERIFY(answerer.allAnswered());
        QVERIFY2(answerer.unexpected().isEmpty(), qPrintable(answerer.unexpected().join('\n')));
        QStringList chosenFrom = chairsInChooser(options);
        chosenFrom.sort();
        QCOMPARE(chosenFrom, (QStringList{"Андреев Андрей Андреевич", "Кузнецова-Левина Мария Петровна"}));
        QVERIFY(EditTransaction::isOpen());
        // The editor's row is still pending, one above the starting count.
        QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"),
                 QString::number(subjects.toInt() + 1));
        // Deleting the dialog inside the scope removes it before the guard's rollback.
        delete options;
    }
    // After the rollback, the rename and the addition remain and the deletion holds, listed in
    // bossId order.
    QCOMPARE(SqlHelpers::column("SELECT bossFio FROM Bosses ORDER BY bossId"),
             (QStringList{"Кузнецова-Левина Мария Петровна", "Андреев Андрей Андреевич"}));
    // The editor's pending row was rolled back.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"), subjects);
}

void RequisitesTest::printWarningOpensTheRequisites_data()
{
    QTest::addColumn<bool>("fromEditor");
    QTest::newRow("list") << false;
    QTest::newRow("editor") << true;
}

// The print dialog goes once a blank is chosen; "Настройки" stays open over the window the print
// was asked from, stores what is typed (the editor's transaction notwithstanding), and the print
// goes on with it.
void RequisitesTest::printWarningOpensTheRequisites()
{
    QFETCH(bool, fromEditor);
    // The name is kept for restoring and then blanked, so the print stops with the warning.
    const QString orgName = variable("OrgName_1");
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), QString()));
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    MainWindowStart::storeMarker();
    MainWindow window;
    QVERIFY(MainWindowStart::waitForSettings(window));
    // Defaults to the main window; in the editor row it becomes the record editor.
    QWidget *printFrom = &window;
    QPointer<DocumentEditDialog> editor;
    if (fromEditor) {
        // Emitting the table's signal opens the editor for PrintFixture::ivanov, as a click on
        // that row would.
        emit window.documentsTable()->documentClicked(PrintFixture::ivanov);
        editor = window.findChild<DocumentEditDialog *>();
        QVERIFY(editor && editor->isVisible());
        QVERIFY(waitForEditDialogSetUp(editor));
        printFrom = editor;
    }
    PrintJobRecorder recorder;
    recorder.attach(*window.printEngine());
    // Windows of these classes appearing are tolerated; only boxes are checked against
    // expectations.
    for (const char *className : {"DocumentEditDialog", "PrintDialog", "OptionsDialog"})
        recorder.answerer().tolerate(className);
    recorder.answerer().expectBoxButton(QStringLiteral("Внимание!"), QStringLiteral("• Название организации"),
                                        QStringLiteral("Открыть «Настройки»"));
    askForADiploma(window, printFrom);
    QVERIFY(recorder.answerer().allAnswered());
    QVERIFY(recorder.jobs().isEmpty());
    // Left to the event loop: the request and the print dialog's deletion come in the user's order.
    QTRY_COMPARE(printFrom->findChildren<OptionsDialog *>().size(), 1);
    QPointer<OptionsDialog> options = printFrom->findChildren<OptionsDialog *>().first();
    // Flushing deferred deletes lets the check below see the print dialog already gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!printFrom->findChild<PrintDialog *>());
    QVERIFY(options && options->isVisible());
    // The requisites dialog is parented to the window the print came from and is the active modal
    // widget there.
    QCOMPARE(options->parentWidget(), printFrom);
    QCOMPARE(QApplication::activeModalWidget(), options.data());
    const QString typed = QStringLiteral("ГБПОУ «Колледж питания»");
    setText(options, "lineEditOrgName_1", typed);
    child<QPushButton>(options, "pushButtonSave")->click();
    QTRY_VERIFY(options.isNull());
    QVERIFY2(recorder.answerer().unexpected().isEmpty(), qPrintable(recorder.answerer().unexpected().join('\n')));
    // In the editor row, the editor is still open and its transaction stays open after the save.
    if (editor) {
        QVERIFY(editor->isVisible());
        QVERIFY(EditTransaction::isOpen());
    }
    // The print asked for goes on with what was stored.
    QTRY_COMPARE(recorder.printedFiles().size(), 1);
    const QStringList printed = recorder.printedFiles();
    QCOMPARE(printed.size(), 1);
    QVERIFY(PrintOutput::pdfText(printed.first()).contains(QStringLiteral("Колледж питания")));
    QVERIFY(recorder.answerer().unexpected().isEmpty());
    // Closing the editor rolls its transaction back: the requisites were committed on their own.
    delete editor;
    QCOMPARE(variable("OrgName_1"), typed);
    // Restores the original name, which is reached only if every check passed.
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), orgName));
}

void RequisitesTest::requisitesFromAnEditorsPrintOutliveTheRecord_data()
{
    recordSavedOrDiscarded();
}

// From the editor's print through the warning, "Настройки" and the directory of chairs: the new chair,
// the chosen chair and the name are stored on their own and stay whatever becomes of the record,
// the print goes on, and the record's own edit is saved or discarded as the clerk answers.
void RequisitesTest::requisitesFromAnEditorsPrintOutliveTheRecord()
{
    QFETCH(bool, recordSaved);
    const QString orgName = variable("OrgName_1");
    const QString chair = variable("Boss_2");
    // The record's profession is captured so the edit's expected value and the cleanup can be
    // derived from it.
    const QString profession = SqlHelpers::scalar(
        QStringLiteral("SELECT professionName FROM SpoDocuments WHERE spoId = %1").arg(PrintFixture::ivanov));
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), QString()));
    QVERIFY(Database::setVariable(QStringLiteral("Boss_2"), QString()));
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    MainWindowStart::storeMarker();
    MainWindow window;
    QVERIFY(MainWindowStart::waitForSettings(window));
    // Opens the editor for PrintFixture::ivanov, from which the print is then asked for.
    emit window.documentsTable()->documentClicked(PrintFixture::ivanov);
    QPointer<DocumentEditDialog> editor = window.findChild<DocumentEditDialog *>();
    QVERIFY(editor && editor->isVisible());
    QVERIFY(waitForEditDialogSetUp(editor));

    PrintJobRecorder recorder;
    recorder.attach(*window.printEngine());
    for (const char *className : {"DocumentEditDialog", "PrintDialog", "OptionsDialog", "BossGuideDialog"})
        recorder.answerer().tolerate(className);
    recorder.answerer().expectBoxButton(QStringLiteral("Внимание!"), QStringLiteral("• Название организации"),
                                        QStringLiteral("Открыть «Настройки»"));
    askForADiploma(window, editor);
    QTRY_COMPARE(editor->findChildren<OptionsDialog *>().size(), 1);
    QPointer<OptionsDialog> options = editor->findChildren<OptionsDialog *>().first();
    // Waits until the dialog is on screen, because the steps below use real mouse clicks.
    QVERIFY(QTest::qWaitForWindowExposed(options));

    QTest::mouseClick(child<QPushButton>(options, "pushButtonBossGuide"), Qt::LeftButton);
    QPointer<BossGuideDialog> directory = options->findChild<BossGuideDialog *>();
    QVERIFY(directory && directory->isVisible());
    const QString newChair = QStringLiteral("Соколова Анна Викторовна");
    // typeText enters the text key by key, as a user would.
    typeText(child<QLineEdit>(directory, "lineEdit"), newChair);
    QTest::mouseClick(child<QPushButton>(directory, "pushButtonAdd"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(directory, "pushButtonClose"), Qt::LeftButton);
    QTRY_VERIFY(directory.isNull());
    QComboBox *chooser = child<QComboBox>(options, "lineEditBoss_2");
    QVERIFY(chairsInChooser(options).contains(newChair));
    // Chooses the newly added chair from the refilled chooser.
    chooser->setCurrentIndex(chooser->findText(newChair));
    const QString typed = QStringLiteral("ГБПОУ «Колледж связи»");
    typeText(child<QLineEdit>(options, "lineEditOrgName_1"), typed);
    QTest::mouseClick(child<QPushButton>(options, "pushButtonSave"), Qt::LeftButton);
    QTRY_VERIFY(options.isNull());
    QTRY_COMPARE(recorder.printedFiles().size(), 1);
    QVERIFY2(recorder.answerer().unexpected().isEmpty(), qPrintable(recorder.answerer().unexpected().join('\n')));
    QVERIFY(recorder.answerer().allAnswered());
    const QString text = PrintOutput::pdfText(recorder.printedFiles().first()).simplified();
    QVERIFY2(text.contains(QStringLiteral("Колледж связи")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Соколова А.В.")), qPrintable(text));
    // Printing and saving the requisites have not marked the record as changed, since its title
    // has no trailing " *".
    QVERIFY(!editor->windowTitle().endsWith(QStringLiteral(" *")));

    QLineEdit *professionEdit = child<QLineEdit>(editor, "lineEditProfessionName");
    professionEdit->setFocus();
    // The End key puts the cursor at the end, so the typed text is appended to the profession.
    QTest::keyClick(professionEdit, Qt::Key_End);
    typeText(professionEdit, QStringLiteral(" (заочно)"));
    QVERIFY(editor->windowTitle().endsWith(QStringLiteral(" *")));
    // Closing the changed record raises a box, answered with Save or Discard according to the data
    // row.
    recorder.answerer().expectBox(QString(), QStringLiteral("Данные изменен."),
                                  recordSaved ? QDialogButtonBox::Save : QDialogButtonBox::Discard);
    QTest::mouseClick(child<QPushButton>(editor, "pushButtonCancel"), Qt::LeftButton);
    QTRY_VERIFY(editor.isNull());
    QVERIFY(recorder.answerer().allAnswered());
    QVERIFY2(recorder.answerer().unexpected().isEmpty(), qPrintable(recorder.answerer().unexpected().join('\n')));

    // The new chair, the chosen chair and the name are stored whichever answer was given.
    QCOMPARE(SqlHelpers::scalar(QStringLiteral("SELECT COUNT(*) FROM Bosses WHERE bossFio = '%1'").arg(newChair)),
             QStringLiteral("1"));
    QCOMPARE(variable("Boss_2"), newChair);
    QCOMPARE(variable("OrgName_1"), typed);
    // Only the profession follows the answer: it carries the appended text when saved and is
    // unchanged when discarded.
    QCOMPARE(SqlHelpers::scalar(
                 QStringLiteral("SELECT professionName FROM SpoDocuments WHERE spoId = %1").arg(PrintFixture::ivanov)),
             recordSaved ? profession + QStringLiteral(" (заочно)") : profession);

    // Restores the requisites and the profession, which is reached only if every check passed.
    QVERIFY(Database::setVariable(QStringLiteral("OrgName_1"), orgName));
    QVERIFY(Database::setVariable(QStringLiteral("Boss_2"), chair));
    QCOMPARE(SqlHelpers::run(QStringLiteral("UPDATE SpoDocuments SET professionName = '%1' WHERE spoId = %2")
                                 .arg(profession)
                                 .arg(PrintFixture::ivanov)),
             QString());
}

// As the user asks: the print command of the list or the editor, the diploma chosen, printed without preview.
void RequisitesTest::askForADiploma(MainWindow &window, QWidget *printFrom)
{
    // qobject_cast gives null for the main window, which then prints from the list.
    if (auto *editor = qobject_cast<DocumentEditDialog *>(printFrom)) {
        child<QPushButton>(editor, "pushButtonPrint")->click();
    } else {
        DocumentsTable *table = window.documentsTable();
        // Clears the selection and selects the row whose column 0 equals PrintFixture::ivanov. If
        // no row matches, nothing is selected.
        table->clearSelection();
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 0).data().toInt() == PrintFixture::ivanov)
                table->selectRow(row);
        window.findChild<QAction *>(QStringLiteral("actionPrint"))->trigger();
    }
    // Chooses the diploma in the print dialog that the command opened.
    QVERIFY(PrintChooser::choose(printFrom, ReportList::Diploma));
}

ZV_TEST_MAIN(RequisitesTest)
#include "tst_requisites.moc"
