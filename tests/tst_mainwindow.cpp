/*
 * Checks the main window end to end: its menus and tool bar, how the tool bar follows the list's
 * selection, the filter panel, settings kept between runs, error boxes, printing, and the time it
 * takes to close over many records. Each test opens its own window through
 * MainWindowStart::openSettled into the shared `window`. init makes a fresh PrintJobRecorder for
 * every test. cleanup drops the window first, then fails the test on any modal the recorder's
 * answerer did not expect, print dialogs aside. initTestCase copies the report templates into the
 * data folder once, before any test, so the print test finds them.
 */
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/DocumentsTableAbstract/filterdockwidget.h"
#include "modules/ZvMainWindow/mainwindow.h"
#include "printchooser.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "mainwindowstart.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowMenusAndToolBar();
    void centralBoxHoldsListAndFilterPanel();
    void toolBarFollowsTheSelection_data();
    void toolBarFollowsTheSelection();
    void filterChangeHidesSelectionActions();
    void toolBarFollowsSelectionChangesTheListDoesNotSignal();
    void selectAllCountsOnlyShownRows();
    void filterPanelAndItsSwitch();
    void typingInThePanelFiltersTheList();
    void settingsAreRememberedAcrossRuns();
    void engineErrorsReachTheUser();
    void printsOneAndSeveralRecordsFromTheList();
    void closingAfterADayAtScaleIsQuick();

private:
    std::unique_ptr<MainWindow> openWindow();
    void selectIds(const QList<int> &ids);
    QList<QAction *> toolBarActions() const;
    QStringList visibleToolBarTexts() const;
    QSettings *settings() const;

    // Set by each test; cleanup resets it before reading the answerer, so modals raised while the
    // window closes are counted too.
    std::unique_ptr<MainWindow> window;
    // Made anew in init for each test; its answerer answers the boxes a test announces and records
    // any other modal as unexpected.
    std::unique_ptr<PrintJobRecorder> recorder;
};

// Syncs before returning, so values a window wrote as it closed can be read back, as
// settingsAreRememberedAcrossRuns and closingAfterADayAtScaleIsQuick do right after
// window.reset().
QSettings *MainWindowTest::settings() const
{
    QSettings *user = Database::userSettings();
    user->sync();
    return user;
}

void MainWindowTest::initTestCase()
{
    if (!PrintOutput::startPrintTestCase())
        return;
    // Not a first start of this version: no notice about the data folder.
    Database::userSettings()->setValue("Zvedoc/last_started_version", ProductTypeInfo::versionString());
    // Every report template is copied from the source tree; only the first entry's file is
    // checked, as proof that the copies landed.
    const QString reports = Database::dataPath() + QStringLiteral("/reports");
    QVERIFY(QDir().mkpath(reports));
    const QString name = ReportList::entries().first().templateId + QStringLiteral(".zvrpt");
    for (const ReportInfo &info : ReportList::entries())
        QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/") + info.templateId + ".zvrpt",
                    reports + "/" + info.templateId + ".zvrpt");
    QVERIFY(QFile::exists(reports + "/" + name));
}

void MainWindowTest::init()
{
    recorder.reset(new PrintJobRecorder);
}

void MainWindowTest::cleanup()
{
    window.reset();
    // Print dialogs may open during the print test without being announced, so modals whose name
    // starts with "PrintDialog " are left out before the check.
    QStringList unexpected = recorder->answerer().unexpected();
    unexpected.erase(std::remove_if(unexpected.begin(), unexpected.end(),
                                    [](const QString &modal) { return modal.startsWith("PrintDialog "); }),
                     unexpected.end());
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
    recorder.reset();
}

std::unique_ptr<MainWindow> MainWindowTest::openWindow()
{
    return MainWindowStart::openSettled();
}

