// The edit dialogs on a real full disk: SQLite throws the whole transaction away on SQLITE_FULL,
// and the dialogs must neither lose the user's work silently nor commit anything outside it.
// Copies of records whose commit fails (a full disk, a file another program reads) must leave no
// transaction behind for the next editor to join.
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "dialogs/bossguidedialog.h"
#include "dialogs/documenteditdialog.h"
#include "dialogs/edittransaction.h"
#include "dialogs/optionsdialog.h"
#include "editdialogsetup.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/SelectTemplateDialog/selecttemplatedialog.h"
#include "modalanswerer.h"
#include "namedchild.h"
#include "print/reportlist.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTableView>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {

// Every table that init() empties before each test, so each test starts from the one document
// init() inserts and no detail rows of any kind.
const char *const documentTables[] = {"SpoDocuments", "DisciplineDetails", "ModuleDetails", "DMDetails",
                                      "PracticeDetails", "StudyPracticeDetails", "ProductionPracticeDetails",
                                      "AttestationDetails", "CourseworkDetails", "Variables"};

// Rows big enough that the file must grow to take them.
constexpr int longSubject = 1510;

// Pads "Предмет n " to length with one repeated fill character; leftJustified does not truncate,
// so a longer start is kept whole. For n = 3 and length 10 the start already has 10 characters and
// comes back unchanged; for length 100 it gets 90 fill characters.
QString subjectName(int n, int length)
{
    return QStringLiteral("Предмет %1 ").arg(n).leftJustified(length, QChar(0x0436));
}

// The names 1 to count in order, the same list typeSubjects(count, 1, length) types, so a whole
// window or file can be compared against it in one step.
QStringList subjectNames(int count, int length)
{
    QStringList names;
    for (int n = 1; n <= count; ++n)
        names.append(subjectName(n, length));
    return names;
}

}

// Each test runs against a database file on a 3 MB tmpfs that fillTheDisk can fill to the last
// byte. init() and cleanup() bracket every test with an emptied, vacuumed file and an empty disk.
// cleanup() checks that no edit transaction is left open.
class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void supplementKeepsItsRowsForTheNextSave();
    void typedRowsOutliveAFullDisk_data();
    void typedRowsOutliveAFullDisk();
    void heldRowsShowEveryChange();
    void heldRowsDiscarded();
    void typingOntoAFullDisk();
    void discardAfterAFailedSaveCommitsNothing();
    void newDocumentIsStoredOnceTheDiskHasRoom();
    void optionsLeaveNoTransactionBehind();
    void chairsDirectoryKeepsWhatItCouldNotStore();
    void copyAfterAFailedOneOutlivesTheNextEditor_data();
    void copyAfterAFailedOneOutlivesTheNextEditor();

private:
    void fillTheDisk();
    void freeTheDisk();
    AdditionalEditDialog *openSupplement();
    void addSubjects(int count, int first);
    void typeSubjects(int count, int first, int length);
    void typeRows(const char *viewName, const char *addButton, const QStringList &names);
    void chooseModule(int row);
    QStringList shownRows(const char *viewName, int column = 2);
    QStringList shownSubjects();
    QStringList subjectsStored();
    int subjectsInTheFile();
    void saveFailsKeepingTheWork();
    void copyAsTheUserDoes(const QString &road, int id);
    void refuseCommits(const QString &cause);
    void allowCommits();
    void openAndCloseUnchanged();

    // Directory the tmpfs is mounted on; the database's data path is set under it.
    QString mountPoint;
    // Set only after mount succeeded, so cleanupTestCase unmounts only what this test mounted.
    bool mounted = false;
    // Id of the single document init() inserts; every supplement and row count refers to it.
    int documentId = 0;
    // A QPointer goes null when the dialog is deleted, so tests may delete the supplement
    // themselves and cleanup's delete then acts on null.
    QPointer<AdditionalEditDialog> supplement;
    // Second connection with an open read transaction while commits are to be refused for the
    // "held" cause; reset() closes it.
    std::unique_ptr<SqlHelpers::SideConnection> reader;
};

void TestFullDisk::initTestCase()
{
    // Mounting needs root, so without it the whole test case is skipped rather than failed.
    if (geteuid() != 0)
        QSKIP("a full disk needs a small tmpfs, and mounting one needs root");
    mountPoint = TestEnvironment::instance()->root() + QStringLiteral("/smalldisk");
    QVERIFY(QDir().mkpath(mountPoint));
    QProcess mount;
    // A 3 MB tmpfs, small enough to fill quickly with the filler file.
    mount.start(QStringLiteral("mount"), {"-t", "tmpfs", "-o", "size=3m", "tmpfs", mountPoint});
    mount.waitForFinished();
    if (mount.exitCode() != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(mount.readAllStandardError())));
    mounted = true;
    // The database is released before the data path changes, so the next init() opens the file on
    // the small disk.
    Database::release();
    TestEnvironment::instance()->setDataPath(mountPoint + QStringLiteral("/data"));
    QVERIFY(Database::init());
    ReportList::init();
}

