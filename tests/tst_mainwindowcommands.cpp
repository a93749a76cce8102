// The main window's commands: the document editor opened from the window and the list, documents
// from templates, printing from the editor, backup and restore of the database, exit.
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/documenteditdialog.h"
#include "engine.h"
#include "editdialogsetup.h"
#include "mainwindowstart.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/SelectTemplateDialog/selecttemplatedialog.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "print/printdialog.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "targetkinds.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlTableModel>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// Looks the edit up by object name anywhere under the dialog; a missing name aborts the whole test
// run through qFatal instead of failing one test, so a renamed widget stops every later test too.
QLineEdit *lineEdit(QWidget *dialog, const char *name)
{
    auto *edit = dialog->findChild<QLineEdit *>(QLatin1String(name));
    if (!edit)
        qFatal("no line edit %s", name);
    return edit;
}

// The column list and the values are pasted into the statement as they stand, so text values must
// come already quoted as SQL literals, e.g. "'Иванов'"; a failed insert aborts the run.
int insertDocument(const QString &columns, const QString &values)
{
    const QString error = SqlHelpers::run(QString("INSERT INTO SpoDocuments (%1) VALUES (%2)").arg(columns, values));
    if (!error.isEmpty())
        qFatal("%s", qPrintable(error));
    // The new row's id is read back as the largest spoId rather than from the insert itself.
    return SqlHelpers::scalar("SELECT MAX(spoId) FROM SpoDocuments").toInt();
}

// The full names the list shows (its column 1), in its order.
QStringList listedNames(DocumentsTable *list)
{
    QStringList names;
    QAbstractItemModel *model = list->model();
    // simplified() trims the ends and collapses inner runs of whitespace, so the comparison does
    // not depend on how the list spaces the name parts.
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, 1).data().toString().simplified();
    return names;
}

}

// Each test gets a fresh data folder, database and main window from init(); cleanup() removes the
// editors and the window again.
class TestMainWindowCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void createSaveListAndPrint();
    void editFromTheListRefreshesTheList();
    void copyOpensTheEditorOnTheCopy();
    void documentFromATemplateCopiesItsSupplement();
    void newTemplateStaysOutOfTheList();
    void templatesThroughTheChooser();
    void defaultBackupNameCarriesTodaysDate();
    void backup_data();
    void backup();
    void restoreReplacesTheDatabaseAndReloadsTheList();
    void restoreAnsweredNoChangesNothingButReloads();
    void refusedRestoreKeepsTheDatabaseInUse();
    void backupLeavesWhatIsNoFile_data();
    void backupLeavesWhatIsNoFile();
    void backupThroughALinkWritesTheLinkedFile();
    void restoreFromAPipeNamesIt();
    void exitEndsTheEventLoop();

private:
    // The editor a command opened, made non-modal so the answerer sees only the boxes.
    DocumentEditDialog *openedEditor();
    // The chooser a command opened; null when none is open.
    SelectTemplateDialog *openedChooser();
    void clickInChooser(const char *buttonName);
    // Triggers the action, whose modal dialogs the answerer deals with while trigger() runs, then
    // fails the test if an expected dialog never came or a dialog showed that was not expected.
    void triggerAndAnswer(QAction *action, ModalAnswerer &answerer);
    QAction *action(const char *name) const;

    // Owned by the test; created in init() and destroyed in cleanup(), so no window state passes
    // from one test to the next.
    std::unique_ptr<MainWindow> window;
    // The reports folder inside the current data folder, set in init().
    QString reports;
};

void TestMainWindowCommands::initTestCase()
{
    // Registers the report type with Qt's meta-type system, so it can be carried by signals and
    // variants such as the reportTypeSelected emission below.
    qRegisterMetaType<ReportList::ReportType>();
    ReportList::init();
}