// Clears the selection, then for each id scans every model row for a matching first column and
// selects that whole row; an id with no shown row is skipped without error. An empty list leaves
// nothing selected.
void MainWindowTest::selectIds(const QList<int> &ids)
{
    DocumentsTable *table = window->documentsTable();
    table->clearSelection();
    for (int id : ids)
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()->index(row, 0).data().toInt() == id)
                table->selectionModel()->select(table->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QList<QAction *> MainWindowTest::toolBarActions() const
{
    return window->findChild<QToolBar *>("toolBar")->actions();
}

// Keeps the tool bar's order and drops hidden actions, so the result is exactly what the user
// sees.
QStringList MainWindowTest::visibleToolBarTexts() const
{
    QStringList texts;
    for (QAction *action : toolBarActions())
        if (action->isVisible())
            texts << action->text();
    return texts;
}

void MainWindowTest::windowMenusAndToolBar()
{
    window = openWindow();
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(),
             QStringLiteral("Велакс для документов о среднем профессиональном образовании v0.8.0"));
    QCOMPARE(window->minimumSize(), QSize(800, 600));
    QCOMPARE(window->objectName(), QStringLiteral("MainWindow"));

    const QList<QPair<QString, QStringList>> menus{
        {"Файл", {"", "Настройки", "Выход"}},
        {"Вид", {"Фильтры", "Панель инструментов", "Баннер"}},
        {"Инструменты",
         {"Создать резервную копию", "Восстановить из резервной копии", "", "Книга регистрации документов", "ФРДО",
          "", "Редактор форм", "", "Настройки программы"}},
        {"Справка", {"О программе", "Проверить обновления", "", "Совет дня"}},
        {"Поддержка", {"Форум поддержки"}},
    };
    const QList<QAction *> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), menus.size());
    for (int i = 0; i < menus.size(); ++i) {
        QCOMPARE(bar.at(i)->text(), menus.at(i).first);
        QStringList entries;
        // A separator is recorded as an empty string, matching the "" entries in the expected
        // menus.
        for (QAction *entry : bar.at(i)->menu()->actions())
            entries << (entry->isSeparator() ? QString() : entry->text());
        QCOMPARE(entries, menus.at(i).second);
    }

    const QStringList tools{"Создать документ", "Редактировать документ", "Создать копию документа", "Печать",
                            "Удалить"};
    QStringList texts;
    for (QAction *action : toolBarActions()) {
        texts << action->text();
        QVERIFY2(!action->icon().isNull(), qPrintable(action->text()));
    }
    QCOMPARE(texts, tools);
    for (const char *icon : {"add", "edit", "copy", "print", "remove"})
        QVERIFY(!QPixmap(QStringLiteral(":/icons/icons/%1.png").arg(icon)).isNull());
    QCOMPARE(window->findChild<QAction *>("actionExport")->shortcut(), QKeySequence("Ctrl+S"));
    QCOMPARE(window->findChild<QAction *>("actionEditor")->shortcut(), QKeySequence("F7"));
    QCOMPARE(window->findChild<QAction *>("actionAbout")->shortcut(), QKeySequence("F1"));
    QVERIFY(window->statusBar()->isSizeGripEnabled());
    // Nothing is selected yet: only "Создать документ" stands on the tool bar.
    QCOMPARE(visibleToolBarTexts(), QStringList{"Создать документ"});
}

void MainWindowTest::centralBoxHoldsListAndFilterPanel()
{
    window = openWindow();
    auto *panel = window->findChild<FilterDockWidget *>();
    QVERIFY(panel);
    QCOMPARE(panel->width(), 256);
    QCOMPARE(panel->windowTitle(), QStringLiteral("Фильтры"));
    QVERIFY(panel->isVisible());
    // The panel must not sit in a dock area: it lives in the central box beside the list.
    QVERIFY(!window->dockWidgetArea(panel) || window->dockWidgetArea(panel) == Qt::NoDockWidgetArea);
    const QRect list = window->documentsTable()->geometry();
    // The panel stands to the right of the list.
    QVERIFY(panel->geometry().left() >= list.right());
    QCOMPARE(window->centralBox()->parentWidget(), window->centralWidget());
    QCOMPARE(DocumentsTableAbstract::instance(), window->documentsTable());
    // The fixture's three records are shown newest id first.
    QCOMPARE(window->documentsTable()->visibleIds(), (QList<int>{3, 2, 1}));
}