void TestFullDisk::cleanupTestCase()
{
    // Release happens before umount, so no open database file keeps the mount busy.
    delete supplement;
    Database::release();
    if (mounted)
        QCOMPARE(QProcess::execute(QStringLiteral("umount"), {mountPoint}), 0);
}

void TestFullDisk::init()
{
    // A previous test may have stopped with the disk full, so space is freed before the database
    // is used.
    freeTheDisk();
    QVERIFY(Database::init());
    for (const char *table : documentTables)
        QCOMPARE(SqlHelpers::run(QStringLiteral("DELETE FROM ") + QLatin1String(table)), QString());
    // VACUUM rebuilds the file without free pages, so later rows must make the file grow instead
    // of reusing pages left by the deletes.
    QCOMPARE(SqlHelpers::run("VACUUM"), QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO SpoDocuments (fio1, fio2, fio3) VALUES ('Иванов', 'Иван', 'Иванович')"),
             QString());
    // The newly inserted document is the only one, so MAX(spoId) is its id.
    documentId = SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
}

void TestFullDisk::cleanup()
{
    // Order matters: the dialog goes first, then the reader's read transaction, then the filler.
    // The check only runs after all three, so a transaction a dialog leaves open is caught.
    delete supplement;
    reader.reset();
    freeTheDisk();
    QVERIFY(!EditTransaction::isOpen());
}

void TestFullDisk::fillTheDisk()
{
    // Unbuffered, so each write reaches the file at once and a short write shows the disk is full.
    QFile filler(mountPoint + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    // Each chunk size is written until one write comes back short; the next smaller size then
    // takes what is left, ending with single bytes. No free byte remains for SQLite to grow the
    // file or its journal.
    for (const int chunk : {65536, 4096, 512, 1}) {
        const QByteArray bytes(chunk, 'x');
        while (filler.write(bytes) == chunk) {
        }
    }
    filler.close();
}

void TestFullDisk::freeTheDisk()
{
    // QFile::remove returns false when there is no filler, so init and cleanup call this
    // unconditionally.
    QFile::remove(mountPoint + QStringLiteral("/filler"));
}

AdditionalEditDialog *TestFullDisk::openSupplement()
{
    // The dialog is kept in the QPointer member, so tests and cleanup reach it after it is gone
    // without touching freed memory.
    supplement = new AdditionalEditDialog(nullptr);
    supplement->loadSql(documentId);
    // Non-modal, so the test keeps running while the dialog is shown.
    supplement->setWindowModality(Qt::NonModal);
    supplement->show();
    // Rows are typed only after the dialog and its grade editors are set up.
    waitForEditDialogSetUp(supplement);
    waitForGradeEditors(supplement);
    return supplement;
}

void TestFullDisk::addSubjects(int count, int first)
{
    typeSubjects(count, first, longSubject);
}

// Numbers run from first to first + count - 1; typeSubjects(20, 6, len) types subjects 6 to 25.
void TestFullDisk::typeSubjects(int count, int first, int length)
{
    QStringList names;
    for (int n = first; n < first + count; ++n)
        names.append(subjectName(n, length));
    typeRows("tableViewDisciplines", "pushButtonAddDiscipline", names);
}

// Add, then the name typed into the new row's name cell (a module's subject keeps its module first).
void TestFullDisk::typeRows(const char *viewName, const char *addButton, const QStringList &names)
{
    QTableView *view = child<QTableView>(supplement, viewName);
    auto *model = qobject_cast<QSqlTableModel *>(view->model());
    // A table with a dmName field holds a module's subjects, whose name is in column 3; other
    // tables keep the name in column 2.
    const int column = model->fieldIndex(QStringLiteral("dmName")) >= 0 ? 3 : 2;
    for (const QString &name : names) {
        child<QPushButton>(supplement, addButton)->click();
        // The Add button appends, so the new row is the last one.
        const int row = model->rowCount() - 1;
        QVERIFY(model->setData(model->index(row, column), name));
        // Closes any editor left on the cell, so no open editor remains over the value set through
        // the model.
        view->closePersistentEditor(model->index(row, column));
    }
}

void TestFullDisk::chooseModule(int row)
{
    QTableView *modules = child<QTableView>(supplement, "tableViewModules");
    // Making a module row current switches which module's subjects tableViewDM shows; the tests
    // choose a module before typing or reading them.
    modules->setCurrentIndex(modules->model()->index(row, 2));
}

// Each row's name, marked as the table's row header marks it (a row removed but not yet stored).
QStringList TestFullDisk::shownRows(const char *viewName, int column)
{
    const QAbstractItemModel *model = child<QTableView>(supplement, viewName)->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString mark = model->headerData(row, Qt::Vertical).toString();
        // A row header of "!" adds "!" to the name, so a removed row waiting to be stored compares
        // as, for example, "Предмет 2 ...!".
        rows.append(model->index(row, column).data().toString() + (mark == QLatin1String("!") ? "!" : ""));
    }
    return rows;
}

