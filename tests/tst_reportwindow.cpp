/*
 * Drives the report designer window through Qt Test. Each test opens a ReportWindow through
 * openWindow and scripts every expected message box and file dialog on the ModalAnswerer that init
 * creates fresh. It then acts by calling slots, triggering named QActions, sending keys, or making
 * mouse gestures placed in page millimetres. Finally it checks the window, its title, or the
 * template file read back into a ReportPage. verifyAnswered ends most tests by confirming every
 * scripted modal came. cleanup deletes the window and flushes deferred deletes before dropping the
 * answerer. The print tests run only when initTestCase found printing usable.
 */
#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/graphics/mygraphicsview.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/reportwindow.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/widgets/datamanagerdockwidget.h"
#include "ZvReport/widgets/projectviewwidget.h"
#include "ZvReport/widgets/structuredockwidget.h"
#include "database/database.h"
#include "designermouse.h"
#include "engine.h"
#include "modalanswerer.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "targetkinds.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPageSize>
#include <QScopeGuard>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using DesignerMouse::viewPoint;

// The designer window: its title, the question about unsaved changes on every road out,
// files that cannot be read or written, new fields, and a template edited with the mouse,
// saved, opened again and printed.
class ReportWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void titleFollowsFileAndEdits();
    void askToSave_data();
    void askToSave();
    void cancelledSaveDialogKeepsWindow();
    void failedSaveKeepsMarkAndWindow();
    void saveAsLeavesWhatIsNoTemplate_data();
    void saveAsLeavesWhatIsNoTemplate();
    void exitClosesWindowWithQuestion();
    void failedOpenKeepsPageAndPath();
    void missingFileChangesNothing();
    void newFieldsStepTwoMillimetres();
    void deleteFieldTakesEveryPartAndShowsPage();
    void keysNudgeAndMarkEdited();
    void secondBackgroundFollowsSheetCount();
    void mouseMoveMarksUnsaved();
    void hoverOverSelectedTableMarksNothing();
    void pagePanelWritesOnlyWhatChanged_data();
    void pagePanelWritesOnlyWhatChanged();
    void refusedBackgroundIsExplained_data();
    void refusedBackgroundIsExplained();
    void refusedTemplateIsExplained_data();
    void refusedTemplateIsExplained();
    void docksTakeTheirUsefulWidth();
    void ownDockWidthIsKept();
    void settingsInOwnGroup();
    void guiEditMissingTemplate();
    void guiEditBrokenTemplate();
    void guiEditShowsSampleData();
    void roundTripDesignerFilePrint();

private:
    ReportWindow *openWindow(const QString &path = QString());
    void verifyAnswered();
    QString writeTemplate(const QString &name);
    QString templatesFolder() const;

    // Guarded pointer that turns null once the window is deleted, including by deleteLater after a
    // close. Tests check isNull after flushing deferred deletes to learn whether a road out really
    // closed the window.
    QPointer<ReportWindow> window;
    // Recreated for every test in init and dropped in cleanup only after the window is gone, so
    // scripted answers and recorded modals never carry over between tests.
    std::unique_ptr<ModalAnswerer> answerer;
    // Temporary folder for every template, fifo and fixture the tests write; data functions create
    // files here too, so names stay unique across rows.
    QTemporaryDir files;
    // Result of PrintOutput::startPrintTestCase; the two tests that need the print fixture skip
    // when it is false.
    bool printing = false;
};

namespace {
MyGraphicsScene *sceneOf(ReportWindow *w)
{
    return w->projectViewWidget()->scene();
}

MyGraphicsView *viewOf(ReportWindow *w)
{
    return w->projectViewWidget()->view();
}

// Maps a page point in millimetres to a view pixel through the page's dots per millimetre. For
// example, at(w, 60, 45) hits the middle of the field that writeTemplate places at x 30 and y 40
// with size 60 by 10, because 30 + 60/2 = 60 and 40 + 10/2 = 45.
QPoint at(ReportWindow *w, double xMm, double yMm)
{
    return viewPoint(viewOf(w), w->reportPage()->dotsPerMm(), QPointF(xMm, yMm));
}

// Finds the action by its objectName among the window's children; a name with no match yields a
// null pointer, so the caller's trigger would crash rather than fail.
QAction *action(ReportWindow *w, const char *name)
{
    return w->findChild<QAction *>(QLatin1String(name));
}

// Title of a window with no file; an edit appends '*', and saving replaces the tail with the file
// path.
const QString unsaved = QStringLiteral("Редактор отчёта - Несохранённый документ");

// Watches a pipe for a reader: the writing end of a pipe opens without blocking only while someone
// holds the reading end. A writer then comes at once and goes, so a reader stuck on the pipe gets
// the end of the file, and the test learns of it instead of hanging.
class PipeRescue
{
public:
    // The watching thread starts as soon as the object is built. For anything that is not a fifo,
    // it returns at once, so rescued stays false. Otherwise it tries a non-blocking write open
    // every 20 ms until destruction. Each success means a reader held the pipe, and closing that
    // writer hands the reader end of file.
    explicit PipeRescue(const QString &path)
        : rescuer([this, name = QFile::encodeName(path)] {
            struct stat info{};
            if (::stat(name.constData(), &info) != 0 || !S_ISFIFO(info.st_mode))
                return;
            while (!done) {
                const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    ::close(fd);
                    came = true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        })
    {
    }
    // Stops the polling loop and waits for it; the thread notices within one 20 ms sleep, so the
    // destructor blocks at most about that long.
    ~PipeRescue()
    {
        done = true;
        rescuer.join();
    }
    // Whether someone opened the pipe for reading.
    bool rescued() const
    {
        return came;
    }

private:
    // Both flags must stay declared above rescuer, because members are initialised in declaration
    // order and the thread started in rescuer's initialiser reads them immediately.
    std::atomic<bool> done{false};
    std::atomic<bool> came{false};
    std::thread rescuer;
};

// Builds a path into the source tree's default_reports folder; defaultTemplate("id121") gives
// ZV_SOURCE_DIR/default_reports/id121.zvrpt.
QString defaultTemplate(const QString &id)
{
    return QStringLiteral(ZV_SOURCE_DIR "/default_reports/%1.zvrpt").arg(id);
}
}

// Registers AbstractField* with the meta-type system so signals carrying it can be spied or
// queued. It also records once whether the print tools are usable for the print tests.
void ReportWindowTest::initTestCase()
{
    qRegisterMetaType<AbstractField *>();
    printing = PrintOutput::startPrintTestCase();
}

// A fresh answerer per test keeps one test's unused expectations or unexpected modals from failing
// the next.
void ReportWindowTest::init()
{
    answerer.reset(new ModalAnswerer);
}

// Order matters here. The window is deleted first, which is harmless when the pointer is already
// null. Pending deferred deletes run next, so a window closed with deleteLater is gone too. Only
// then is the answerer released, so it outlives the window's teardown.
void ReportWindowTest::cleanup()
{
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    answerer.reset();
}

// Builds a window, opens the path if one is given, and shows it at 1300 by 900. The result of
// openFile is ignored, so a failed open still returns a window with its new page. Failures to
// expose or settle only warn. The view is centred on the scene origin at the end so that at()
// lands on the same pixels in every test.
ReportWindow *ReportWindowTest::openWindow(const QString &path)
{
    // The member now tracks this window; any earlier window is not deleted here, so tests close or
    // delete the previous one first.
    window = new ReportWindow;
    if (!path.isEmpty())
        window->openFile(path);
    window->resize(1300, 900);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.data()))
        qWarning() << "designer window not exposed";
    // The unsaved mark of each page set-up is cleared by a timer of a millisecond; one of the same
    // delay started now runs after every one of them.
    QObject guard;
    bool setUpSettled = false;
    // The guard object parents the timer's lambda. If qWaitFor times out and this function
    // returns, the guard dies with the frame and the lambda is dropped instead of writing to the
    // dead local.
    QTimer::singleShot(1, &guard, [&setUpSettled] { setUpSettled = true; });
    if (!QTest::qWaitFor([&setUpSettled] { return setUpSettled; }) || window->isEdited())
        qWarning() << "the designer's new page kept its unsaved mark";
    viewOf(window)->centerOn(0, 0);
    return window;
}