void TestMainWindowCommands::init()
{
    // A new data folder for every test, so rows inserted by one test never show in the next.
    TestEnvironment::keepServersLocal(TestEnvironment::instance()->useFreshDataFolder());
    // Must follow the folder switch, so the database is opened in the new folder.
    Database::init();
    reports = Database::dataPath() + "/reports";
    QVERIFY(QDir().mkpath(reports));
    // Copies every listed report template from the source tree into the fresh reports folder; the
    // result of each copy is not checked.
    for (const ReportInfo &info : ReportList::entries())
        QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/") + info.templateId + ".zvrpt",
                    reports + "/" + info.templateId + ".zvrpt");
    // Not a first start of a new version: no notice at start-up.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    // Opened last, after the settings value is written, so start-up already reads it.
    window = MainWindowStart::openSettled();
}

void TestMainWindowCommands::cleanup()
{
    // Only editors that are children of the window are found; they are deleted before the window
    // itself is reset.
    for (DocumentEditDialog *editor : window->findChildren<DocumentEditDialog *>())
        delete editor;
    window.reset();
}

DocumentEditDialog *TestMainWindowCommands::openedEditor()
{
    const QList<DocumentEditDialog *> editors = window->findChildren<DocumentEditDialog *>();
    if (editors.isEmpty())
        return nullptr;
    // The last child found is taken as the most recently opened editor.
    DocumentEditDialog *editor = editors.last();
    // An editor that is not application-modal was already handed out by an earlier call, so asking
    // twice for the same editor gives null; the tests rely on this when they check that a second
    // command opened a new editor.
    if (editor->windowModality() != Qt::ApplicationModal || !editor->isVisible())
        return nullptr;
    // The modality is changed while the editor is hidden and then shown again, since a modality
    // change does not apply to a window that is already visible.
    editor->hide();
    editor->setWindowModality(Qt::NonModal);
    editor->show();
    waitForEditDialogSetUp(editor);
    return editor;
}

SelectTemplateDialog *TestMainWindowCommands::openedChooser()
{
    // Flushes pending deleteLater() calls first, so a chooser that has just closed is gone from
    // the children and no longer counts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<SelectTemplateDialog *> choosers = window->findChildren<SelectTemplateDialog *>();
    // Null also when there are two or more choosers, so a leftover one makes the lookup fail
    // rather than pick one of them.
    return choosers.size() == 1 && choosers.first()->isVisible() ? choosers.first() : nullptr;
}

void TestMainWindowCommands::clickInChooser(const char *buttonName)
{
    SelectTemplateDialog *chooser = openedChooser();
    QVERIFY(chooser);
    // The chooser must be application-modal, as the commands open it.
    QCOMPARE(chooser->windowModality(), Qt::ApplicationModal);
    auto *button = chooser->findChild<QPushButton *>(QLatin1String(buttonName));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // A click on any of its buttons must close the chooser.
    QVERIFY(!openedChooser());
}

QAction *TestMainWindowCommands::action(const char *name) const
{
    auto *found = window->findChild<QAction *>(QLatin1String(name));
    if (!found)
        qFatal("no action %s", name);
    return found;
}

void TestMainWindowCommands::triggerAndAnswer(QAction *action, ModalAnswerer &answerer)
{
    action->trigger();
    // allAnswered() fails the test if one of the expected dialogs never appeared.
    QVERIFY(answerer.allAnswered());
    // An answered file dialog may show again for a moment after its own "replace it?" box.
    QStringList unexpected = answerer.unexpected();
    // Drops every unexpected entry whose text begins with "QFileDialog " and keeps the rest, which
    // must be empty.
    unexpected.erase(std::remove_if(unexpected.begin(), unexpected.end(),
                                    [](const QString &seen) { return seen.startsWith("QFileDialog "); }),
                     unexpected.end());
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
}