QStringList TestFullDisk::shownSubjects()
{
    return shownRows("tableViewDisciplines");
}

QStringList TestFullDisk::subjectsStored()
{
    // The program's own connection is released first, so only committed rows are read, and then it
    // is opened again. Ordering by discId gives the rows in the order they were added.
    Database::release();
    const QString names = SqlHelpers::scalarInFile(
        mountPoint + QStringLiteral("/data/Zvedoc.db"),
        QStringLiteral("SELECT group_concat(disciplineName, '|') FROM (SELECT disciplineName FROM DisciplineDetails "
                       "WHERE spoId = %1 ORDER BY discId)")
            .arg(documentId));
    Database::init();
    return names.split(QLatin1Char('|'));
}

// What the file holds, read by another connection once the program has let go of it.
int TestFullDisk::subjectsInTheFile()
{
    // Releasing the program's connection means a transaction it still held cannot add uncommitted
    // rows to this count.
    Database::release();
    const QString count = SqlHelpers::scalarInFile(
        mountPoint + QStringLiteral("/data/Zvedoc.db"),
        QStringLiteral("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = %1").arg(documentId));
    Database::init();
    return count.toInt();
}

void TestFullDisk::saveFailsKeepingTheWork()
{
    // Precondition: 20 rows typed and the disk full. Exactly one error box must come, and it must
    // say the disk lacks space and that the changes stay in the window.
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить изменения."));
    QVERIFY(!supplement->save());
    QVERIFY(answerer.allAnswered());
    const QString said = answerer.seen().first().text;
    QVERIFY2(said.contains(QStringLiteral("На диске не хватает места для базы данных.")), qPrintable(said));
    QVERIFY2(said.contains(QStringLiteral("Изменения остались в окне")), qPrintable(said));
    // After the failure the transaction stays open, the dialog still counts as changed, and its
    // title ends with " *".
    QVERIFY(EditTransaction::isOpen());
    QVERIFY(supplement->hasUnsavedChanges());
    QVERIFY(supplement->windowTitle().endsWith(QStringLiteral(" *")));
    // The program's own connection counts inside the open transaction, so the 20 typed rows are
    // still there to be committed by the next save.
    QCOMPARE(SqlHelpers::scalar(QStringLiteral("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = %1")
                                    .arg(documentId)),
             QStringLiteral("20"));
    QCOMPARE(child<QTableView>(supplement, "tableViewDisciplines")->model()->rowCount(), 20);
}

// The case measured: 20 rows, disk full, Save; space freed, one row more, Save: 21 rows in the file.
void TestFullDisk::supplementKeepsItsRowsForTheNextSave()
{
    openSupplement();
    addSubjects(20, 1);
    fillTheDisk();
    saveFailsKeepingTheWork();

    freeTheDisk();
    addSubjects(1, 21);
    // A ModalAnswerer with no expected box records whatever box appears, so an empty seen() proves
    // the save showed no message.
    ModalAnswerer none;
    QVERIFY(supplement->save());
    QVERIFY(none.seen().isEmpty());
    // The dialog is deleted before the file is read.
    delete supplement;
    QCOMPARE(subjectsInTheFile(), 21);
}

void TestFullDisk::typedRowsOutliveAFullDisk_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("refusedWhileFull");
    QTest::addColumn<bool>("oneMoreBeforeTheSave");
    // Ten-character rows fit in what the journal already holds, so that save succeeds even on a
    // full disk; longer rows are refused.
    QTest::newRow("10 characters: the journal takes them") << 10 << false << false;
    QTest::newRow("100 characters") << 100 << true << false;
    QTest::newRow("1500 characters, one row more before the save") << 1500 << true << true;
}