// The designer window itself is application-modal, so the answerer notes it; any other modal is a fault.
void ReportWindowTest::verifyAnswered()
{
    // allAnswered fails when a scripted box or dialog never came, listing the unexpected ones.
    // Each unexpected entry must then name the designer window itself, so any other modal fails
    // with its description.
    QVERIFY2(answerer->allAnswered(), qPrintable(answerer->unexpected().join(QLatin1Char('\n'))));
    for (const QString &widget : answerer->unexpected())
        QVERIFY2(widget.startsWith(QLatin1String("ReportWindow")), qPrintable(widget));
}

// Writes a one-field template: a 60 by 10 mm text field at 30, 40 bound to $V{last_name}. The name
// may hold subfolders, as in "readonly/broken-save.zvrpt", which mkpath creates. The save result
// is not checked.
QString ReportWindowTest::writeTemplate(const QString &name)
{
    ReportPage page;
    ReportFields::addText(page, 30.0, 40.0, 60.0, 10.0, QStringLiteral("$V{last_name}"));
    const QString path = files.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    page.save(path);
    return path;
}

// The reports subfolder of the database data path, which the engine tests remove to make a
// template missing.
QString ReportWindowTest::templatesFolder() const
{
    return Database::dataPath() + QStringLiteral("/reports");
}

// Save on a document without a name asks for a file first, answered here with the path; after a
// successful save the star is gone and the title ends with that path.
void ReportWindowTest::titleFollowsFileAndEdits()
{
    openWindow();
    QCOMPARE(window->windowTitle(), unsaved);
    window->on_actionAddTextField_triggered();
    QCOMPARE(window->windowTitle(), unsaved + QLatin1Char('*'));
    const QString path = files.filePath("title.zvrpt");
    answerer->expectFileDialog(path);
    QVERIFY(window->on_actionSave_triggered());
    QCOMPARE(window->windowTitle(), QStringLiteral("Редактор отчёта - ") + path);
    verifyAnswered();
}

// Nine rows: three roads out (close, new and open) times three answers. goesOn says whether the
// road proceeds, and saved says whether the file gains the field added in the test. The answer is
// stored as an int and cast back to the button type in the test.
void ReportWindowTest::askToSave_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("goesOn");
    QTest::addColumn<bool>("saved");
    for (const char *road : {"close", "new", "open"}) {
        QTest::addRow("%s save", road) << road << int(QDialogButtonBox::Save) << true << true;
        QTest::addRow("%s discard", road) << road << int(QDialogButtonBox::Discard) << true << false;
        QTest::addRow("%s cancel", road) << road << int(QDialogButtonBox::Cancel) << false << false;
    }
}