void MainWindowTest::toolBarFollowsTheSelection_data()
{
    QTest::addColumn<QList<int>>("ids");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("none") << QList<int>{} << QStringList{"Создать документ"};
    QTest::newRow("one") << QList<int>{2}
                         << QStringList{"Создать документ", "Редактировать документ", "Создать копию документа",
                                        "Печать", "Удалить"};
    QTest::newRow("two") << QList<int>{1, 3} << QStringList{"Создать документ", "Печать", "Удалить"};
}

void MainWindowTest::toolBarFollowsTheSelection()
{
    QFETCH(QList<int>, ids);
    QFETCH(QStringList, shown);
    window = openWindow();
    // Selecting record 1 first means the "none" row checks the tool bar going from one selection
    // back to none, not just the start state.
    selectIds({1});
    selectIds(ids);
    QCOMPARE(visibleToolBarTexts(), shown);
    // Hidden, never merely disabled.
    for (QAction *action : toolBarActions())
        QCOMPARE(action->isEnabled(), action->isVisible());
}

void MainWindowTest::filterChangeHidesSelectionActions()
{
    window = openWindow();
    selectIds({2});
    QCOMPARE(visibleToolBarTexts().size(), 5);
    auto *name = window->findChild<QLineEdit *>("lineEditFio1");
    // Changing the filter drops the selection, so only the creation action stays, although row 2
    // was selected.
    typeText(name, "а");
    QCOMPARE(visibleToolBarTexts(), QStringList{"Создать документ"});
}

// A reload resets the model, which empties the selection without selectionChanged; the list's
// unselect() may come while a row is selected again. Either way the tool bar shows what the list shows.
void MainWindowTest::toolBarFollowsSelectionChangesTheListDoesNotSignal()
{
    window = openWindow();
    DocumentsTable *table = window->documentsTable();
    const QStringList one{"Создать документ", "Редактировать документ", "Создать копию документа", "Печать",
                          "Удалить"};
    selectIds({2});
    QCOMPARE(visibleToolBarTexts(), one);
    auto *rows = qobject_cast<DocumentRowsModel *>(table->proxy()->sourceModel());
    QVERIFY(rows);
    // Reloads the model: the selection empties without selectionChanged, and the tool bar must
    // still fall back to one action.
    rows->select();
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(visibleToolBarTexts(), QStringList{"Создать документ"});

    selectIds({2});
    // The list keeps row 2 selected after unselect(), and the tool bar must match the selection
    // that remains.
    emit table->unselect();
    QCOMPARE(table->selectedVisibleIds(), QList<int>{2});
    QCOMPARE(visibleToolBarTexts(), one);

    // A sort keeps the selection without a signal: the actions stay.
    table->sortByColumn(1, Qt::AscendingOrder);
    QCOMPARE(table->selectedVisibleIds(), QList<int>{2});
    QCOMPARE(visibleToolBarTexts(), one);
}

void MainWindowTest::selectAllCountsOnlyShownRows()
{
    window = openWindow();
    typeText(window->findChild<QLineEdit *>("lineEditFio1"), "сидор");
    // Select all takes only rows passing the filter; with one row shown, all five actions appear
    // as for a single selection.
    window->documentsTable()->selectAllAction()->trigger();
    // One record is shown: it can be edited and copied like a single selection.
    QCOMPARE(visibleToolBarTexts().size(), 5);
    QCOMPARE(window->documentsTable()->selectedVisibleIds(), QList<int>{PrintFixture::sidorov});
}

void MainWindowTest::filterPanelAndItsSwitch()
{
    window = openWindow();
    auto *panel = window->findChild<FilterDockWidget *>();
    QAction *filter = window->findChild<QAction *>("actionFilter");
    QVERIFY(filter->isChecked());
    panel->close();
    // Polls, since the action's checked state may follow the panel's close only after events are
    // processed.
    QTRY_VERIFY(!filter->isChecked());
    QVERIFY(!panel->isVisible());
    filter->trigger();
    QVERIFY(panel->isVisible());
    QVERIFY(filter->isChecked());
}