// The case measured: 5 subjects saved, the disk filled, 20 typed, Save. A fresh start leaves the
// rollback journal no bigger than starting needed, so SQLite cannot take the rows back into a new
// transaction either: they must stay in the window all the same, and the next save store them all.
void TestFullDisk::typedRowsOutliveAFullDisk()
{
    QFETCH(int, length);
    QFETCH(bool, refusedWhileFull);
    QFETCH(bool, oneMoreBeforeTheSave);
    // A fresh connection, the "fresh start" the comment above describes.
    Database::release();
    QVERIFY(Database::init());
    openSupplement();
    typeSubjects(5, 1, length);
    QVERIFY(supplement->save());
    delete supplement;

    openSupplement();
    fillTheDisk();
    // Subjects 6 to 25 are typed onto the full disk.
    typeSubjects(20, 6, length);
    {
        ModalAnswerer answerer;
        if (refusedWhileFull)
            answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить изменения."));
        // The save succeeds exactly in the row where it is not expected to be refused.
        QCOMPARE(supplement->save(), !refusedWhileFull);
        QVERIFY(answerer.allAnswered());
        QCOMPARE(answerer.seen().size(), refusedWhileFull ? 1 : 0);
        if (refusedWhileFull) {
            const QString said = answerer.seen().first().text;
            QVERIFY2(said.contains(QStringLiteral("На диске не хватает места для базы данных.")), qPrintable(said));
            QVERIFY2(said.contains(QStringLiteral("Изменения остались в окне")), qPrintable(said));
            QVERIFY(supplement->hasUnsavedChanges());
        }
    }
    // Refused or not, the window shows all 25 subjects.
    QCOMPARE(shownSubjects(), subjectNames(25, length));

    if (refusedWhileFull) {
        // Still full: a row added must first write the held ones back, and is refused with them kept.
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить изменения."));
        child<QPushButton>(supplement, "pushButtonAddDiscipline")->click();
        QVERIFY(answerer.allAnswered());
        QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("На диске не хватает места")),
                 qPrintable(answerer.seen().first().text));
        QCOMPARE(shownSubjects(), subjectNames(25, length));
    }

    freeTheDisk();
    // In the third row the 26th subject is typed before the save. In the others it is typed after
    // a save that must first store 25, so every row ends with 26.
    if (oneMoreBeforeTheSave)
        typeSubjects(1, 26, length);
    ModalAnswerer none;
    QVERIFY(supplement->save());
    if (!oneMoreBeforeTheSave) {
        QCOMPARE(SqlHelpers::scalar(QStringLiteral("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = %1")
                                        .arg(documentId)),
                 QStringLiteral("25"));
        typeSubjects(1, 26, length);
        QVERIFY(supplement->save());
    }
    QVERIFY2(none.seen().isEmpty(), qPrintable(none.seenTexts().join('\n')));
    QCOMPARE(shownSubjects(), subjectNames(26, length));
    delete supplement;
    QCOMPARE(subjectsStored(), subjectNames(26, length));
}