void ReportWindowTest::askToSave()
{
    QFETCH(QString, road);
    QFETCH(int, answer);
    QFETCH(bool, goesOn);
    QFETCH(bool, saved);
    // The button's numeric value makes each row's file names distinct, so rows never share a
    // template.
    const QString path = writeTemplate(QStringLiteral("ask-%1-%2.zvrpt").arg(road).arg(answer));
    const QString other = writeTemplate(QStringLiteral("other-%1-%2.zvrpt").arg(road).arg(answer));
    openWindow(path);
    window->on_actionAddTextField_triggered();
    ReportPage *edited = window->reportPage();

    // Every row expects the unsaved-changes question. Only an open that proceeds also gets a file
    // dialog, answered with the second template; on Cancel, no dialog may appear.
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::StandardButton(answer));
    if (road == "open" && goesOn)
        answerer->expectFileDialog(other);
    if (road == "close")
        window->close();
    else if (road == "new")
        window->on_actionNew_triggered();
    else
        window->on_actionOpen_triggered();
    // Closing may delete the window later; flushing deferred deletes makes the isNull check below
    // reflect the outcome.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ReportPage reread;
    QVERIFY(reread.load(path));
    // The written template starts with one field; Save writes the added one too, giving 2, while
    // Discard and Cancel leave the file at 1.
    QCOMPARE(reread.fields().size(), saved ? 2 : 1);
    if (road == "close") {
        QCOMPARE(window.isNull(), goesOn);
    } else {
        QVERIFY(!window.isNull());
        // A proceeding road replaces the page object, so a different pointer means the edited page
        // was dropped.
        QCOMPARE(window->reportPage() != edited, goesOn);
        // Cancel keeps the original path; New leaves no file name, and Open takes the second
        // template's path.
        QCOMPARE(window->fileName(), !goesOn ? path : road == "new" ? QString() : other);
    }
    verifyAnswered();
}

// Save is chosen, but the save dialog returns an empty path, so the close is abandoned. The window
// stays visible with its unsaved mark.
void ReportWindowTest::cancelledSaveDialogKeepsWindow()
{
    openWindow();
    window->on_actionAddTextField_triggered();
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Save);
    answerer->expectFileDialog(QString());
    window->close();
    QVERIFY(!window.isNull());
    QVERIFY(window->isEdited());
    QVERIFY(window->isVisible());
    verifyAnswered();
}

void ReportWindowTest::failedSaveKeepsMarkAndWindow()
{
    const QString path = writeTemplate(QStringLiteral("readonly/broken-save.zvrpt"));
    openWindow(path);
    window->on_actionAddTextField_triggered();
    // A folder nobody may write to: the save fails.
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::ExeOwner);
    // Owner permissions do not stop root. When the folder is still writable, the file and its
    // folder are removed instead, so the save still has nowhere to be written.
    const bool rootCanWrite = QFileInfo(QFileInfo(path).absolutePath()).isWritable();
    if (rootCanWrite)
        QVERIFY(QFile::remove(path) && QDir().rmdir(QFileInfo(path).absolutePath()));

    // Three modals in this order: the question answered Save, the failure notice, then the
    // question asked again and answered Cancel. This shows a failed save returns to the question
    // instead of closing.
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Save);
    answerer->expectBox(QStringLiteral("Не удалось сохранить файл"), QString(), QDialogButtonBox::Ok);
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Cancel);
    window->close();
    QVERIFY(!window.isNull());
    QVERIFY(window->isEdited());
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    ReportPage *kept = window->reportPage();
    // No answer is scripted for this New; the page pointer must stay the same object afterwards.
    window->on_actionNew_triggered();
    QCOMPARE(window->reportPage(), kept);
    // Owner write permission is restored so the temporary folder can be removed when the test
    // object goes.
    QFile::setPermissions(QFileInfo(path).absolutePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    verifyAnswered();
}

// Each kind names a target that TargetKinds builds at the save path. told is the reason expected
// in the failure box; it is empty only for the link to a template, which must be written through.
void ReportWindowTest::saveAsLeavesWhatIsNoTemplate_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("named pipe") << "fifo" << "не обычный файл (именованный канал)";
    QTest::newRow("link to a device") << "device link" << "а это не обычный файл (символьное устройство)";
    QTest::newRow("socket") << "socket" << "не обычный файл (сокет)";
    QTest::newRow("read-only template") << "read-only" << "защищённый от записи";
    QTest::newRow("link to a template") << "file link" << "";
}

// Saved as a name that leads to no regular file or to a protected one, the template is refused with
// the reason, and the page stays unsaved; through a link the template it leads to is written.
void ReportWindowTest::saveAsLeavesWhatIsNoTemplate()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    const QString folder = files.filePath(QStringLiteral("save as onto %1").arg(QTest::currentDataTag()));
    const QString path = folder + "/mine.zvrpt";
    ZV_MAKE_TARGET_OR_SKIP(kind, path);
    // Snapshots of the target and its folder, compared afterwards to prove a refused save replaced
    // nothing and left no stray files.
    const QString before = TargetKinds::state(path);
    const QStringList entries = TargetKinds::entries(folder);
    openWindow();
    window->on_actionAddTextField_triggered();
    answerer->expectFileDialog(path);
    // The overwrite question names mine.zvrpt; answering Yes lets the save reach the target's own
    // checks.
    answerer->expectBox(QString(), QStringLiteral("mine.zvrpt"), QDialogButtonBox::Yes);  // "replace it?"
    if (!told.isEmpty())
        answerer->expectBox(QStringLiteral("Не удалось сохранить файл"), told);

    window->on_actionSaveAs_triggered();

    QCOMPARE(TargetKinds::entries(folder), entries);
    if (told.isEmpty()) {
        QVERIFY(QFileInfo(path).isSymLink());
        // The path is still a symlink, so the template behind it was written in place. The mode
        // seen through the path must be 0640.
        QCOMPARE(TargetKinds::mode(path), 0640);
        ReportPage saved;
        QVERIFY(saved.load(path));
        QCOMPARE(saved.fields().size(), 1);
        QVERIFY(!window->isEdited());
    } else {
        // The last recorded modal is the failure box; its text must quote the full path in
        // guillemets.
        QVERIFY2(answerer->seen().last().text.contains("«" + path + "»"), qPrintable(answerer->seen().last().text));
        QCOMPARE(TargetKinds::state(path), before);
        QVERIFY(window->isEdited());
    }
    verifyAnswered();
}

// The Exit action goes through the same question: Cancel keeps the window alive, and Discard
// closes it and deletes it once deferred deletes run.
void ReportWindowTest::exitClosesWindowWithQuestion()
{
    openWindow();
    window->on_actionAddTextField_triggered();
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Cancel);
    action(window, "actionExit")->trigger();
    QVERIFY(!window.isNull());
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Discard);
    action(window, "actionExit")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    verifyAnswered();
}