void MainWindowTest::typingInThePanelFiltersTheList()
{
    window = openWindow();
    auto *name = window->findChild<QLineEdit *>("lineEditFio1");
    typeText(name, "сидор");
    QCOMPARE(window->documentsTable()->visibleIds(), QList<int>{3});
    QTest::mouseClick(window->findChild<QAbstractButton *>("pushButtonClear"), Qt::LeftButton);
    QCOMPARE(window->documentsTable()->visibleIds(), (QList<int>{3, 2, 1}));
}

void MainWindowTest::settingsAreRememberedAcrossRuns()
{
    window = openWindow();
    QToolBar *toolBar = window->findChild<QToolBar *>("toolBar");
    QVERIFY(toolBar->isVisible());
    QAction *showToolbar = window->findChild<QAction *>("actionShowToolbar");
    QVERIFY(showToolbar->isChecked());
    // Hiding the tool bar, hiding the banner and widening column 1 are all written out when the
    // window is dropped below.
    showToolbar->trigger();
    QVERIFY(!toolBar->isVisible());
    window->findChild<QAction *>("actionShowBanner")->trigger();
    window->documentsTable()->setColumnWidth(1, 345);
    window.reset();

    QSettings *user = settings();
    user->beginGroup("Zvedoc");
    QCOMPARE(user->value("showToolBar").toBool(), false);
    QCOMPARE(user->value("showBanner").toBool(), false);
    QCOMPARE(user->value("askBeforeExport").toBool(), true);
    QCOMPARE(user->value("Table_geometry_Spo_column_1_width").toInt(), 345);
    // Only a column whose width was changed gets a stored key.
    QVERIFY(!user->contains("Table_geometry_Spo_column_0_width"));
    QVERIFY(!user->value("geometry").toByteArray().isEmpty());
    user->endGroup();

    window = openWindow();
    QVERIFY(!window->findChild<QToolBar *>("toolBar")->isVisible());
    QVERIFY(!window->findChild<QAction *>("actionShowToolbar")->isChecked());
    QVERIFY(!window->findChild<QAction *>("actionShowBanner")->isChecked());
    QCOMPARE(window->documentsTable()->columnWidth(1), 345);

    // Back to the defaults for the other tests.
    window->findChild<QAction *>("actionShowToolbar")->trigger();
    window->findChild<QAction *>("actionShowBanner")->trigger();
    QVERIFY(window->findChild<QToolBar *>("toolBar")->isVisible());
}

void MainWindowTest::engineErrorsReachTheUser()
{
    window = openWindow();
    // The box must be announced before the error is emitted; allAnswered then confirms it appeared
    // with that title and text.
    recorder->answerer().expectBox("Проверка", "Текст отчёта", QDialogButtonBox::Ok);
    emit window->printEngine()->error(QStringLiteral("Текст отчёта"), QStringLiteral("Проверка"));
    QVERIFY(recorder->answerer().allAnswered());
    recorder->answerer().expectBox("Ошибка", "возможность импорта ещё не реализована", QDialogButtonBox::Ok);
    window->importData();
    QVERIFY(recorder->answerer().allAnswered());

    // A report naming a file or carrying a server's text shows it as it is, never as markup.
    const QString markup = QStringLiteral("/home/<b>копии</b>/<img src=\"/dev/zero\">.bak");
    QString shown;
    // Runs inside the message box's own event loop, which the emit below starts. `shown` is filled
    // only when the label shows plain text, so a label read as rich text leaves it empty and fails
    // the comparison.
    QTimer::singleShot(0, window.get(), [&shown]() {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        QVERIFY(box);
        auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label);
        shown = label->textFormat() == Qt::PlainText ? label->text() : QString();
        box->accept();
    });
    emit window->printEngine()->error(markup, QStringLiteral("Ошибка"));
    QCOMPARE(shown, markup);
}