// Rows removed and changed, modules and the subjects of each: what the window shows while the rows
// are held is what was typed, and the save once the disk has room stores exactly that.
void TestFullDisk::heldRowsShowEveryChange()
{
    // Names of length 100 with "Предмет" replaced by prefix; names("МДК А", 1, 2) gives two names
    // for module А.
    const auto names = [](const QString &prefix, int first, int last) {
        QStringList list;
        for (int n = first; n <= last; ++n)
            list.append(subjectName(n, 100).replace(QStringLiteral("Предмет"), prefix));
        return list;
    };
    Database::release();
    QVERIFY(Database::init());
    openSupplement();
    typeRows("tableViewDisciplines", "pushButtonAddDiscipline", names("Предмет", 1, 4));
    typeRows("tableViewModules", "pushButtonAddModule", {"Модуль А", "Модуль Б"});
    for (int module = 0; module < 2; ++module) {
        chooseModule(module);
        typeRows("tableViewDM", "pushButtonAddDM", names(module ? "МДК Б" : "МДК А", 1, 2));
    }
    QVERIFY(supplement->save());
    delete supplement;

    openSupplement();
    fillTheDisk();
    QTableView *disciplines = child<QTableView>(supplement, "tableViewDisciplines");
    // The third subject (row 2) is renamed, then the second (row 1) is made current for deletion.
    // The confirmation box is answered by the ModalAnswerer.
    QVERIFY(disciplines->model()->setData(disciplines->model()->index(2, 2), QStringLiteral("Исправлено")));
    disciplines->setCurrentIndex(disciplines->model()->index(1, 2));
    {
        ModalAnswerer answerer;
        answerer.expectBox(QString(), QStringLiteral("Вы уверены"));
        child<QPushButton>(supplement, "pushButtonDeleteDiscipline")->click();
        QVERIFY(answerer.allAnswered());
    }
    // Subjects 5 to 10 are added, then subjects 3 to 10 of each module.
    typeRows("tableViewDisciplines", "pushButtonAddDiscipline", names("Предмет", 5, 10));
    for (int module = 0; module < 2; ++module) {
        chooseModule(module);
        typeRows("tableViewDM", "pushButtonAddDM", names(module ? "МДК Б" : "МДК А", 3, 10));
    }
    // Expected once stored: subject 1, the renamed row, then subjects 4 to 10. Subject 2 was
    // removed and subject 3 renamed.
    const QStringList typedSubjects = QStringList{names("Предмет", 1, 1).first(), "Исправлено"}
                                      + names("Предмет", 4, 10);
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Изменения остались в окне"));
        QVERIFY(!supplement->save());
        QVERIFY(answerer.allAnswered());
    }
    QVERIFY(supplement->isHoldingRows());
    QStringList shownWhileHeld = typedSubjects;
    // While rows are held the removed subject is still shown at its place (index 1), marked with
    // "!".
    shownWhileHeld.insert(1, names("Предмет", 2, 2).first() + "!");
    QCOMPARE(shownSubjects(), shownWhileHeld);
    QCOMPARE(shownRows("tableViewModules"), QStringList({"Модуль А", "Модуль Б"}));
    // Both modules are checked after switching between them. Each keeps all ten of its subjects,
    // and the exam spin box stays disabled while rows are held.
    for (int module : {1, 0}) {
        chooseModule(module);
        QCOMPARE(shownRows("tableViewDM", 3), names(module ? "МДК Б" : "МДК А", 1, 10));
        QVERIFY(!child<QDoubleSpinBox>(supplement, "spinBoxExam")->isEnabled());
    }
    // While held, the subjects table takes no edits and has no editor widget in column 5.
    QCOMPARE(disciplines->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!disciplines->indexWidget(disciplines->model()->index(0, 5)));

    freeTheDisk();
    // Once the disk has room the same dialog stores everything. Editing is turned back on and the
    // removed row is gone from the view.
    QVERIFY(supplement->save());
    QVERIFY(!supplement->isHoldingRows());
    QVERIFY(disciplines->editTriggers() != QAbstractItemView::NoEditTriggers);
    QCOMPARE(shownSubjects(), typedSubjects);
    delete supplement;
    QCOMPARE(subjectsStored(), typedSubjects);
    // The file is read with the program's connection released. The module subjects are checked
    // through a join on moduleId, then the connection is reopened.
    Database::release();
    const QString dataFile = mountPoint + QStringLiteral("/data/Zvedoc.db");
    for (const QString &module : {QStringLiteral("А"), QStringLiteral("Б")}) {
        QCOMPARE(SqlHelpers::scalarInFile(dataFile, QStringLiteral(
                     "SELECT group_concat(dmName, '|') FROM (SELECT dmName FROM DMDetails JOIN ModuleDetails "
                     "USING (moduleId) WHERE moduleName = 'Модуль %1' ORDER BY dmId)").arg(module)),
                 names(QStringLiteral("МДК ") + module, 1, 10).join('|'));
    }
    QVERIFY(Database::init());
}

// Discarded, held rows go; the tables, shared by every supplement opened after, write at once again.
void TestFullDisk::heldRowsDiscarded()
{
    Database::release();
    QVERIFY(Database::init());
    openSupplement();
    typeSubjects(5, 1, 100);
    QVERIFY(supplement->save());
    delete supplement;
    openSupplement();
    fillTheDisk();
    typeSubjects(20, 6, 100);
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Изменения остались в окне"));
        QVERIFY(!supplement->save());
        QVERIFY(answerer.allAnswered());
    }
    QVERIFY(supplement->isHoldingRows());
    freeTheDisk();
    // Discarding with held rows and free space stores nothing of the 20 typed, so the file keeps
    // the 5 saved subjects.
    QVERIFY(closeDiscarding(supplement));
    QCOMPARE(subjectsStored(), subjectNames(5, 100));

    openSupplement();
    QCOMPARE(shownSubjects(), subjectNames(5, 100));
    QTableView *view = child<QTableView>(supplement, "tableViewDisciplines");
    // A supplement opened afterwards is back to OnFieldChange, so each edit is written at once.
    QCOMPARE(qobject_cast<QSqlTableModel *>(view->model())->editStrategy(), QSqlTableModel::OnFieldChange);
    QVERIFY(view->editTriggers() != QAbstractItemView::NoEditTriggers);
    typeSubjects(1, 6, 100);
    // One row typed, no save: the database already counts 6, which shows writes go straight
    // through again.
    QCOMPARE(SqlHelpers::scalar(QStringLiteral("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = %1")
                                    .arg(documentId)),
             QStringLiteral("6"));
}