void ReportWindowTest::failedOpenKeepsPageAndPath()
{
    const QString path = writeTemplate(QStringLiteral("good.zvrpt"));
    const QString broken = files.filePath(QStringLiteral("broken.zvrpt"));
    QVERIFY(TestFiles::writeFile(broken, "{ not json"));
    openWindow(path);
    ReportPage *page = window->reportPage();
    // One box for one fault, naming the file and the reason.
    answerer->expectBox(QString(), QStringLiteral("Неверный формат файла!\n%1\nОшибка в содержимом файла: ").arg(broken),
                        QDialogButtonBox::Ok);
    // openFile reports the failure; the loaded page object, its file name and its one field must
    // all survive it.
    QVERIFY(!window->openFile(broken));
    QCOMPARE(window->reportPage(), page);
    QCOMPARE(window->fileName(), path);
    QCOMPARE(page->fields().size(), 1);
    // The next save goes to the good file; the broken one stays as it was.
    window->on_actionAddTextField_triggered();
    QVERIFY(window->on_actionSave_triggered());
    // Saving after the failed open wrote to the good file only, so the broken file keeps its exact
    // bytes.
    QCOMPARE(TestFiles::readFile(broken), QByteArray("{ not json"));
    ReportPage reread;
    QVERIFY(reread.load(path));
    QCOMPARE(reread.fields().size(), 2);
    verifyAnswered();
}

// No modal is scripted, so verifyAnswered fails if a missing file shows anything; the page and the
// empty file name stay.
void ReportWindowTest::missingFileChangesNothing()
{
    openWindow();
    ReportPage *page = window->reportPage();
    QVERIFY(!window->openFile(files.filePath("missing.zvrpt")));
    QCOMPARE(window->reportPage(), page);
    QCOMPARE(window->fileName(), QString());
    verifyAnswered();
}

void ReportWindowTest::newFieldsStepTwoMillimetres()
{
    openWindow();
    // The visible centre of the view in millimetres, taken before adding, because each new field
    // is placed relative to it.
    const QPointF centre = viewOf(window)->visibleCenter() / window->reportPage()->dotsPerMm();
    for (int i = 0; i < 5; ++i)
        window->on_actionAddTextField_triggered();
    const QList<AbstractField *> &fields = window->reportPage()->fields();
    QCOMPARE(fields.size(), 5);
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(fields.at(i)->width, 60.0);
        QCOMPARE(fields.at(i)->height, 10.0);
        QCOMPARE(int(fields.at(i)->alignFlags), 33);
        // Each new 60 by 10 mm field is centred 2 mm further right and down than the previous one.
        // For i = 2, x + 30 equals centre.x + 4, so x is centre.x − 26.
        QVERIFY(std::abs(fields.at(i)->x + 30.0 - (centre.x() + 2.0 * i)) < 1e-6);
        QVERIFY(std::abs(fields.at(i)->y + 5.0 - (centre.y() + 2.0 * i)) < 1e-6);
    }
    // The last one added is the selected one, and the dock shows it.
    QCOMPARE(sceneOf(window)->selectedFieldItem()->field(), fields.last());
    QCOMPARE(window->structureDockWidget()->shownType(), StructureDockWidget::FieldStructure);
}

void ReportWindowTest::deleteFieldTakesEveryPartAndShowsPage()
{
    openWindow();
    // A table with two split parts shows as two field items on the scene, which is why deleting it
    // must remove both.
    auto *table = new TableField;
    table->columnCount = 1;
    table->columnsWidth = {40.0};
    table->headerNames = QStringList{QStringLiteral("Заголовок")};
    table->columnIds = QStringList{QStringLiteral("$D{rows.a}")};
    table->columnsAlign = {1};
    table->rowHeight = 5.0;
    table->headerHeight = 10.0;
    table->splitsCount = 2;
    table->maxSplitHeight = {50.0, 60.0};
    table->splitX = {150.0, 0.0};
    table->splitY = {20.0, 0.0};
    window->on_tableFieldCreated(table);
    // Guarded pointer that becomes null once the deleted table object is actually destroyed by the
    // deferred delete below.
    QPointer<TableField> guard = table;
    QCOMPARE(sceneOf(window)->fieldItems().size(), 2);
    QCOMPARE(sceneOf(window)->selectedFieldItem()->field(), table);
    window->on_actionDeleteField_triggered();
    QCOMPARE(sceneOf(window)->fieldItems().size(), 0);
    QVERIFY(window->reportPage()->fields().isEmpty());
    QCOMPARE(window->structureDockWidget()->shownType(), StructureDockWidget::PageStructure);
    QVERIFY(window->isEdited());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(guard.isNull());
    // Renders the window once after the deletion, so painting runs with the table's items gone.
    window->grab();

    // Nothing selected: the field that stays on the page is not the one to delete.
    auto *kept = new TableField;
    kept->columnCount = 1;
    kept->columnsWidth = {30.0};
    window->on_tableFieldCreated(kept);
    sceneOf(window)->clearSelection();
    QVERIFY(!sceneOf(window)->selectedFieldItem());
    window->on_actionDeleteField_triggered();
    QCOMPARE(window->reportPage()->fields().size(), 1);
    QCOMPARE(sceneOf(window)->fieldItems().size(), 1);
    QCOMPARE(sceneOf(window)->fieldItems().first()->field(), kept);
}