void TestMainWindowCommands::createSaveListAndPrint()
{
    QString missing;
    // Printing needs outside tools; without them the test is skipped and the missing ones are
    // named.
    if (!PrintOutput::toolsAvailable(&missing))
        QSKIP(qPrintable(missing));
    action("actionCreateDoc")->trigger();
    // "Создать документ" first opens the template chooser; its empty-document button leads on to
    // the editor.
    clickInChooser("pushButtonCreateEmpty");
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString("Выдача документа"));
    typeText(lineEdit(editor, "lineEditFio_1"), "Кузнецова");
    typeText(lineEdit(editor, "lineEditFio_2"), "Мария");
    typeText(lineEdit(editor, "lineEditFio_3"), "Павловна");
    typeText(lineEdit(editor, "lineEditProfessionName"), "Повар, кондитер");
    typeText(lineEdit(editor, "lineEditRegNumber"), "321");
    // Saving through the button, then the list must already show the new row without an explicit
    // reload.
    QTest::mouseClick(editor->findChild<QPushButton *>("pushButtonSave"), Qt::LeftButton);
    QVERIFY(!editor->hasUnsavedChanges());
    QCOMPARE(window->documentsTable()->model()->rowCount(), 1);
    QVERIFY(listedNames(window->documentsTable()).contains("Кузнецова Мария Павловна"));

    PrintJobRecorder recorder;
    // The recorder takes the print output of the window's print engine, so printed files can be
    // read back below.
    recorder.attach(*window->printEngine());
    // A fresh data folder: the college's requisites were never filled.
    recorder.answerer().expectBoxButton(QStringLiteral("Внимание!"), QStringLiteral("Не заполнены реквизиты"),
                                        QStringLiteral("Печатать без них"));
    // The print button opens a PrintDialog under the editor; the report choice is then emitted on
    // it directly instead of clicking inside it.
    QTest::mouseClick(editor->findChild<QPushButton *>("pushButtonPrint"), Qt::LeftButton);
    auto *chooser = editor->findChild<PrintDialog *>();
    QVERIFY(chooser);
    emit chooser->reportTypeSelected(ReportList::Diploma, false, false);
    const QStringList files = recorder.printedFiles();
    QCOMPARE(files.size(), 1);
    // pdfText pulls the text out of the single printed PDF; simplified() makes the checks
    // independent of line breaks in the layout.
    const QString text = PrintOutput::pdfText(files.first()).simplified();
    QVERIFY2(text.contains("Кузнецова") && text.contains("Мария Павловна") && text.contains("321"), qPrintable(text));
    QVERIFY(recorder.errors().isEmpty());
}

void TestMainWindowCommands::editFromTheListRefreshesTheList()
{
    const int id = insertDocument("fio1, fio2, fio3", "'Иванов', 'Иван', 'Иванович'");
    // The row was inserted behind the list's back, so the list is reloaded before the click on it.
    window->documentsTable()->updateData();
    // The same signal the list emits on a click on a row, here for the inserted id.
    emit window->documentsTable()->documentClicked(id);
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor);
    QCOMPARE(editor->editedRecordId(), id);
    QCOMPARE(lineEdit(editor, "lineEditFio_1")->text(), QString("Иванов"));
    // End moves the cursor past the text, so the typed letter is appended: "Иванов" becomes
    // "Иванова".
    QTest::keyClick(lineEdit(editor, "lineEditFio_1"), Qt::Key_End);
    typeText(lineEdit(editor, "lineEditFio_1"), "а");
    // Saving through the editor's API, with no explicit reload afterwards; the list must already
    // show the new surname.
    QVERIFY(editor->save());
    QVERIFY2(listedNames(window->documentsTable()).contains("Иванова Иван Иванович"),
             qPrintable(listedNames(window->documentsTable()).join('|')));

    // "Добавить новый" asks for id -1: the chooser of a new document.
    emit window->documentsTable()->documentClicked(-1);
    clickInChooser("pushButtonCreateEmpty");
    DocumentEditDialog *newEditor = openedEditor();
    // Opening a new document gives a second editor and leaves the first one open and visible.
    QVERIFY(newEditor && newEditor != editor);
    QCOMPARE(newEditor->editedRecordId(), -1);
    QVERIFY(editor->isVisible());
}

void TestMainWindowCommands::copyOpensTheEditorOnTheCopy()
{
    const int id = insertDocument("fio1, fio2, serial", "'Иванов', 'Иван', '111111'");
    DocumentsTable *list = window->documentsTable();
    list->updateData();
    // The only row; actionCopy works on the selected document.
    list->selectRow(0);
    action("actionCopy")->trigger();
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor);
    // The copy is a new record with a larger id, and the editor is opened on it, not on the
    // original.
    QVERIFY(editor->editedRecordId() > id);
    QCOMPARE(lineEdit(editor, "lineEditFio_1")->text(), QString("КОПИЯ Иванов"));
    // The copy is listed at once, beside the original.
    QCOMPARE(list->model()->rowCount(), 2);
}