void MainWindowTest::printsOneAndSeveralRecordsFromTheList()
{
    window = openWindow();
    recorder->attach(*window->printEngine());
    DocumentsTable *table = window->documentsTable();

    // A single selected record prints to one PDF that holds the student's name.
    selectIds({PrintFixture::ivanov});
    window->findChild<QAction *>("actionPrint")->trigger();
    QVERIFY(PrintChooser::choose(table, ReportList::Diploma));
    // Lets objects scheduled for deletion by the print step go before the output is read.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList pdfs = recorder->printedFiles();
    QCOMPARE(pdfs.size(), 1);
    QVERIFY(PrintOutput::pdfText(pdfs.first()).contains("Иванов"));

    // With two records selected, the test expects two PDFs, the first holding Сидоров and the
    // second Иванов.
    selectIds({PrintFixture::sidorov, PrintFixture::ivanov});
    window->findChild<QAction *>("actionPrint")->trigger();
    QVERIFY(PrintChooser::choose(table, ReportList::Diploma));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pdfs = recorder->printedFiles(1);
    QCOMPARE(pdfs.size(), 2);
    QVERIFY(PrintOutput::pdfText(pdfs.at(0)).contains("Сидоров"));
    QVERIFY(PrintOutput::pdfText(pdfs.at(1)).contains("Иванов"));
    QVERIFY(recorder->errors().isEmpty());
}

// 50,000 records, half of them hidden by the filter, all selected and sorted by name: the window
// and the database close in less time than the window took to open over the same records, which
// reads each of them once, and what the next start needs is stored. Both times are the least of a
// few days, so that a pause of a busy machine is left out.
void MainWindowTest::closingAfterADayAtScaleIsQuick()
{
    // Marks the rows inserted below, so they can be deleted at the end.
    const QString added = "spoId > 1000";
    QVERIFY(Database::init());
    // A recursive query inserts 50,000 records with ids 1001 to 51000: even ids named Иванова, odd
    // ones Петров. An empty result from SqlHelpers::run means the statement succeeded.
    QCOMPARE(SqlHelpers::run("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < 51000) "
                             "INSERT INTO SpoDocuments (spoId, fio1, fio2, issueDate, number) "
                             "SELECT i, CASE i % 2 WHEN 0 THEN 'Иванова' ELSE 'Петров' END, 'Анна', "
                             "'2024-06-30', printf('%07d', i) FROM n"),
             QString());
    // Begin at the largest value, so the first day's qMin takes its own time.
    qint64 opening = std::numeric_limits<qint64>::max();
    qint64 closing = std::numeric_limits<qint64>::max();
    for (int day = 0; day < 3; ++day) {
        QElapsedTimer clock;
        clock.start();
        window = openWindow();
        opening = qMin(opening, clock.nsecsElapsed());
        DocumentsTable *table = window->documentsTable();
        QVERIFY(table->model()->rowCount() > 50000);
        // "ова" matches the 25,000 records named Иванова, plus any fixture records that match,
        // hence the allowed range of 25000 to 25009.
        table->onFiltersChanged({{"fio", "ова"}, {"prof", QString()}});
        table->onSelectAllAction();
        table->horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        QApplication::processEvents();
        const int shown = table->visibleIds().size();
        QVERIFY2(shown >= 25000 && shown < 25010, qPrintable(QString::number(shown)));
        // A different width each day shows that every close stores the width anew, not a value
        // left from the day before.
        const int width = 321 + day;
        table->setColumnWidth(1, width);

        clock.start();
        window.reset();
        closing = qMin(closing, clock.nsecsElapsed());
        // Dropping the window closes the database as well.
        QVERIFY(!Database::instance());
        QCOMPARE(settings()->value("Zvedoc/Table_geometry_Spo_column_1_width").toInt(), width);
        QSettings data(Database::dataPath() + "/settings.ini", QSettings::IniFormat);
        QVERIFY(!data.value("Database/closedStamp").toString().isEmpty());
    }
    QVERIFY2(closing <= opening,
             qPrintable(QString("closing took %1 ms, opening %2 ms").arg(closing / 1000000).arg(opening / 1000000)));

    // The database was closed with the last window, so it is opened again to remove the added
    // records.
    QVERIFY(Database::init());
    QCOMPARE(SqlHelpers::run("DELETE FROM SpoDocuments WHERE " + added), QString());
}

ZV_TEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