void ReportWindowTest::keysNudgeAndMarkEdited()
{
    openWindow(writeTemplate(QStringLiteral("keys.zvrpt")));
    QVERIFY(!window->isEdited());
    // D with nothing selected moves no field, since x stays at 30, yet it already marks the
    // template edited.
    QTest::keyClick(window.data(), Qt::Key_D);
    QVERIFY(window->isEdited());
    AbstractField *field = window->reportPage()->fields().first();
    QCOMPARE(field->x, 30.0);
    DesignerMouse::click(viewOf(window), at(window, 60.0, 45.0));
    // After a click selects the field, each key moves it 1 mm: D right, A left, S down, W up. Two
    // D and one A give x = 30 + 2 − 1 = 31, and two S and one W give y = 40 + 2 − 1 = 41.
    for (Qt::Key key : {Qt::Key_D, Qt::Key_D, Qt::Key_S, Qt::Key_W, Qt::Key_S, Qt::Key_A})
        QTest::keyClick(window.data(), key);
    QCOMPARE(QPointF(field->x, field->y), QPointF(31.0, 41.0));
    QTest::keyClick(window.data(), Qt::Key_Plus);
    // Plus zooms once from the unscaled view, so the horizontal scale equals the zoom-in factor
    // exactly.
    QCOMPARE(viewOf(window)->transform().m11(), MyGraphicsView::zoomInFactor);
}

void ReportWindowTest::secondBackgroundFollowsSheetCount()
{
    openWindow();
    QAction *second = action(window, "actionLoadBackgroundImage2");
    QVERIFY(!second->isVisible());
    StructureDockWidget *dock = window->structureDockWidget();
    // The sheet-count combo sits in column 1 of the page table; its items carry the sheet number
    // as data, so findData(2) picks two sheets.
    auto *sheets = qobject_cast<QComboBox *>(dock->pageTable()->cellWidget(StructureDockWidget::PagesCountRow, 1));
    sheets->setCurrentIndex(sheets->findData(2));
    QVERIFY(second->isVisible());
    QCOMPARE(sceneOf(window)->sheets().size(), 2);
    QVERIFY(window->isEdited());
    sheets->setCurrentIndex(sheets->findData(1));
    QVERIFY(!second->isVisible());
}

void ReportWindowTest::mouseMoveMarksUnsaved()
{
    const QString path = writeTemplate(QStringLiteral("moved.zvrpt"));
    openWindow(path);
    QVERIFY(!window->isEdited());
    // A click that only selects must not mark the template edited; the drag after it must.
    DesignerMouse::click(viewOf(window), at(window, 60.0, 45.0));
    QVERIFY(!window->isEdited());
    DesignerMouse::drag(viewOf(window), at(window, 60.0, 45.0), at(window, 70.0, 55.0));
    QVERIFY(window->isEdited());
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    answerer->expectBox(QString(), QStringLiteral("Шаблон был изменен."), QDialogButtonBox::Save);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    ReportPage reread;
    QVERIFY(reread.load(path));
    // The drag moved the field 10 mm right, so the saved x is near 30 + 10 = 40; half a millimetre
    // allows for pixel rounding.
    QVERIFY(std::abs(reread.fields().first()->x - 40.0) < 0.5);
    verifyAnswered();
}

// Moving the mouse over a selected table, across its column borders, once marked the template
// unsaved, so closing asked to save when nothing had changed.
void ReportWindowTest::hoverOverSelectedTableMarksNothing()
{
    ReportPage page;
    // Two columns 30 and 40 mm wide, so the sweep below crosses the table's column borders.
    ReportFields::addTable(page, QStringLiteral("rows"), {QStringLiteral("$D{rows.a}"), QStringLiteral("$D{rows.b}")},
                           {30.0, 40.0});
    const QString path = files.filePath(QStringLiteral("hover.zvrpt"));
    QVERIFY(page.save(path));
    const QByteArray before = TestFiles::readFile(path);
    openWindow(path);
    DesignerMouse::click(viewOf(window), at(window, 35.0, 45.0));
    QVERIFY(sceneOf(window)->selectedFieldItem());
    // 171 moves from x = 15 to 100 in half-millimetre steps along y = 35, with no button held.
    for (double x = 15.0; x <= 100.0; x += 0.5)
        DesignerMouse::moveFree(viewOf(window), at(window, x, 35.0));
    QVERIFY(!window->isEdited());
    QVERIFY(!window->windowTitle().endsWith(QLatin1Char('*')));
    // No question is scripted; closing must delete the window, and verifyAnswered fails if a
    // question box appeared.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(window.isNull(), "closed without a question");
    QCOMPARE(TestFiles::readFile(path), before);
    verifyAnswered();
}

void ReportWindowTest::pagePanelWritesOnlyWhatChanged_data()
{
    // Each row names a page-table row, the value to choose, and the JSON key it must change;
    // checkbox rows ignore the value and store true.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("key");
    QTest::newRow("background ticked") << int(StructureDockWidget::BackgroundRow) << 1 << "printBackgroundImage";
    QTest::newRow("portrait") << int(StructureDockWidget::OrientationRow) << 0 << "orientation";
    QTest::newRow("two sheets") << int(StructureDockWidget::PagesCountRow) << 2 << "pagesCount";
    QTest::newRow("A4") << int(StructureDockWidget::PaperSizeRow) << int(QPageSize::A4) << "pageSize";
}