void TestMainWindowCommands::documentFromATemplateCopiesItsSupplement()
{
    // A template row (isTemplate 1) whose fields besides the names come back in the document made
    // from it.
    const int templateId = insertDocument(
        "isTemplate, fio1, qual, professionName, serial, previousEducation, totalCount, comment, customTotals, exam1, "
        "exam2",
        "1, 'Повара 2024', 'Повар', 'Повар, кондитер', '116824', 'основное общее', '3 года', 'Примечание', 1, '2', "
        "'ООО Вектор'");
    QCOMPARE(SqlHelpers::run(QString("INSERT INTO DisciplineDetails (spoId, disciplineName, disciplineCount) VALUES "
                                     "(%1, 'Физика', 72), (%1, 'Химия', 36)")
                                 .arg(templateId)),
             QString());
    QCOMPARE(SqlHelpers::run(QString("INSERT INTO ModuleDetails (spoId, moduleName) VALUES (%1, 'ПМ.01')").arg(templateId)),
             QString());
    // The template's module id is read back as text and used below to tie a DM row to that module.
    const QString templateModule = SqlHelpers::scalar("SELECT MAX(moduleId) FROM ModuleDetails");
    QCOMPARE(SqlHelpers::run(QString("INSERT INTO DMDetails (spoId, moduleId, dmName) VALUES (%1, %2, 'МДК.01.01')")
                                 .arg(templateId)
                                 .arg(templateModule)),
             QString());

    window->onDocumentFromTemplateCreate(templateId);
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor);
    // The person's name is not copied from the template, while the profession and the serial are.
    QCOMPARE(lineEdit(editor, "lineEditFio_1")->text(), QString());
    QCOMPARE(lineEdit(editor, "lineEditProfessionName")->text(), QString("Повар, кондитер"));
    QCOMPARE(lineEdit(editor, "lineEditSerial")->text(), QString("116824"));
    typeText(lineEdit(editor, "lineEditFio_1"), "Сидоров");
    typeText(lineEdit(editor, "lineEditFio_2"), "Кирилл");
    QVERIFY(editor->save());
    const int id = editor->editedRecordId();
    QVERIFY(id > templateId);

    const QString row = QString(" FROM SpoDocuments WHERE spoId=%1").arg(id);
    // The saved document keeps the template's fields, but with isTemplate 0 and the newly typed
    // surname.
    QCOMPARE(SqlHelpers::textRows("SELECT fio1, isTemplate, professionName, previousEducation, totalCount, comment, "
                                  "customTotals, exam1, exam2" + row),
             (QList<QStringList>{{"Сидоров", "0", "Повар, кондитер", "основное общее", "3 года", "Примечание", "1",
                                  "2", "ООО Вектор"}}));
    QCOMPARE(SqlHelpers::column(QString("SELECT disciplineName FROM DisciplineDetails WHERE spoId=%1 ORDER BY 1").arg(id)),
             (QStringList{"Физика", "Химия"}));
    // The module is copied as a new ModuleDetails row with its own id, not shared with the
    // template, and the DM row of the copy points to the new module.
    const QString newModule = SqlHelpers::scalar(QString("SELECT moduleId FROM ModuleDetails WHERE spoId=%1").arg(id));
    QVERIFY(!newModule.isEmpty() && newModule != templateModule);
    QCOMPARE(SqlHelpers::textRows(QString("SELECT moduleId, dmName FROM DMDetails WHERE spoId=%1").arg(id)),
             (QList<QStringList>{{newModule, "МДК.01.01"}}));
    // The template keeps both of its disciplines: they are copied, not moved.
    QCOMPARE(SqlHelpers::scalar(QString("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId=%1").arg(templateId)),
             QString("2"));
    // Only the document is listed; the template never shows in the list.
    QCOMPARE(listedNames(window->documentsTable()), QStringList{"Сидоров Кирилл"});
}