// Rows typed onto a full disk after a fresh start: a write the rollback journal has no room for
// makes SQLite throw away every row typed since the save. The window keeps them all, the one being
// typed included, and the next row added once the disk has room goes in after them.
void TestFullDisk::typingOntoAFullDisk()
{
    openSupplement();
    typeSubjects(5, 1, 100);
    QVERIFY(supplement->save());
    delete supplement;
    // The connection is reopened after the save: the fresh start with a journal no bigger than
    // starting needed.
    Database::release();
    QVERIFY(Database::init());
    openSupplement();
    fillTheDisk();

    QTableView *view = child<QTableView>(supplement, "tableViewDisciplines");
    auto *model = qobject_cast<QSqlTableModel *>(view->model());
    // Counts the subjects that exist, so the next one typed is numbered typed + 1; it starts at
    // the 5 saved.
    int typed = 5;
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Изменения остались в окне"));
        // Rows are added one by one until the expected error box has been answered, or 60 rows
        // fail to fill the disk.
        while (typed < 60 && answerer.pending() > 0) {
            child<QPushButton>(supplement, "pushButtonAddDiscipline")->click();
            const int row = model->rowCount() - 1;
            ++typed;
            const bool written = model->setData(model->index(row, 2), subjectName(typed, 100));
            view->closePersistentEditor(model->index(row, 2));
            // setData returns false when the write fails; the box may come after the call returns,
            // so the loop waits for it.
            if (!written)
                QTRY_VERIFY(answerer.allAnswered());
        }
        QVERIFY2(answerer.allAnswered(), "the disk took every row");
    }
    QVERIFY(supplement->isHoldingRows());
    // The window keeps every row typed, the one whose write failed included.
    QCOMPARE(shownSubjects(), subjectNames(typed, 100));
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("На диске не хватает места"));
        // Adding a row while still full is refused with a box, and the rows shown do not change.
        child<QPushButton>(supplement, "pushButtonAddDiscipline")->click();
        QVERIFY(answerer.allAnswered());
    }
    QCOMPARE(shownSubjects(), subjectNames(typed, 100));

    freeTheDisk();
    ModalAnswerer none;
    // The next row after freeing the disk is numbered typed + 1 and lands after the held rows.
    typeSubjects(1, typed + 1, 100);
    QVERIFY(supplement->save());
    QVERIFY2(none.seen().isEmpty(), qPrintable(none.seenTexts().join('\n')));
    delete supplement;
    QCOMPARE(subjectsStored(), subjectNames(typed + 1, 100));
}

void TestFullDisk::discardAfterAFailedSaveCommitsNothing()
{
    openSupplement();
    addSubjects(20, 1);
    fillTheDisk();
    saveFailsKeepingTheWork();

    freeTheDisk();
    addSubjects(1, 21);
    // Discarding after a failed save leaves none of the 21 rows in the file.
    QVERIFY(closeDiscarding(supplement));
    QCOMPARE(subjectsInTheFile(), 0);
}

void TestFullDisk::newDocumentIsStoredOnceTheDiskHasRoom()
{
    QPointer<DocumentEditDialog> dialog = new DocumentEditDialog(nullptr);
    // An id of -1 opens the dialog for a new document.
    dialog->setDocId(-1);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    waitForEditDialogSetUp(dialog);
    typeText(child<QLineEdit>(dialog, "lineEditFio_1"), QStringLiteral("Петров"));
    // A 30000-character field, so storing the record needs the file to grow.
    child<QLineEdit>(dialog, "lineEditProfessionName")->setText(QString(30000, QChar(0x0439)));
    fillTheDisk();

    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить изменения."));
    QVERIFY(!dialog->save());
    QVERIFY(answerer.allAnswered());
    // The failed save assigns no id and leaves the transaction open for the next save.
    QCOMPARE(dialog->editedRecordId(), -1);
    QVERIFY(EditTransaction::isOpen());

    freeTheDisk();
    // The same dialog, unchanged, stores the record once the disk has room. The new id is above
    // the seeded document's.
    QVERIFY(dialog->save());
    const int stored = dialog->editedRecordId();
    QVERIFY(stored > documentId);
    delete dialog;
    Database::release();
    QCOMPARE(SqlHelpers::scalarInFile(mountPoint + QStringLiteral("/data/Zvedoc.db"),
                                      QStringLiteral("SELECT fio1 FROM SpoDocuments WHERE spoId = %1").arg(stored)),
             QStringLiteral("Петров"));
    QVERIFY(Database::init());
}

void TestFullDisk::optionsLeaveNoTransactionBehind()
{
    QPointer<OptionsDialog> options = new OptionsDialog;
    options->setWindowModality(Qt::NonModal);
    options->show();
    // A 30000-character value forces the file to grow when the options are stored.
    child<QLineEdit>(options, "lineEditOrgName_1")->setText(QString(30000, QChar(0x0447)));
    fillTheDisk();

    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось сохранить настройки."));
    child<QPushButton>(options, "pushButtonSave")->click();
    QVERIFY(answerer.allAnswered());
    QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("На диске не хватает места")),
             qPrintable(answerer.seen().first().text));
    // Unlike the document dialog, a failed options save leaves no transaction open, and the
    // variable stays empty.
    QVERIFY(!EditTransaction::isOpen());
    QCOMPARE(Database::variable(QStringLiteral("OrgName_1")), QString());

    freeTheDisk();
    // With room, Save stores the value and the dialog deletes itself. Processing deferred deletes
    // is what lets the QPointer go null.
    child<QPushButton>(options, "pushButtonSave")->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(options.isNull());
    QCOMPARE(Database::variable(QStringLiteral("OrgName_1")), QString(30000, QChar(0x0447)));
}