// A five-sheet Letter template was stored as one sheet of A5 after only "Печать фона" was ticked,
// and the fields of sheets 2 to 5 dropped out of the print.
void ReportWindowTest::pagePanelWritesOnlyWhatChanged()
{
    QFETCH(int, row);
    QFETCH(int, value);
    QFETCH(QString, key);
    ReportPage page;
    // A Letter page with five sheets and one text field per sheet. With sheet height h, the field
    // of sheet 3 sits at y = 20 + 2h, so dropping sheets would drop fields.
    page.setPagesCount(5);
    page.setPageSize(QPageSize::Letter);
    const double sheetMm = page.pageLayout().fullRect(QPageLayout::Millimeter).height();
    for (int sheet = 0; sheet < 5; ++sheet)
        ReportFields::addText(page, 30.0, 20.0 + sheet * sheetMm, 60.0, 10.0, QStringLiteral("лист %1").arg(sheet + 1));
    const QString path = files.filePath(QStringLiteral("letter-%1.zvrpt").arg(key));
    QVERIFY(page.save(path));
    // The JSON as first saved; only the one key changed below is updated, and the resave must
    // equal it exactly.
    QJsonObject expected = QJsonDocument::fromJson(TestFiles::readFile(path)).object();

    openWindow(path);
    QTableWidget *panel = window->structureDockWidget()->pageTable();
    QVERIFY(panel->isVisible());
    auto *sheets = qobject_cast<QComboBox *>(panel->cellWidget(StructureDockWidget::PagesCountRow, 1));
    auto *paper = qobject_cast<QComboBox *>(panel->cellWidget(StructureDockWidget::PaperSizeRow, 1));
    // The panel must show the loaded five sheets and Letter before anything is touched.
    QCOMPARE(sheets->currentText(), QStringLiteral("5"));
    QCOMPARE(paper->currentText(), QPageSize::name(QPageSize::Letter));
    // The cell widget decides the action: a checkbox is clicked, and anything else is a combo set
    // by item data.
    if (auto *box = qobject_cast<QCheckBox *>(panel->cellWidget(row, 1))) {
        box->click();
        expected.insert(key, true);
    } else {
        auto *combo = qobject_cast<QComboBox *>(panel->cellWidget(row, 1));
        combo->setCurrentIndex(combo->findData(value));
        expected.insert(key, value);
    }
    QVERIFY(window->isEdited());
    QVERIFY(window->on_actionSave_triggered());
    QCOMPARE(QJsonDocument::fromJson(TestFiles::readFile(path)).object(), expected);
    verifyAnswered();
}

void ReportWindowTest::refusedBackgroundIsExplained_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    const QString fifo = files.filePath(QStringLiteral("scan.png"));
    // Each data-function call creates the fifo; the test data files live in the per-object
    // temporary folder.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("pipe") << fifo << QStringLiteral("Это не файл, а папка, канал или устройство.");
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("Это не файл, а папка, канал или устройство.");
    const QString broken = files.filePath(QStringLiteral("broken.png"));
    // A valid PNG signature followed by 100 bytes of filler, so the file looks like a PNG by its
    // header but cannot be decoded.
    QVERIFY(TestFiles::writeFile(broken, QByteArray("\x89PNG\r\n\x1a\n") + QByteArray(100, 'x')));
    QTest::newRow("broken png") << broken << QStringLiteral("Файл повреждён или не является изображением PNG, JPEG или BMP.");
}

// A pipe chosen as a background froze the designer for good, and unsaved edits were lost when it
// was killed; /dev/zero and a broken picture were refused without a word.
void ReportWindowTest::refusedBackgroundIsExplained()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    // Watches the chosen path. If the designer opens the pipe for reading, the thread releases it
    // with end of file and records that, so the test fails instead of hanging.
    PipeRescue rescue(path);
    const QString templatePath = writeTemplate(QStringLiteral("background-%1.zvrpt").arg(QTest::currentDataTag()));
    const QByteArray before = TestFiles::readFile(templatePath);
    openWindow(templatePath);
    answerer->expectFileDialog(path);
    answerer->expectBox(QStringLiteral("Ошибка"), QString(), QDialogButtonBox::Ok);
    action(window, "actionLoadBackgroundImage")->trigger();
    QVERIFY2(!rescue.rescued(), "the pipe was opened to be read");
    // Index 1 is the second modal recorded during the action; its text must name the file and give
    // the reason from the data row.
    QCOMPARE(answerer->seenTexts().value(1), QStringLiteral("Фон не загружен из файла %1\n%2").arg(path, reason));
    QVERIFY(window->reportPage()->backgroundImage().isNull());
    // A refused background leaves no image and no unsaved mark, so closing asks nothing and the
    // template file keeps its bytes.
    QVERIFY(!window->isEdited());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    QCOMPARE(TestFiles::readFile(templatePath), before);
    verifyAnswered();
}

void ReportWindowTest::refusedTemplateIsExplained_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    const QString huge = files.filePath(QStringLiteral("huge.zvrpt"));
    QFile file(huge);
    // Resizing an empty file gives 60 × 1024 × 1024 bytes without writing data; the message shows
    // this as 60,0 against the 50,0 limit.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(60 * 1024 * 1024));
    file.close();
    QTest::newRow("too large") << huge << QStringLiteral("Файл занимает 60,0 МБ, а шаблон бланка не бывает больше 50,0 МБ.");
    const QString fifo = files.filePath(QStringLiteral("pipe.zvrpt"));
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    QTest::newRow("pipe") << fifo << QStringLiteral("Это не файл, а папка, канал или устройство.");
}

void ReportWindowTest::refusedTemplateIsExplained()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    PipeRescue rescue(path);
    const QString open = writeTemplate(QStringLiteral("open-%1.zvrpt").arg(QTest::currentDataTag()));
    openWindow(open);
    // The box is matched on no title or text here; its text is checked through seenTexts after the
    // call.
    answerer->expectBox(QString(), QString(), QDialogButtonBox::Ok);
    QVERIFY(!window->openFile(path));
    QCOMPARE(answerer->seenTexts().value(0), QStringLiteral("Неверный формат файла!\n%1\n%2").arg(path, reason));
    // The refused path is not taken; the window keeps the template it had open.
    QCOMPARE(window->fileName(), open);
    verifyAnswered();
}