void TestMainWindowCommands::newTemplateStaysOutOfTheList()
{
    window->onNewTemplate();
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), QString("Реактирование шаблона"));
    typeText(lineEdit(editor, "lineEditFio_1"), "Программисты");
    QVERIFY(editor->save());
    const int id = editor->editedRecordId();
    // The saved record is flagged as a template, so the list stays empty below.
    QCOMPARE(SqlHelpers::scalar(QString("SELECT isTemplate FROM SpoDocuments WHERE spoId=%1").arg(id)), QString("1"));
    QCOMPARE(window->documentsTable()->model()->rowCount(), 0);

    // Reopening the saved template gives a new editor showing the saved name.
    window->onTemplateEdit(id);
    DocumentEditDialog *second = openedEditor();
    QVERIFY(second && second != editor);
    QCOMPARE(lineEdit(second, "lineEditFio_1")->text(), QString("Программисты"));
    QCOMPARE(second->windowTitle(), QString("Реактирование шаблона"));
}

// A new template, a document from it, then the template edited again, each road starting at "Создать документ".
void TestMainWindowCommands::templatesThroughTheChooser()
{
    action("actionCreateDoc")->trigger();
    clickInChooser("pushButtonNewTempl");
    DocumentEditDialog *templateEditor = openedEditor();
    QVERIFY(templateEditor);
    QCOMPARE(templateEditor->windowTitle(), QString("Реактирование шаблона"));
    typeText(lineEdit(templateEditor, "lineEditFio_1"), "Повара 2024");
    typeText(lineEdit(templateEditor, "lineEditProfessionName"), "Повар, кондитер");
    QVERIFY(templateEditor->save());
    const int templateId = templateEditor->editedRecordId();
    // The template editor is closed before the next command opens its own dialogs.
    templateEditor->close();

    action("actionCreateDoc")->trigger();
    SelectTemplateDialog *chooser = openedChooser();
    QVERIFY(chooser);
    auto *templates = chooser->findChild<QListWidget *>("listWidget");
    // The chooser lists the saved template under its fio1 text.
    QCOMPARE(templates->count(), 1);
    QCOMPARE(templates->item(0)->text(), QString("Повара 2024"));
    // A row must be current before the create-with-template button is clicked.
    templates->setCurrentRow(0);
    clickInChooser("pushButtonCreateWithTemplate");
    DocumentEditDialog *editor = openedEditor();
    QVERIFY(editor && editor != templateEditor);
    QCOMPARE(editor->windowTitle(), QString("Выдача документа"));
    QCOMPARE(lineEdit(editor, "lineEditProfessionName")->text(), QString("Повар, кондитер"));
    QCOMPARE(lineEdit(editor, "lineEditFio_1")->text(), QString());
    editor->close();

    action("actionCreateDoc")->trigger();
    // The chooser is used without a null check; a missing chooser would crash here rather than
    // fail the comparison.
    openedChooser()->findChild<QListWidget *>("listWidget")->setCurrentRow(0);
    clickInChooser("pushButtonEditTempl");
    DocumentEditDialog *again = openedEditor();
    QVERIFY(again);
    // Editing from the chooser reopens the very template record saved first.
    QCOMPARE(again->editedRecordId(), templateId);
    QCOMPARE(again->windowTitle(), QString("Реактирование шаблона"));
    // After three commands the list is still empty: none of them listed a template.
    QCOMPARE(window->documentsTable()->model()->rowCount(), 0);
}

void TestMainWindowCommands::defaultBackupNameCarriesTodaysDate()
{
    const QString documents = QDir::homePath() + "/Documents";
    // The expected name joins the folder with QDir::separator(), the native separator, and puts
    // today's date as yyyy-MM-dd into the file name.
    QCOMPARE(window->defaultBackupPath(),
             documents + QDir::separator() + "Zvedoc-backup-" + QDate::currentDate().toString("yyyy-MM-dd") + ".db");
}