// The directory of commission chairs writes each chair at once: a name the full disk refuses is
// said to be refused, stays where it was typed, and goes in once the disk has room.
void TestFullDisk::chairsDirectoryKeepsWhatItCouldNotStore()
{
    // The chairs directory starts with one chair, Белов.
    QCOMPARE(SqlHelpers::run("DELETE FROM Bosses"), QString());
    QCOMPARE(SqlHelpers::run("INSERT INTO Bosses (bossFio) VALUES ('Белов')"), QString());
    QPointer<OptionsDialog> options = new OptionsDialog;
    options->setWindowModality(Qt::NonModal);
    options->show();
    child<QPushButton>(options, "pushButtonBossGuide")->click();
    QPointer<BossGuideDialog> directory = options->findChild<BossGuideDialog *>();
    QVERIFY(directory);
    directory->setWindowModality(Qt::NonModal);
    QTableView *view = child<QTableView>(directory, "tableView");
    QLineEdit *name = child<QLineEdit>(directory, "lineEdit");
    // Long enough that the file must grow to take it.
    const QString longName = QString(20000, QChar(0x0449));
    fillTheDisk();
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось добавить председателя."));
        name->setText(longName);
        child<QPushButton>(directory, "pushButtonAdd")->click();
        QVERIFY(answerer.allAnswered());
        QVERIFY2(answerer.seen().first().text.contains(QStringLiteral("На диске не хватает места")),
                 qPrintable(answerer.seen().first().text));
    }
    // The refused name stays in the line edit and no row is added.
    QCOMPARE(name->text(), longName);
    QCOMPARE(view->model()->rowCount(), 1);
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось переименовать председателя."));
        // A rename to the long name is refused as well. The box may come after setData returns,
        // hence QTRY_VERIFY, and the cell goes back to the old name.
        view->model()->setData(view->model()->index(0, 1), longName);
        QTRY_VERIFY(answerer.allAnswered());
    }
    QCOMPARE(view->model()->index(0, 1).data().toString(), QStringLiteral("Белов"));

    freeTheDisk();
    ModalAnswerer none;
    // Pressing Add again with the kept text stores it and clears the field. Lengths 5 and 20000
    // show both chairs are stored in order.
    child<QPushButton>(directory, "pushButtonAdd")->click();
    QVERIFY2(none.seen().isEmpty() && none.unexpected().isEmpty(), qPrintable(none.unexpected().join('\n')));
    QCOMPARE(name->text(), QString());
    QCOMPARE(SqlHelpers::scalar("SELECT group_concat(length(bossFio)) FROM Bosses"), QStringLiteral("5,20000"));
    // Deleting the options dialog also deletes the directory it owns.
    delete options;
}

// The template chooser's Copy button, or "Создать копию записи" on the selected row of the list.
void TestFullDisk::copyAsTheUserDoes(const QString &road, int id)
{
    // The document list lives only for this call; its copy action acts on the rows selected here.
    DocumentsTable list;
    list.resize(1000, 400);
    list.show();
    if (road == QLatin1String("chooser")) {
        // The query selects only the one record, so item 0 of the list is the record to copy.
        QPointer<SelectTemplateDialog> chooser =
            new SelectTemplateDialog(QStringLiteral("SELECT spoId, fio1 FROM SpoDocuments WHERE spoId = %1;").arg(id),
                                     nullptr);
        chooser->setWindowModality(Qt::NonModal);
        chooser->show();
        auto *templates = child<QListWidget>(chooser, "listWidget");
        QTest::mouseClick(templates->viewport(), Qt::LeftButton, Qt::NoModifier,
                          templates->visualItemRect(templates->item(0)).center());
        QTest::mouseClick(child<QPushButton>(chooser, "pushButtonCopyTempl"), Qt::LeftButton);
        delete chooser;
        return;
    }
    // Selects the row whose first column holds id, then triggers the list's copy action on it.
    for (int row = 0; row < list.model()->rowCount(); ++row)
        if (list.model()->index(row, 0).data().toInt() == id)
            list.selectionModel()->select(list.model()->index(row, 0),
                                          QItemSelectionModel::Select | QItemSelectionModel::Rows);
    list.copyAction()->trigger();
}