// The designer opened with its properties taking half of the window and the page its left third.
void ReportWindowTest::docksTakeTheirUsefulWidth()
{
    // The program's own font: the docks are measured by their texts.
    const QFont testFont = QApplication::font();
    QFont programFont;
    programFont.fromString(QStringLiteral("MS Shell Dlg 2,8.25,-1,5,50,0,0,0,0,0"));
    // The family is swapped for the system's general font, so the measured sizes come from a font
    // that exists on this machine.
    programFont.setFamily(QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
    QApplication::setFont(programFont);
    // The scope guard puts the test font back even when a failed check returns from the test
    // early.
    const auto restoreFont = qScopeGuard([testFont] { QApplication::setFont(testFont); });
    // Without a settings file the window falls back to its default size and dock widths, which is
    // what is measured.
    QFile::remove(ReportWindow::settingsFilePath());
    window = new ReportWindow;
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // A window built with no saved settings takes 90 per cent of the primary screen's available
    // size.
    QCOMPARE(window->size(), available.size() * 0.9);
    openWindow(writeTemplate(QStringLiteral("docks.zvrpt")));
    StructureDockWidget *dock = window->structureDockWidget();
    // The dock settles within 2 pixels of its own size hint and under 400 pixels, leaving the view
    // all but 20 pixels of the rest.
    QVERIFY2(std::abs(dock->width() - dock->sizeHint().width()) <= 2,
             qPrintable(QStringLiteral("%1 %2").arg(dock->width()).arg(dock->sizeHint().width())));
    QVERIFY2(dock->width() < 400, qPrintable(QString::number(dock->width())));
    QVERIFY(window->projectViewWidget()->width() >= window->width() - dock->width() - 20);
    // Every caption and value of the widest table fits without scrolling.
    DesignerMouse::click(viewOf(window), at(window, 60.0, 45.0));
    QTableWidget *fields = dock->fieldTable();
    QVERIFY(fields->isVisible());
    // The header must fit the viewport, and the caption column must fit every visible caption in
    // the table's own font.
    QVERIFY(fields->horizontalHeader()->length() <= fields->viewport()->width());
    for (int row = 0; row < fields->rowCount(); ++row) {
        if (!fields->isRowHidden(row))
            QVERIFY(fields->columnWidth(0) >= fields->fontMetrics().horizontalAdvance(fields->item(row, 0)->text()));
    }
    QVERIFY(fields->columnWidth(1) >= 100);
}

void ReportWindowTest::ownDockWidthIsKept()
{
    QFile::remove(ReportWindow::settingsFilePath());
    openWindow(writeTemplate(QStringLiteral("own-docks.zvrpt")));
    // resizeDocks takes effect through the layout, so QTRY_COMPARE waits until the width settles
    // at 330.
    window->resizeDocks({window->structureDockWidget()}, {330}, Qt::Horizontal);
    QTRY_COMPARE(window->structureDockWidget()->width(), 330);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Opened as the engine opens it: the template is read before the window shows.
    openWindow(writeTemplate(QStringLiteral("own-docks.zvrpt")));
    QCOMPARE(window->structureDockWidget()->width(), 330);
}

void ReportWindowTest::settingsInOwnGroup()
{
    QFile::remove(ReportWindow::settingsFilePath());
    openWindow(writeTemplate(QStringLiteral("settings.zvrpt")));
    window->resize(1111, 777);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The window stores its state in an INI file; after a close only the ReportWindow group
    // exists.
    QSettings settings(ReportWindow::settingsFilePath(), QSettings::IniFormat);
    QCOMPARE(settings.childGroups(), QStringList{QStringLiteral("ReportWindow")});
    settings.beginGroup(QStringLiteral("ReportWindow"));
    QVERIFY(!settings.value(QStringLiteral("geometry")).toByteArray().isEmpty());
    QVERIFY(!settings.value(QStringLiteral("windowState")).toByteArray().isEmpty());
    // The remembered folder for file dialogs is "." when no dialog chose another.
    QCOMPARE(settings.value(QStringLiteral("currentPath")).toString(), QStringLiteral("."));
    // A new window restores the saved size during construction, before it is shown.
    window = new ReportWindow;
    QCOMPARE(window->size(), QSize(1111, 777));
}

void ReportWindowTest::guiEditMissingTemplate()
{
    ReportList::init();
    // Removing the reports folder leaves no template for the supplement, so the engine must report
    // it.
    QDir(templatesFolder()).removeRecursively();
    Engine engine;
    // Engine::error carries the message and the title; the spy counts emissions to prove exactly
    // one report.
    QSignalSpy errors(&engine, QOverload<QString, QString>::of(&Engine::error));
    engine.onGuiEdit(ReportList::Supplement);
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().at(0).toString(),
             QStringLiteral("Шаблон отчёта %1 не найден.").arg(Engine::reportFilePath(ReportList::Supplement)));
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Ошибка"));
    QVERIFY(!ReportWindow::instance() || !ReportWindow::instance()->isVisible());
}

void ReportWindowTest::guiEditBrokenTemplate()
{
    ReportList::init();
    const QString path = Engine::reportFilePath(ReportList::Supplement);
    QVERIFY(TestFiles::writeFile(path, "{ broken"));
    Engine engine;
    QSignalSpy errors(&engine, QOverload<QString, QString>::of(&Engine::error));
    engine.onGuiEdit(ReportList::Supplement);
    QCOMPARE(errors.count(), 1);
    const QString text = errors.first().at(0).toString();
    QVERIFY2(text.startsWith(QStringLiteral("Шаблон отчёта %1 имеет неверный формат.\nОшибка в содержимом файла: ").arg(path)),
             qPrintable(text));
    // The broken template is reported through the engine's signal only; no message box may appear.
    QVERIFY2(answerer->seen().isEmpty(), "the error is the only report");
    // A designer instance created for the broken template is scheduled for deletion; after the
    // flush it must be gone, and the engine must hold no page.
    QPointer<ReportWindow> left = ReportWindow::instance();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(left.isNull());
    QVERIFY(!engine.activePage());
    verifyAnswered();
}