void TestMainWindowCommands::backup_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    // An empty target stands for a cancelled file dialog: no message box and no file.
    QTest::newRow("cancelled") << "" << "" << "" << false;
    QTest::newRow("written") << "copy.db" << "Информация" << "Резервная копия успешно создана." << true;
    QTest::newRow("folder missing") << "missing/copy.db" << "Ошибка" << "Не удалось сохранить резервную копию."
                                    << false;
    // "LIVE" makes the target the database file in use; the backup must refuse it.
    QTest::newRow("the database itself") << "LIVE" << "Ошибка" << "Не удалось сохранить резервную копию." << false;
}

void TestMainWindowCommands::backup()
{
    QFETCH(QString, target);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, written);
    insertDocument("fio1", "'Иванов'");
    // One folder per data row, so the rows never share a target file.
    const QString folder = TestEnvironment::instance()->root() + "/backups" + QTest::currentDataTag();
    QVERIFY(QDir().mkpath(folder));
    // "LIVE" maps to the database file itself, an empty target stays empty, anything else goes
    // under the row's folder.
    const QString path = target == "LIVE" ? Database::databaseFilePath()
                                          : (target.isEmpty() ? QString() : folder + "/" + target);
    // The live file's size is taken now, so the checks below can show that no row, the LIVE one
    // above all, changed it.
    const qint64 liveSize = QFileInfo(Database::databaseFilePath()).size();

    ModalAnswerer answerer;
    answerer.expectFileDialog(path);
    // The file dialog asks about replacing only when the target already exists, which the LIVE
    // row's target always does.
    if (QFileInfo::exists(path))
        answerer.expectBox("", "", QDialogButtonBox::Yes);  // the file dialog's own "replace it?"
    if (!title.isEmpty())
        answerer.expectBox(title, text);
    triggerAndAnswer(action("actionSaveDb"), answerer);
    if (!title.isEmpty())
        QCOMPARE(answerer.seen().last().title, title);
    else
        QCOMPARE(answerer.seen().size(), 1);
    // Written means the file exists and is not the live database, since the live file exists
    // whatever happens.
    QCOMPARE(QFileInfo::exists(path) && path != Database::databaseFilePath(), written);
    if (written)
        QCOMPARE(SqlHelpers::scalarInFile(path, "SELECT fio1 FROM SpoDocuments"), QString("Иванов"));
    QCOMPARE(QFileInfo(Database::databaseFilePath()).size(), liveSize);
    QCOMPARE(SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments"), QString("Иванов"));
}