// Stands in as the next editor: an existing document opened and closed unchanged must show no box
// and delete itself.
void TestFullDisk::openAndCloseUnchanged()
{
    QPointer<DocumentEditDialog> dialog = new DocumentEditDialog(nullptr);
    dialog->setDocId(documentId);
    dialog->setWindowModality(Qt::NonModal);
    dialog->show();
    waitForEditDialogSetUp(dialog);
    ModalAnswerer none;
    dialog->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
    QVERIFY(none.seen().isEmpty());
}

// A full disk, or another program reading the file: then the program's own exclusive lock is
// given up and the commit is refused at once.
void TestFullDisk::refuseCommits(const QString &cause)
{
    if (cause == QLatin1String("full")) {
        fillTheDisk();
        return;
    }
    // NORMAL locking mode makes the program's connection drop its locks once a transaction ends. A
    // busy timeout of 0 makes a locked commit fail instead of waiting.
    QCOMPARE(SqlHelpers::run("PRAGMA locking_mode = NORMAL"), QString());
    QCOMPARE(SqlHelpers::run("PRAGMA busy_timeout = 0"), QString());
    // A read after the mode change is needed for the exclusive lock to be given up; Variables was
    // emptied by init, so it counts 0.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM Variables"), QStringLiteral("0"));
    reader.reset(new SqlHelpers::SideConnection(mountPoint + QStringLiteral("/data/Zvedoc.db"),
                                                SqlHelpers::SideConnection::FailAtOnceWhenLocked));
    // The side connection's open read transaction holds a shared lock, so the program's commit
    // cannot get its write lock.
    QCOMPARE(reader->run("BEGIN"), QString());
    QVERIFY(!reader->scalar("SELECT COUNT(*) FROM SpoDocuments").startsWith(QLatin1String("ERROR")));
}

void TestFullDisk::allowCommits()
{
    // Undoes either cause; each step does nothing when its cause was not set up.
    freeTheDisk();
    reader.reset();
}

void TestFullDisk::copyAfterAFailedOneOutlivesTheNextEditor_data()
{
    // Both ways of copying are run against both causes of a refused commit. reason is the text the
    // error box must contain.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    const QString full = QStringLiteral("На диске не хватает места");
    const QString held = QStringLiteral("занят другой программой");
    QTest::newRow("template chooser, full disk") << QStringLiteral("chooser") << QStringLiteral("full") << full;
    QTest::newRow("document list, full disk") << QStringLiteral("list") << QStringLiteral("full") << full;
    QTest::newRow("template chooser, file held") << QStringLiteral("chooser") << QStringLiteral("held") << held;
    QTest::newRow("document list, file held") << QStringLiteral("list") << QStringLiteral("held") << held;
}

// The failed copy must leave no transaction behind: the next editor would join it and its
// rollback would take the copy made once the commit could go through again.
void TestFullDisk::copyAfterAFailedOneOutlivesTheNextEditor()
{
    QFETCH(QString, road);
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    // A record whose copy needs pages the file does not have yet; the chooser lists templates, the list documents.
    QCOMPARE(SqlHelpers::run(QStringLiteral("INSERT INTO SpoDocuments (isTemplate, fio1, professionName) "
                                            "VALUES (%1, 'Повара', '%2')")
                                 .arg(road == QLatin1String("chooser") ? 1 : 0)
                                 .arg(QString(30000, QChar(0x0448)))),
             QString());
    const int original = SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
    refuseCommits(cause);
    {
        ModalAnswerer answerer;
        answerer.expectBox(QStringLiteral("Ошибка"), QStringLiteral("Не удалось создать копию записи"));
        copyAsTheUserDoes(road, original);
        QVERIFY(answerer.allAnswered());
        const QString said = answerer.seen().first().text;
        QVERIFY2(said.contains(reason), qPrintable(said));
    }
    // The failed copy must close its transaction; otherwise the next copy and editor would run
    // inside it.
    QVERIFY(!EditTransaction::isOpen());

    allowCommits();
    {
        ModalAnswerer none;
        copyAsTheUserDoes(road, original);
        QVERIFY2(none.seen().isEmpty(), qPrintable(none.seenTexts().join('\n')));
    }
    QVERIFY(!EditTransaction::isOpen());
    // The next editor opens and closes here. Had it joined a transaction left behind, its rollback
    // would remove the copy just made.
    openAndCloseUnchanged();

    Database::release();
    // Exactly one copy, with its prefixed name and all 30000 characters, is in the file: the one
    // made after commits were allowed.
    QCOMPARE(SqlHelpers::scalarInFile(mountPoint + QStringLiteral("/data/Zvedoc.db"),
                                      QStringLiteral("SELECT COUNT(*) FROM SpoDocuments WHERE fio1 = 'КОПИЯ Повара' "
                                                     "AND length(professionName) = 30000")),
             QStringLiteral("1"));
    QVERIFY(Database::init());
}

ZV_TEST_MAIN(TestFullDisk)
#include "tst_fulldisk.moc"