void ReportWindowTest::guiEditShowsSampleData()
{
    if (!printing)
        QSKIP("print tools or fixture missing");
    ReportList::init();
    const QString path = Engine::reportFilePath(ReportList::Supplement);
    QFile::remove(path);
    // The default supplement template is copied to the engine's path, replacing any template left
    // there.
    QVERIFY(QFile::copy(defaultTemplate(QStringLiteral("id121")), path));
    Engine engine;
    engine.onGuiEdit(ReportList::Supplement);
    window = ReportWindow::instance();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->fileName(), path);
    QCOMPARE(engine.activePage(), window->reportPage());
    // The engine fills the page with sample data; the same value must appear in the data manager
    // row for $V{last_name}.
    QCOMPARE(window->reportPage()->variable(QStringLiteral("Last_Name")).toString(), QStringLiteral("Иванов"));
    QTableWidget *variables = window->dataManagerDockWidget()->table();
    const QList<QTableWidgetItem *> found = variables->findItems(QStringLiteral("$V{last_name}"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    QCOMPARE(variables->item(found.first()->row(), 1)->text(), QStringLiteral("Иванов"));
    // Loading sample data may set the unsaved mark briefly, so the check waits for it to clear.
    QTRY_VERIFY(!window->isEdited());
    // The engine lets go of the page when the designer closes.
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    // After the designer is deleted, the engine must have released the page it pointed to.
    QVERIFY(!engine.activePage());
}

// The default supplement opened, a field moved with the mouse, a text field added and given a
// variable by drag and drop, saved, opened again and printed: the blank shows the changes.
void ReportWindowTest::roundTripDesignerFilePrint()
{
    if (!printing)
        QSKIP("print tools or fixture missing");
    const QString path = files.filePath(QStringLiteral("id121.zvrpt"));
    QFile::remove(path);
    QVERIFY(QFile::copy(defaultTemplate(QStringLiteral("id121")), path));
    // The copy gets owner read and write permissions, whatever permissions it came with from the
    // source tree, so the designer can save to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    openWindow(path);
    ReportPage *page = window->reportPage();
    const int fieldCount = page->fields().size();
    page->setVariable(QStringLiteral("Last_Name"), QStringLiteral("Иванов"));
    page->setVariable(QStringLiteral("Full_Name"), QStringLiteral("Иванов Пётр Сергеевич"));

    // The first text field: selected by a click, then dragged 10 mm right and 5 mm down.
    AbstractField *first = page->fields().first();
    const QPointF start(first->x, first->y);
    // The field is grabbed at its centre, so the click selects it and the drag moves it.
    const QPointF grab(first->x + first->width / 2, first->y + first->height / 2);
    DesignerMouse::click(viewOf(window), at(window, grab.x(), grab.y()));
    const QPoint from = at(window, grab.x(), grab.y());
    const QPoint to = at(window, grab.x() + 10.0, grab.y() + 5.0);
    DesignerMouse::drag(viewOf(window), from, to);
    // The real movement in millimetres comes from the scene positions of the two pixels. Rounding
    // makes it differ slightly from 10 and 5 mm, so the reopened position is checked against this
    // within 0.02 mm.
    const QPointF movedMm = (viewOf(window)->mapToScene(to) - viewOf(window)->mapToScene(from)) / page->dotsPerMm();
    QVERIFY(window->isEdited());

    window->on_actionAddTextField_triggered();
    auto *added = qobject_cast<TextField *>(page->fields().last());
    QVERIFY(added);
    added->x = 150.0;
    added->y = 150.0;
    // The field's position was changed directly, so the scene is told to rebuild its items from
    // the fields.
    sceneOf(window)->onFieldsUpdated();
    QTableWidget *variables = window->dataManagerDockWidget()->table();
    const QList<QTableWidgetItem *> found = variables->findItems(QStringLiteral("$V{full_name}"), Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    // The drop point 170, 155 lies inside the added field, whose default 60 by 10 mm box placed at
    // 150, 150 spans x 150 to 210 and y 150 to 160.
    const DesignerMouse::DropResult dropped = DesignerMouse::dropItem(
        viewOf(window), variables->model(), variables->model()->index(found.first()->row(), 0), at(window, 170.0, 155.0));
    QVERIFY(dropped.dropAccepted);
    QCOMPARE(added->id, QStringLiteral("$V{full_name}"));

    // Ctrl+S saves to the file already open, so no dialog is scripted and the mark clears.
    QTest::keyClick(window.data(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(!window->isEdited());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());

    openWindow(path);
    AbstractField *reopenedFirst = window->reportPage()->fields().first();
    QVERIFY(std::abs(reopenedFirst->x - (start.x() + movedMm.x())) < 0.02);
    QVERIFY(std::abs(reopenedFirst->y - (start.y() + movedMm.y())) < 0.02);
    QCOMPARE(window->reportPage()->fields().size(), fieldCount + 1);
    delete window.data();

    ReportPage printed;
    QVERIFY(printed.load(path));
    // The print fills $V{full_name} with this value, so the second word of the name can be looked
    // up in the PDF.
    printed.setVariable(QStringLiteral("Full_Name"), QStringLiteral("Иванов Пётр Сергеевич"));
    const QString pdf = PrintOutput::printFirstSheet(printed, files.path());
    const QList<PrintOutput::Word> words = PrintOutput::pdfWords(pdf);
    const QRectF box = PrintOutput::wordBox(words, QStringLiteral("Пётр"));
    QVERIFY2(box.isValid(), qPrintable(PrintOutput::pdfText(pdf)));
    // The word must fall inside the added field's bounds, 150 to 210 across and 150 to 160 down,
    // showing that the saved position and variable reached the print.
    QVERIFY2(box.left() > 150.0 && box.left() < 210.0 && box.top() > 150.0 && box.top() < 160.0,
             qPrintable(QStringLiteral("%1 %2").arg(box.left()).arg(box.top())));
    verifyAnswered();
}

ZV_TEST_MAIN(ReportWindowTest)
#include "tst_reportwindow.moc"