void TestMainWindowCommands::restoreReplacesTheDatabaseAndReloadsTheList()
{
    insertDocument("fio1, fio2", "'Иванов', 'Иван'");
    const QString copy = TestEnvironment::instance()->root() + "/restore-copy.db";
    QFile::remove(copy);
    // The copy holds only Иванов.
    QVERIFY(Database::backup(copy));
    {
        // A second connection adds Петров to the copy only; leaving the block ends it before the
        // restore.
        SqlHelpers::SideConnection side(copy);
        QCOMPARE(side.run("INSERT INTO SpoDocuments (fio1, fio2) VALUES ('Петров', 'Пётр')"), QString());
    }
    // Сидоров goes into the live database only, so live and copy now differ in one row each, which
    // shows below which of the two is in use.
    insertDocument("fio1, fio2", "'Сидоров', 'Семён'");
    window->documentsTable()->updateData();
    QCOMPARE(window->documentsTable()->model()->rowCount(), 2);

    ModalAnswerer answerer;
    answerer.expectFileDialog(copy);
    answerer.expectBox("Внимание!", "Вновь загруженная база полностью заменит собой существующую. Продолжить?",
                       QDialogButtonBox::Yes);
    answerer.expectBox("Информация", "Резервная копия успешно загружена.");
    triggerAndAnswer(action("actionLoadDb"), answerer);
    // The replaced database is kept under a name of its own, and the box says where.
    const QStringList kept = QDir(Database::dataPath()).entryList({"Zvedoc_before-restore_*.bak"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    const QString keptPath = Database::dataPath() + "/" + kept.first();
    QCOMPARE(answerer.seen().last().text,
             "Резервная копия успешно загружена.\nПрежняя база данных сохранена:\n" + keptPath);
    // The kept file still holds Сидоров, so it is the database from before the restore.
    QCOMPARE(SqlHelpers::scalarInFile(keptPath, "SELECT COUNT(*) FROM SpoDocuments WHERE fio1 = 'Сидоров'"),
             QString("1"));
    const QStringList names = listedNames(window->documentsTable());
    // The list now shows the copy's two rows and not Сидоров.
    QCOMPARE(names.size(), 2);
    QVERIFY2(names.contains("Петров Пётр") && names.contains("Иванов Иван"), qPrintable(names.join('|')));

    // The restored database takes edits at once.
    window->onDocumentFromTemplateCreate(0);
    DocumentEditDialog *editor = openedEditor();
    typeText(lineEdit(editor, "lineEditFio_1"), "Новиков");
    QVERIFY(editor->save());
    QCOMPARE(window->documentsTable()->model()->rowCount(), 3);
}

void TestMainWindowCommands::restoreAnsweredNoChangesNothingButReloads()
{
    insertDocument("fio1, fio2", "'Иванов', 'Иван'");
    const QString copy = TestEnvironment::instance()->root() + "/restore-no.db";
    QFile::remove(copy);
    // The copy holds one row, Иванов.
    QVERIFY(Database::backup(copy));
    // Reloaded between the two inserts, so the list shows one row while the database holds two.
    window->documentsTable()->updateData();
    insertDocument("fio1, fio2", "'Сидоров', 'Семён'");

    ModalAnswerer answerer;
    answerer.expectFileDialog(copy);
    answerer.expectBox("Внимание!", "Вновь загруженная база", QDialogButtonBox::No);
    triggerAndAnswer(action("actionLoadDb"), answerer);
    // Only the file dialog and the question: no result box after No.
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoDocuments"), QString("2"));
    // The list now shows both rows where it showed one before, so it was reloaded even though
    // nothing was restored.
    QCOMPARE(window->documentsTable()->model()->rowCount(), 2);
}

void TestMainWindowCommands::refusedRestoreKeepsTheDatabaseInUse()
{
    insertDocument("fio1, fio2", "'Иванов', 'Иван'");
    const QString notADatabase = TestEnvironment::instance()->root() + "/notes.db";
    QFile file(notADatabase);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x': a file the database cannot open, so the restore must fail after the
    // question was answered Yes.
    file.write(QByteArray(8192, 'x'));
    file.close();

    ModalAnswerer answerer;
    answerer.expectFileDialog(notADatabase);
    answerer.expectBox("Внимание!", "Вновь загруженная база", QDialogButtonBox::Yes);
    // The error box must mention the chosen path.
    answerer.expectBox("Ошибка", notADatabase);
    triggerAndAnswer(action("actionLoadDb"), answerer);
    QVERIFY(!answerer.seen().last().text.contains("успешно"));
    QCOMPARE(SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments"), QString("Иванов"));
    QCOMPARE(window->documentsTable()->model()->rowCount(), 1);
    // A failed restore leaves no .bak file behind.
    QVERIFY(QDir(Database::dataPath()).entryList({"*.bak"}).isEmpty());
}

void TestMainWindowCommands::backupLeavesWhatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    // The first column names the kind of target to make at the path, the second a fragment the
    // error message must contain.
    QTest::newRow("named pipe") << "fifo" << "не обычный файл (именованный канал)";
    QTest::newRow("link to a device") << "device link" << "а это не обычный файл (символьное устройство)";
    QTest::newRow("read-only copy") << "read-only" << "защищённый от записи";
}

void TestMainWindowCommands::backupLeavesWhatIsNoFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    insertDocument("fio1", "'Иванов'");
    // One folder per data row, its name containing spaces.
    const QString folder = TestEnvironment::instance()->root() + "/backup onto " + QTest::currentDataTag();
    const QString path = folder + "/copy.db";
    // Makes the named kind of target at the path, or skips the row where it cannot be made.
    ZV_MAKE_TARGET_OR_SKIP(kind, path);
    // The target's state and the folder listing are recorded, so both can be compared after the
    // failed backup.
    const QString before = TargetKinds::state(path);
    const QStringList entries = TargetKinds::entries(folder);

    ModalAnswerer answerer;
    answerer.expectFileDialog(path);
    // A name already exists at the path, so the file dialog asks about replacing it; Yes lets the
    // backup go on and fail.
    answerer.expectBox("", "copy.db", QDialogButtonBox::Yes);  // the file dialog's own "replace it?"
    answerer.expectBox("Ошибка", "Не удалось сохранить резервную копию.");
    triggerAndAnswer(action("actionSaveDb"), answerer);
    const QString message = answerer.seen().last().text;
    // The message quotes the path in «» and says what kind of target it is.
    QVERIFY2(message.contains("«" + path + "»") && message.contains(told), qPrintable(message));
    // Neither the target nor the folder's contents may change.
    QCOMPARE(TargetKinds::state(path), before);
    QCOMPARE(TargetKinds::entries(folder), entries);
}

// The link stays; the older copy it leads to is replaced and keeps its mode.
void TestMainWindowCommands::backupThroughALinkWritesTheLinkedFile()
{
    insertDocument("fio1", "'Иванов'");
    const QString path = TestEnvironment::instance()->root() + "/backup through a link/copy.db";
    ZV_MAKE_TARGET_OR_SKIP("file link", path);

    ModalAnswerer answerer;
    answerer.expectFileDialog(path);
    answerer.expectBox("", "copy.db", QDialogButtonBox::Yes);
    answerer.expectBox("Информация", "Резервная копия успешно создана.");
    triggerAndAnswer(action("actionSaveDb"), answerer);
    // The name at the path is still a link, to the same file next to it with ".linked" added.
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(QFileInfo(path).symLinkTarget(), path + ".linked");
    // The replaced file keeps its 0640 mode.
    QCOMPARE(TargetKinds::mode(path + ".linked"), 0640);
    // The backup went into the linked file.
    QCOMPARE(SqlHelpers::scalarInFile(path + ".linked", "SELECT fio1 FROM SpoDocuments"), QString("Иванов"));
    // Exactly two entries: the backup left no other file in the folder.
    QCOMPARE(TargetKinds::entries(QFileInfo(path).absolutePath()), (QStringList{"copy.db", "copy.db.linked"}));
}

// Reading a pipe would wait for a writer: the restore says what the name leads to and reads nothing.
void TestMainWindowCommands::restoreFromAPipeNamesIt()
{
    insertDocument("fio1", "'Иванов'");
    const QString path = TestEnvironment::instance()->root() + "/restore from a pipe/copy.db";
    ZV_MAKE_TARGET_OR_SKIP("fifo", path);

    ModalAnswerer answerer;
    answerer.expectFileDialog(path);
    answerer.expectBox("Внимание!", "Вновь загруженная база", QDialogButtonBox::Yes);
    // The error names the path in «» and calls it a named pipe.
    answerer.expectBox("Ошибка", "«" + path + "» — не обычный файл (именованный канал)");
    triggerAndAnswer(action("actionLoadDb"), answerer);
    // The live database is unchanged and no .bak is kept, as no restore took place.
    QCOMPARE(SqlHelpers::scalar("SELECT fio1 FROM SpoDocuments"), QString("Иванов"));
    QVERIFY(QDir(Database::dataPath()).entryList({"*.bak"}).isEmpty());
}

void TestMainWindowCommands::exitEndsTheEventLoop()
{
    // Queued with a zero delay, so the exit action fires only once the loop below is running.
    QTimer::singleShot(0, action("actionExit"), &QAction::trigger);
    QEventLoop loop;
    // A guard timer ends the loop with 7 after five seconds, so a result of 0 shows that the exit
    // command, not the timer, ended the loop.
    QTimer::singleShot(5000, &loop, [&loop]() { loop.exit(7); });
    QCOMPARE(loop.exec(), 0);
}

ZV_TEST_MAIN(TestMainWindowCommands)
#include "tst_mainwindowcommands.moc"
