/*
 * Drives the document list (a DocumentsTable over a MyFilterModel proxy and a DocumentRowsModel)
 * and its FilterDockWidget panel as a user would: clicking headers, typing filters and dates,
 * selecting rows, and triggering delete, copy, edit and print. Each test then checks the visible
 * ids, the database and the dialogs shown. init empties the document and detail tables and seeds
 * six records, one of them a template and record 4 with modules, subjects and other details; each
 * test builds its own table over that data. Modal boxes are answered by a ModalAnswerer that is
 * made for each test, and cleanup requires it to have seen every expected box and no unexpected
 * one. The large-data tests insert thousands of rows with recursive SQL and use QTRY to wait for
 * background ranking and stepped reloads.
 */
#include "database/database.h"
#include "datefieldstepping.h"
#include "datefieldtyping.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/DocumentsTableAbstract/filterdockwidget.h"
#include "modules/DocumentsTableAbstract/myfiltermodel.h"
#include "printchooser.h"
#include "sqlhelpers.h"
#include "testenvironment.h"
#include "typing.h"

#include <QCheckBox>
#include <QCollator>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

class DocumentListTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void columnsHeadersAndOrder();
    void datesShownAsTheUserReadsThem();
    void headerClickCycle_data();
    void headerClickCycle();
    void headerDragAndClickOutsideDoNotSort();
    void filter_data();
    void filter();
    void filterReadsEveryKindOfStoredText();
    void filterClearsSelection();
    void filterSurvivesReloadAndSort();
    void sortWithFilterKeepsSelectionAndRowHeader();
    void sortRightAfterLoadOrReload();
    void readKeepsRowsStillHeld();
    void largeReloadReadsInStepsAndLosesNoRow();
    void rowsAcrossManyBlocksReadAgainAfterShrinking();
    void filterPanelEmitsItsCriteria();
    void filterPanelClearKeepsDates();
    void filterPanelFiltersOnlyByTypedOrShownDates_data();
    void filterPanelFiltersOnlyByTypedOrShownDates();
    void filterPanelStepsOnlyToDatesThatExist_data();
    void filterPanelStepsOnlyToDatesThatExist();
    void filterPanelStepsWithinItsDates_data();
    void filterPanelStepsWithinItsDates();
    void filterPanelClearingKeepsOneTypingPerField();
    void deleteTakesRecordWithAllDetails();
    void deleteSkipsRowsTheFilterHides();
    void deleteFailureLeavesEverything();
    void deleteCancelledChangesNothing();
    void copyTakesModulesAndTheirSubjects();
    void copyFailureLeavesNothingAndReports();
    void copyAndEditActOnTheSelectedRow();
    void confirmBlankType_data();
    void confirmBlankType();
    void printSendsOneOrSeveralRecords();
    void printRefusedBlankCancelsTheRequest();
    void columnWidthsSavedAndRestored();

private:
    std::unique_ptr<DocumentsTable> makeTable();
    static void run(const QString &sql);
    static int count(const QString &sql);
    void selectIds(DocumentsTable &table, const QList<int> &ids);
    void applyFilter(DocumentsTable &table, const FilterListType &filter);
    void clickHeader(DocumentsTable &table, int column);

    // Made in init and checked and dropped in cleanup. Each test must call expectBox before
    // triggering the action that opens the box, because the box is answered as it opens.
    std::unique_ptr<ModalAnswerer> answerer;
};

namespace {

// The panel's fields, by their object names.
struct PanelFields
{
    // Each pointer is null when the panel has no child of that type with that object name.
    explicit PanelFields(FilterDockWidget &panel)
        : lineEditFio1(panel.findChild<QLineEdit *>("lineEditFio1")),
          lineEditProfessionName(panel.findChild<QLineEdit *>("lineEditProfessionName")),
          checkBox(panel.findChild<QCheckBox *>("checkBox")),
          dateEditFrom(panel.findChild<QDateEdit *>("dateEditFrom")),
          dateEditTo(panel.findChild<QDateEdit *>("dateEditTo")),
          pushButtonClear(panel.findChild<QPushButton *>("pushButtonClear"))
    {
    }
    QLineEdit *lineEditFio1;
    QLineEdit *lineEditProfessionName;
    QCheckBox *checkBox;
    QDateEdit *dateEditFrom;
    QDateEdit *dateEditTo;
    QPushButton *pushButtonClear;
};

// Builds the list the panel is expected to emit: both dates first, only when at least one is
// valid, then fio and prof always. The order matters because whole lists are compared with
// QCOMPARE. For example, criteria("иван", "") gives [(fio, иван), (prof, "")].
FilterListType criteria(const QString &fio, const QString &prof, const QDate &from = QDate(),
                        const QDate &to = QDate())
{
    FilterListType list;
    if (from.isValid() || to.isValid())
        list << qMakePair(QStringLiteral("dateFrom"), QVariant(from)) << qMakePair(QStringLiteral("dateTo"), QVariant(to));
    list << qMakePair(QStringLiteral("fio"), QVariant(fio)) << qMakePair(QStringLiteral("prof"), QVariant(prof));
    return list;
}

// The panel filters from "shown" to "latest" and the clerk changes the first date: the list is
// filtered once by the date the field then holds, and not at all while it holds the date shown.
// The note at the field comes back as its text, empty when none is shown.
void changeFirstDate(const QDate &shown, const QDate &latest, const std::function<void(QDateEdit *)> &change,
                     const QDate &expected, QString *note)
{
    // A fresh panel for each call, with the date range ticked so that the dates are part of the
    // emitted criteria.
    FilterDockWidget panel;
    PanelFields form(panel);
    form.checkBox->setChecked(true);
    // Each date bounds the other: the second is moved out of the way of the first.
    form.dateEditTo->setDate(form.dateEditTo->maximumDate());
    form.dateEditFrom->setDate(shown);
    form.dateEditTo->setDate(latest);
    // The first date's upper bound follows the second date, so a step past latest is limited by
    // the widget itself.
    QCOMPARE(form.dateEditFrom->maximumDate(), latest);
    // change sends key and mouse events to the field, so the panel is shown and made the active
    // window first, as it would be for a user.
    panel.show();
    QApplication::setActiveWindow(&panel);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    // The spy starts only now, so signals emitted by the setup above are not counted.
    QSignalSpy changed(&panel, &FilterDockWidgetAbstract::filtersChanged);
    change(form.dateEditFrom);
    QCOMPARE(form.dateEditFrom->date(), expected);
    QList<FilterListType> emitted;
    for (const QList<QVariant> &signal : qAsConst(changed))
        emitted << signal.at(0).value<FilterListType>();
    // Exactly one emission is expected when the date changed, carrying the new first date and the
    // unchanged second. None is expected when the field still holds the date shown.
    QList<FilterListType> sound;
    if (expected != shown)
        sound << criteria("", "", expected, latest);
    QCOMPARE(emitted, sound);
    // A missing or hidden note label gives an empty note.
    const auto *label = panel.findChild<QLabel *>("dateEditFromNote");
    *note = label && label->isVisible() ? label->text() : QString();
}

// A clerk steps the section clicked in the panel's first date.
void checkPanelStep(const QDate &shown, const QDate &latest, int clickAt, const QString &action, const QDate &expected,
                    const QString &missing)
{
    // The note is compared only when the date checks inside changeFirstDate passed. A failing
    // QCOMPARE there returns from that helper before the note is set, so the note would say
    // nothing.
    QString note;
    changeFirstDate(
        shown, latest, [&](QDateEdit *from) { stepDateField(from, clickAt, action); }, expected, &note);
    if (!QTest::currentTestFailed())
        QCOMPARE(note, refusedStepNote(missing, shown));
}

// Counts of the detail rows that belong to record 4 (two modules with three subjects).
const char *const allRowsOfRecord4 =
    "SELECT (SELECT COUNT(*) FROM SpoDocuments WHERE spoId = 4) + (SELECT COUNT(*) FROM DisciplineDetails WHERE "
    "spoId = 4) + (SELECT COUNT(*) FROM ModuleDetails WHERE spoId = 4) + (SELECT COUNT(*) FROM DMDetails WHERE "
    "spoId = 4) + (SELECT COUNT(*) FROM PracticeDetails WHERE spoId = 4) + (SELECT COUNT(*) FROM SpoFrdo WHERE "
    "spoId = 4)";

}

void DocumentListTest::run(const QString &sql)
{
    const QString error = SqlHelpers::run(sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// When the value cannot be read as a number, toInt gives 0.
int DocumentListTest::count(const QString &sql)
{
    return SqlHelpers::scalar(sql).toInt();
}

void DocumentListTest::initTestCase()
{
    // ReportList is set up once for all tests. The blank-type and print tests use its report
    // types.
    ReportList::init();
    QVERIFY(Database::init());
}

void DocumentListTest::init()
{
    // A new answerer for each test, so the checks in cleanup cover only that test's boxes.
    answerer.reset(new ModalAnswerer);
    // The detail tables are emptied along with the records, so the explicit ids seeded below
    // cannot clash with rows left by an earlier test.
    for (const char *table : {"SpoDocuments", "DisciplineDetails", "ModuleDetails", "DMDetails",
                                 "PracticeDetails", "SpoFrdo"})
        run(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Some tests install a temp trigger named refuse to make one statement fail. Dropping it here
    // keeps a trigger left by a failed test from breaking the next one.
    run("DROP TRIGGER IF EXISTS temp.refuse");
    // Six records chosen for the filter and sort cases. Record 3 is a template and is expected
    // never to be listed. Record 2 has a NULL isTemplate but is listed. Record 4 has no issue
    // date. Record 6 stores its issue date as dd.MM.yyyy text rather than ISO, and its name uses
    // ё. Records 1 and 5 have surnames that differ in case and ending.
    run("INSERT INTO SpoDocuments (spoId, isTemplate, isExcellent, fio1, fio2, fio3, issueDate, number, regNumber, "
        "professionName, editDate, serial) VALUES "
        "(1, 0, 0, 'ИВАНОВ', 'Иван', 'Иванович', '2023-06-30', '000101', '15', 'Сварочное производство', "
        "'2023-06-20', '11'),"
        "(2, NULL, 1, 'Петрова', 'Анна', 'Сергеевна', '2023-07-01', '000102', '16', 'Технология машиностроения', "
        "'2023-06-21', '12'),"
        "(3, 1, 0, 'Шаблон', NULL, NULL, '2023-06-30', NULL, NULL, 'Сварочное производство', NULL, NULL),"
        "(4, 0, 0, 'Сидоров', 'Пётр', 'Ильич', NULL, '000104', '18', 'Сварочное производство', NULL, '14'),"
        "(5, 0, 1, 'иванова', 'мария', 'петровна', '2024-01-15', '000105', '19', 'Поварское дело', NULL, '15'),"
        "(6, 0, 0, 'Ёлкин', 'Семён', NULL, '30.06.2023', '000106', '20', 'Электромонтёр', NULL, '16')");
    run("INSERT INTO DisciplineDetails (discId, spoId, disciplineName, disciplineRate) VALUES "
        "(11, 4, 'История', 'хорошо'), (12, 4, 'Русский язык', 'отлично'), (13, 1, 'Физика', 'хорошо')");
    // Two modules for record 4. Module 20 gets two subjects below and module 21 gets one, which
    // lets the copy test check that subjects follow the copies of their own modules.
    run("INSERT INTO ModuleDetails (moduleId, spoId, moduleName, moduleCount, moduleCountAudit, moduleRate, "
        "moduleExamCount) VALUES (20, 4, 'ПМ.01 Подготовка', 150, 120, 'отлично', 6), "
        "(21, 4, 'ПМ.02 Контроль', 90, 70, 'хорошо', 4)");
    run("INSERT INTO DMDetails (dmId, spoId, moduleId, dmName, dmCount, dmCountAudit, dmRate) VALUES "
        "(31, 4, 20, 'МДК.01.01 Технология', 90, 70, 'отлично'), (32, 4, 21, 'МДК.02.01 Дефектоскопия', 90, 70, "
        "'хорошо'), (33, 4, 20, 'МДК.01.02 Сборка', 60, 50, 'хорошо')");
    run("INSERT INTO PracticeDetails (pracId, spoId, practiceName) VALUES (41, 4, 'Учебная практика')");
    run("INSERT INTO SpoFrdo (spoId, snils) VALUES (4, '12345678901')");
}

void DocumentListTest::cleanup()
{
    // The blank chooser is answered by PrintChooser, not by the answerer.
    QStringList unexpected = answerer->unexpected();
    // Boxes whose description starts with "PrintDialog " are dropped from the list of unexpected
    // ones, and every remaining one fails the test.
    unexpected.erase(std::remove_if(unexpected.begin(), unexpected.end(),
                                    [](const QString &modal) { return modal.startsWith("PrintDialog "); }),
                     unexpected.end());
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
    // Fails when an expected box never appeared, for example when an action did nothing.
    QVERIFY(answerer->allAnswered());
    answerer.reset();
}

std::unique_ptr<DocumentsTable> DocumentListTest::makeTable()
{
    // A fixed size and show() give the header real section positions, which clickHeader computes
    // from. Tests that need more room resize the table again.
    auto table = std::make_unique<DocumentsTable>();
    table->resize(1000, 400);
    table->show();
    return table;
}

void DocumentListTest::selectIds(DocumentsTable &table, const QList<int> &ids)
{
    // Selects whole rows by the id in column 0 and skips ids that are not in the model. Rows are
    // selected in the order of ids, and printSendsOneOrSeveralRecords expects that order to reach
    // the print signal.
    table.clearSelection();
    for (int id : ids)
        for (int row = 0; row < table.model()->rowCount(); ++row)
            if (table.model()->index(row, 0).data().toInt() == id)
                table.selectionModel()->select(table.model()->index(row, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void DocumentListTest::applyFilter(DocumentsTable &table, const FilterListType &filter)
{
    // Calls the slot directly, as the panel's filtersChanged signal would, without any panel.
    table.onFiltersChanged(filter);
}

void DocumentListTest::clickHeader(DocumentsTable &table, int column)
{
    // Clicks the middle of the section, 5 pixels from the top, in viewport coordinates. The point
    // therefore follows the current widths and scroll, and hidden column 0 cannot be clicked this
    // way.
    QHeaderView *header = table.horizontalHeader();
    const QPoint inside(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
}

void DocumentListTest::columnsHeadersAndOrder()
{
    auto table = makeTable();
    const QStringList headers{"docID", "ФИО", "Дата выдачи", "Номер", "Рег номер", "Профессия\\специальность",
                              "Дата изменения"};
    QCOMPARE(table->model()->columnCount(), headers.size());
    for (int column = 0; column < headers.size(); ++column)
        QCOMPARE(table->model()->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    // Column 0 holds the record id that selectIds matches against, and it stays hidden.
    QVERIFY(table->isColumnHidden(0));
    // The template record (3) never shows; the newest comes first.
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5, 4, 2, 1}));
    // The last row is record 1. The name column joins the three name parts with blanks, and the
    // issue date is the stored text as is.
    QCOMPARE(table->model()->index(4, 1).data().toString(), QStringLiteral("ИВАНОВ Иван Иванович"));
    QCOMPARE(table->model()->index(4, 2).data().toString(), QStringLiteral("2023-06-30"));
    // Building a table makes it the instance that DocumentsTableAbstract::instance() returns.
    QCOMPARE(DocumentsTableAbstract::instance(), table.get());

    // Over no record at all, and after a reload that finds none, the columns keep their names.
    run("DELETE FROM SpoDocuments");
    auto empty = makeTable();
    table->updateData();
    for (const auto &list : {empty.get(), table.get()}) {
        QCOMPARE(list->model()->rowCount(), 0);
        for (int column = 0; column < headers.size(); ++column)
            QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), headers.at(column));
    }
}

// Dates show as the rest of the program writes them; what the model holds (and sorts and
// filters on) stays as stored.
void DocumentListTest::datesShownAsTheUserReadsThem()
{
    run("UPDATE SpoDocuments SET editDate = '2026-12-12T14:05:09.123' WHERE spoId = 2");
    run("UPDATE SpoDocuments SET issueDate = 'не помню' WHERE spoId = 5");
    auto table = makeTable();
    // Renders a cell as the view would: through the column's QStyledItemDelegate when one is set,
    // or as raw text otherwise, in the table's locale.
    const auto shown = [&table](int row, int column) {
        const QModelIndex index = table->model()->index(row, column);
        QStyleOptionViewItem option;
        option.initFrom(table.get());
        auto *delegate = qobject_cast<QStyledItemDelegate *>(table->itemDelegateForColumn(column));
        return delegate ? delegate->displayText(index.data(), option.locale) : index.data().toString();
    };
    // Rows newest first: 6, 5, 4, 2, 1.
    QCOMPARE(shown(4, 2), QStringLiteral("30.06.2023"));
    QCOMPARE(shown(0, 2), QStringLiteral("30.06.2023"));
    QCOMPARE(shown(1, 2), QStringLiteral("не помню"));
    QCOMPARE(shown(2, 2), QString());
    // An edit stamp with milliseconds shows as day, month, year and time to the second, while the
    // model keeps the stored ISO text.
    QCOMPARE(shown(3, 6), QStringLiteral("12.12.2026 14:05:09"));
    QCOMPARE(table->model()->index(3, 6).data().toString(), QStringLiteral("2026-12-12T14:05:09.123"));
    QCOMPARE(shown(3, 1), QStringLiteral("Петрова Анна Сергеевна"));
}

void DocumentListTest::headerClickCycle_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("arrowShown");
    QTest::addColumn<QList<int>>("ids");

    // The orders are stored as ints so that they fit a plain int test column and compare with
    // int(sortIndicatorOrder()).
    const int asc = Qt::AscendingOrder;
    const int desc = Qt::DescendingOrder;
    // Names sort in the Russian collation: Ё with Е, capitals with small letters, a blank
    // before any letter ("ИВАНОВ Иван" before "иванова").
    QTest::newRow("name once") << QList<int>{1} << 1 << asc << true << QList<int>{6, 1, 5, 2, 4};
    QTest::newRow("name twice") << QList<int>{1, 1} << 1 << desc << true << QList<int>{4, 2, 5, 1, 6};
    QTest::newRow("name three times: record order, oldest first")
        << QList<int>{1, 1, 1} << 0 << asc << false << QList<int>{1, 2, 4, 5, 6};
    // After that reset, one click on another column restores the default newest-first order
    // without an arrow, and only a second click sorts that column.
    QTest::newRow("then another column: record order, newest first")
        << QList<int>{1, 1, 1, 3} << 0 << desc << false << QList<int>{6, 5, 4, 2, 1};
    QTest::newRow("and once more: that column ascending")
        << QList<int>{1, 1, 1, 3, 3} << 3 << asc << true << QList<int>{1, 2, 4, 5, 6};
    // Dates sort as stored text: the missing one first, "30.06.2023" after the ISO dates.
    QTest::newRow("one column, then another") << QList<int>{1, 2} << 2 << asc << true << QList<int>{4, 1, 2, 5, 6};
    // Column 5 is the profession. Records 4 and 1 share it, and ascending keeps 4 before 1 as in
    // the newest-first order, so the sort is expected to be stable.
    QTest::newRow("equal values keep the order shown before") << QList<int>{5} << 5 << asc << true
                                                             << QList<int>{5, 4, 1, 2, 6};
}

void DocumentListTest::headerClickCycle()
{
    QFETCH(QList<int>, clicks);
    QFETCH(int, section);
    QFETCH(int, order);
    QFETCH(bool, arrowShown);
    QFETCH(QList<int>, ids);

    auto table = makeTable();
    // Counts header clicks, so a synthetic click that missed its section fails the test.
    QSignalSpy clicked(table->horizontalHeader(), &QHeaderView::sectionClicked);
    for (int column : clicks)
        clickHeader(*table, column);
    QHeaderView *header = table->horizontalHeader();
    QCOMPARE(header->sortIndicatorSection(), section);
    QCOMPARE(int(header->sortIndicatorOrder()), order);
    QCOMPARE(header->isSortIndicatorShown(), arrowShown);
    QCOMPARE(clicked.size(), clicks.size());
    QCOMPARE(clicked.last().at(0).toInt(), clicks.last());
    QCOMPARE(table->visibleIds(), ids);

    // Typed in any order, the filter hides the same records wherever their rows stand.
    applyFilter(*table, criteria("иванов", ""));
    QList<int> named;
    // The expected filtered order is the sorted ids with only records 1 and 5 kept, so filtering
    // must hide rows without disturbing the sort.
    std::copy_if(ids.cbegin(), ids.cend(), std::back_inserter(named), [](int id) { return id == 1 || id == 5; });
    QCOMPARE(table->visibleIds(), named);
}

void DocumentListTest::headerDragAndClickOutsideDoNotSort()
{
    auto table = makeTable();
    // Wider than all the sections together, so there is empty header past the last one.
    table->resize(2000, 400);
    QHeaderView *header = table->horizontalHeader();
    QSignalSpy clicked(header, &QHeaderView::sectionClicked);

    // A press, a move beyond the drag distance and a release make a drag. It must emit no
    // sectionClicked and leave the default sort by column 0, descending.
    const QPoint start(header->sectionViewportPosition(1) + 10, 5);
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, start);
    const QPoint end = start + QPoint(QApplication::startDragDistance() + 30, 0);
    // The move is sent as an event with the left button held, so the header sees a drag and not a
    // hover.
    QMouseEvent move(QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(header->viewport(), &move);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, end);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(clicked.size(), 0);

    // A click past the last section reports section -1, and the sort must stay as it was.
    const int pastLast = header->sectionViewportPosition(6) + header->sectionSize(6) + 20;
    QVERIFY(pastLast < header->viewport()->width());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(pastLast, 5));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(clicked.first().at(0).toInt(), -1);
    QCOMPARE(header->sortIndicatorSection(), 0);
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5, 4, 2, 1}));
}

void DocumentListTest::filter_data()
{
    QTest::addColumn<FilterListType>("filter");
    QTest::addColumn<QList<int>>("ids");

    // Expected matching rules. Text is matched as a substring, ignoring case, with ё and е treated
    // alike in both directions. Blanks inside the typed text must match blanks in the joined name.
    // Name and profession must both match. The date range includes both ends, hides undated
    // records, reads dd.MM.yyyy as well as ISO issue dates, and applies only when both dates are
    // given. Unknown keys are ignored.
    const QDate june30(2023, 6, 30);
    QTest::newRow("nothing set") << criteria("", "") << QList<int>{6, 5, 4, 2, 1};
    QTest::newRow("lower case finds capitals") << criteria("иванов", "") << QList<int>{5, 1};
    QTest::newRow("capitals find lower case") << criteria("ИВАНОВА", "") << QList<int>{5};
    QTest::newRow("ё finds ё") << criteria("ЁЛКИН", "") << QList<int>{6};
    QTest::newRow("е finds ё") << criteria("елкин", "") << QList<int>{6};
    QTest::newRow("ё finds е") << criteria("сёргеевна", "") << QList<int>{2};
    QTest::newRow("ё in the profession") << criteria("", "электромонтер") << QList<int>{6};
    QTest::newRow("blank inside counts") << criteria("ван ив", "") << QList<int>{1};
    QTest::newRow("blank inside that no name has") << criteria("ванов  ив", "") << QList<int>{};
    QTest::newRow("profession") << criteria("", "сварОЧНОЕ") << QList<int>{4, 1};
    QTest::newRow("name and profession") << criteria("ов", "свар") << QList<int>{4, 1};
    QTest::newRow("date range is inclusive, undated hidden")
        << criteria("", "", june30, QDate(2023, 7, 1)) << QList<int>{6, 2, 1};
    QTest::newRow("one day") << criteria("", "", june30, june30) << QList<int>{6, 1};
    QTest::newRow("one date only: no date filter") << FilterListType{{"dateFrom", june30}} << QList<int>{6, 5, 4, 2, 1};
    QTest::newRow("unknown key ignored") << (criteria("иван", "") << qMakePair(QString("zzz"), QVariant("x")))
                                         << QList<int>{5, 1};
    // Only record 1 has и in its name, производство in its profession and an issue date in the
    // range. Record 4 matches the text but has no date.
    QTest::newRow("all three") << criteria("и", "производство", june30, QDate(2024, 12, 31)) << QList<int>{1};
}

void DocumentListTest::filter()
{
    QFETCH(FilterListType, filter);
    QFETCH(QList<int>, ids);
    auto table = makeTable();
    // After filtering, the model still holds all five listed rows; only the view hides the rest.
    applyFilter(*table, filter);
    QCOMPARE(table->visibleIds(), ids);
    // The model keeps every row; the view hides them.
    QCOMPARE(table->model()->rowCount(), 5);
    // A second, wider filter brings the rows back.
    applyFilter(*table, criteria("", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5, 4, 2, 1}));
}

// Names with characters beyond two UTF-8 bytes, broken UTF-8 and a NUL inside are read the
// general way; every other record must still be found in its own row.
void DocumentListTest::filterReadsEveryKindOfStoredText()
{
    // Record 7 has a euro sign, record 8 a blob cast to text, record 9 a NUL between two names,
    // and record 10 an emoji. Record 11 spells the surname with е.
    run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1) VALUES "
        "(7, 0, 'Ёжиков €'), (8, 0, CAST(X'D0FFD0' AS TEXT)), (9, 0, 'Иванова' || char(0) || 'Ёлкина'), "
        "(10, 0, 'Грин 😀'), (11, 0, 'Елкин')");
    auto table = makeTable();
    applyFilter(*table, criteria("ёлкин", ""));
    // ёлкин finds record 11's е spelling, the name after the NUL in record 9, and record 6. The
    // later filters find the euro and emoji records only, and иванов still finds record 9 by the
    // name before its NUL.
    QCOMPARE(table->visibleIds(), (QList<int>{11, 9, 6}));
    applyFilter(*table, criteria("€", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{7}));
    applyFilter(*table, criteria("грин 😀", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{10}));
    applyFilter(*table, criteria("иванов", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{9, 5, 1}));
}

void DocumentListTest::filterClearsSelection()
{
    auto table = makeTable();
    // Filtering is expected to drop the whole selection, including record 1, which stays visible,
    // and to emit unselect exactly once.
    QSignalSpy unselect(table.get(), &DocumentsTableAbstract::unselect);
    selectIds(*table, {1, 2});
    applyFilter(*table, criteria("и", ""));
    QVERIFY(table->selectionModel()->selectedRows().isEmpty());
    QCOMPARE(unselect.size(), 1);
}

void DocumentListTest::filterSurvivesReloadAndSort()
{
    auto table = makeTable();
    applyFilter(*table, criteria("иванов", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{5, 1}));

    // A new record at the top shifts every row: the hidden ones must follow the records.
    run("INSERT INTO SpoDocuments (spoId, fio1) VALUES (7, 'Новиков')");
    // Record 7 does not match, so after updateData the same two records stay visible even though
    // every row moved down by one.
    table->updateData();
    QCOMPARE(table->visibleIds(), (QList<int>{5, 1}));
    run("INSERT INTO SpoDocuments (spoId, fio1) VALUES (8, 'Иванов-Петров')");
    // The refresh action reloads as well. The new record 8 matches the kept filter and appears
    // first.
    table->refreshAction()->trigger();
    QCOMPARE(table->visibleIds(), (QList<int>{8, 5, 1}));

    // Sorting by name reorders only the visible records, and the filter stays through both
    // directions.
    clickHeader(*table, 1);
    QCOMPARE(table->visibleIds(), (QList<int>{1, 8, 5}));
    clickHeader(*table, 1);
    QCOMPARE(table->visibleIds(), (QList<int>{5, 8, 1}));
}

// All rows are shown for a sort in one step, the row header being given the model anew: it must
// come back with the list's selection and every row, and leave nothing of the step behind.
void DocumentListTest::sortWithFilterKeepsSelectionAndRowHeader()
{
    auto table = makeTable();
    QHeaderView *rowHeader = table->verticalHeader();
    // Counted before the sort, so the last check can tell whether the sort step left a selection
    // model behind.
    const int selectionModels = rowHeader->findChildren<QItemSelectionModel *>().size();
    applyFilter(*table, criteria("иванов", ""));
    selectIds(*table, {5});
    clickHeader(*table, 1);
    QCOMPARE(table->visibleIds(), (QList<int>{1, 5}));
    QCOMPARE(table->selectedVisibleIds(), (QList<int>{5}));
    QCOMPARE(rowHeader->selectionModel(), table->selectionModel());
    QCOMPARE(rowHeader->count(), table->model()->rowCount());
    // Only the two matching rows show in the row header; the others are hidden sections, not
    // removed ones.
    QCOMPARE(rowHeader->hiddenSectionCount(), table->model()->rowCount() - 2);
    clickHeader(*table, 1);
    QCOMPARE(table->visibleIds(), (QList<int>{5, 1}));
    QCOMPARE(table->selectedVisibleIds(), (QList<int>{5}));
    QCOMPARE(rowHeader->findChildren<QItemSelectionModel *>().size(), selectionModels);
}

namespace {

// The ids in `shown` put in order by the texts of `column`, in the Russian collation, equal texts
// keeping the order shown.
QList<int> sortedByCollation(const QAbstractItemModel &model, int column, QList<int> shown)
{
    // Maps each id to its text first, because the ids in shown are in view order and not model
    // order.
    QHash<int, QString> texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.insert(model.index(row, 0).data().toInt(), model.index(row, column).data().toString());
    const QCollator collator{QLocale(QLocale::Russian)};
    // stable_sort keeps equal texts in their given order, which is the stable sort the view is
    // expected to give.
    std::stable_sort(shown.begin(), shown.end(),
                     [&](int a, int b) { return collator.compare(texts.value(a), texts.value(b)) < 0; });
    return shown;
}

}

// Clicked at once after a load or a reload, while the list still ranks its columns behind the
// user's back, a header sorts as a list ranked at leisure does; so does a list sorted by a
// column when a record was added or renamed.
void DocumentListTest::sortRightAfterLoadOrReload()
{
    // Adds 20000 records (ids 100 to 20099) whose surnames cycle through four spellings differing
    // only in ё, е and case. fio2 and number vary, so one column has many ties, and only the
    // earlier order breaks them.
    run("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 20099) "
        "INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, number) SELECT i, 0, CASE i % 4 WHEN 0 "
        "THEN 'Ёлкин' WHEN 1 THEN 'елкина' WHEN 2 THEN 'Ежов' ELSE 'Елисеев' END, 'Имя' || (i * 7919 % 1000), "
        "printf('%06d', i * 7919 % 100000) FROM n");
    auto table = makeTable();
    const auto *sorter = qobject_cast<const MyFilterModel *>(table->proxy());
    QVERIFY(sorter);
    const QList<int> recordOrder = table->visibleIds();
    // The 20000 added records plus the five seeded records that are listed.
    QCOMPARE(recordOrder.size(), 20005);
    clickHeader(*table, 1);
    // awaitsRanks is true while the proxy is still ranking columns in the background. QTRY polls
    // until it ends, so the order is checked only after that.
    QTRY_VERIFY(!sorter->awaitsRanks());
    QCOMPARE(table->visibleIds(), sortedByCollation(*table->model(), 1, recordOrder));

    // Renamed, a record moves though the rows stay as many.
    run("UPDATE SpoDocuments SET fio1 = 'Абрамов' WHERE spoId = 5000");
    table->updateData();
    QTRY_VERIFY(!sorter->awaitsRanks());
    QCOMPARE(table->visibleIds(), sortedByCollation(*table->model(), 1, recordOrder));
    QCOMPARE(table->visibleIds().first(), 5000);
    // A new record with the number 000001. When the list is later sorted by number it is expected
    // first.
    run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, number) VALUES (30000, 0, 'Ёжиков', '000001')");
    table->updateData();
    QTRY_VERIFY(!sorter->awaitsRanks());
    QCOMPARE(table->visibleIds(), sortedByCollation(*table->model(), 1, QList<int>{30000} + recordOrder));

    // A plain reload while sorted by name, then a click on the number column. Records with equal
    // numbers must keep the by-name order the view held.
    table->updateData();
    QTRY_VERIFY(!sorter->awaitsRanks());
    const QList<int> byName = table->visibleIds();
    clickHeader(*table, 3);
    QTRY_VERIFY(!sorter->awaitsRanks());
    QCOMPARE(table->visibleIds(), sortedByCollation(*table->model(), 3, byName));
    QCOMPARE(table->visibleIds().first(), 30000);
}

// A reload of many rows goes on between the window's events: the rows shown stay until the new
// ones come, then the criteria on the panel apply to them. Read in steps, no row is lost or doubled.
void DocumentListTest::largeReloadReadsInStepsAndLosesNoRow()
{
    // Adds 45000 records (ids 100 to 45099). One in a thousand is a template (i % 1000 = 7) and so
    // is not listed, and every third is named to match the filter.
    run("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 45099) "
        "INSERT INTO SpoDocuments (spoId, isTemplate, fio1) SELECT i, i % 1000 = 7, "
        "CASE i % 3 WHEN 0 THEN 'Иванов' ELSE 'Петров' END FROM n");
    auto table = makeTable();
    applyFilter(*table, criteria("иванов", ""));
    const QList<int> before = table->visibleIds();
    // Three changes the reload must pick up: one record renamed into the filter, one deleted and
    // one added.
    run("UPDATE SpoDocuments SET fio1 = 'Иванов' WHERE spoId = 101");
    run("DELETE FROM SpoDocuments WHERE spoId = 300");
    run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1) VALUES (50000, 0, 'Иванова')");
    // As a list made now reads them at once.
    auto readAtOnce = makeTable();
    applyFilter(*readAtOnce, criteria("иванов", ""));
    const QList<int> expected = readAtOnce->visibleIds();
    QVERIFY(expected.contains(101) && expected.contains(50000) && !expected.contains(300));

    table->updateData();
    // Right after updateData the old rows still show. QTRY then waits for the stepped read to end
    // and the filter to apply to the new rows.
    QCOMPARE(table->visibleIds(), before);
    QTRY_COMPARE(table->visibleIds(), expected);
    // 45000 generated, minus the 45 templates, minus the deleted record, plus the added one, plus
    // the five listed seeded records.
    QCOMPARE(table->model()->rowCount(), 45000 - 45 - 1 + 1 + 5);
}

// The filter's worker may still read the rows of the last load while the next one reads anew:
// those stay as they were, and rows nobody holds any more are filled again in place.
void DocumentListTest::readKeepsRowsStillHeld()
{
    auto table = makeTable();
    auto *model = qobject_cast<DocumentRowsModel *>(table->proxy()->sourceModel());
    QVERIFY(model);
    // Keeping this reference to the current rows means the reload must read into new storage
    // rather than overwrite them.
    const std::shared_ptr<const StoredRows> held = model->storedRows();
    run("UPDATE SpoDocuments SET fio1 = 'Кузнецов' WHERE spoId = 6");
    table->updateData();
    // The held rows still show record 6 as it was, with the trailing blank left by its missing
    // middle name, while the model shows the new surname.
    QCOMPARE(held->value(0, 1).toString(), QStringLiteral("Ёлкин Семён "));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Кузнецов Семён "));
    QVERIFY(model->storedRows() != held);

    // Once its columns are ranked behind the user's back, only the list and its search hold the rows.
    QTRY_COMPARE(model->storedRows().use_count(), 3L);
    const StoredRows *unheld = model->storedRows().get();
    run("UPDATE SpoDocuments SET fio1 = 'Ёлкин' WHERE spoId = 6");
    table->updateData();
    // With nothing else holding the rows, the next reload refills the same storage in place, so
    // the pointer does not change.
    QCOMPARE(model->storedRows().get(), unheld);
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Ёлкин Семён "));
    // The search still finds record 6 after the in-place refill, so it must read the new texts.
    applyFilter(*table, criteria("елкин", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{6}));
}

// A few thousand records fill several blocks of the stored rows; a reload over fewer records
// reuses them and shows no row of the longer read.
void DocumentListTest::rowsAcrossManyBlocksReadAgainAfterShrinking()
{
    // Adds 3100 records (ids 100 to 3199). Every third has no fio2, and number is twice the id.
    run("WITH RECURSIVE n(i) AS (SELECT 100 UNION ALL SELECT i + 1 FROM n WHERE i < 3199) "
        "INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, number) "
        "SELECT i, 0, 'Фамилия' || i, CASE WHEN i % 3 = 0 THEN NULL ELSE 'Имя' END, i * 2 FROM n");
    auto table = makeTable();
    auto *model = qobject_cast<DocumentRowsModel *>(table->proxy()->sourceModel());
    QVERIFY(model);
    QCOMPARE(model->rowCount(), 5 + 3100);
    // Rows on both sides of 1024 and 2048 and the last generated row. Rows run newest first, so
    // row r holds id 3199 - r.
    for (int row : {0, 1023, 1024, 2047, 2048, 3099}) {
        const int id = 3199 - row;
        QCOMPARE(model->index(row, 0).data().toInt(), id);
        // A missing fio2 still leaves both joining blanks; id 3198, which is divisible by 3, shows
        // as "Фамилия3198" followed by two blanks.
        const QString name = QStringLiteral("Фамилия%1 %2 ").arg(id).arg(id % 3 == 0 ? QString() : QStringLiteral("Имя"));
        QCOMPARE(model->index(row, 1).data().toString(), name);
        QCOMPARE(model->index(row, 3).data().toString(), QString::number(id * 2));
    }
    applyFilter(*table, criteria("фамилия2048", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{2048}));

    // Deleting ids 1100 and above leaves 1000 generated records and the five seeded ones. The
    // reload over the same storage must show no row of the longer read, and the search must no
    // longer find 2048.
    run("DELETE FROM SpoDocuments WHERE spoId >= 1100");
    table->updateData();
    QCOMPARE(model->rowCount(), 5 + 1000);
    QCOMPARE(model->index(0, 0).data().toInt(), 1099);
    QCOMPARE(model->index(999, 1).data().toString(), QStringLiteral("Фамилия100 Имя "));
    // The last row, 1004, is seeded record 1, the oldest.
    QCOMPARE(model->index(1004, 0).data().toInt(), 1);
    applyFilter(*table, criteria("фамилия2048", ""));
    QVERIFY(table->visibleIds().isEmpty());
    applyFilter(*table, criteria("фамилия1098", ""));
    QCOMPARE(table->visibleIds(), (QList<int>{1098}));
}

void DocumentListTest::filterPanelEmitsItsCriteria()
{
    FilterDockWidget panel;
    PanelFields fields(panel);
    PanelFields *form = &fields;
    QSignalSpy changed(&panel, &FilterDockWidgetAbstract::filtersChanged);

    // Typing seven characters is expected to emit once per keystroke, and the criteria trim the
    // blanks around the text.
    typeText(form->lineEditFio1, "  иван ");
    QCOMPARE(changed.size(), 7);
    auto last = [&changed] { return changed.last().at(0).value<FilterListType>(); };
    QCOMPARE(last(), criteria("иван", ""));
    typeText(form->lineEditProfessionName, "свар");
    QCOMPARE(last(), criteria("иван", "свар"));

    // The dates stay disabled until the check box turns the range on. Ticking it emits both dates
    // as today.
    QVERIFY(!form->dateEditFrom->isEnabled());
    form->checkBox->setChecked(true);
    QVERIFY(form->dateEditFrom->isEnabled() && form->dateEditTo->isEnabled());
    QCOMPARE(last(), criteria("иван", "свар", QDate::currentDate(), QDate::currentDate()));

    // Each date bounds the other.
    form->dateEditFrom->setDate(QDate(2024, 4, 1));
    form->dateEditTo->setDate(QDate(2024, 5, 1));
    QCOMPARE(last(), criteria("иван", "свар", QDate(2024, 4, 1), QDate(2024, 5, 1)));
    // A first date moved past the second is clamped to the second, and a second date moved before
    // the first is clamped to the first. The emitted range follows the clamped values.
    form->dateEditFrom->setDate(QDate(2024, 6, 1));
    QCOMPARE(form->dateEditFrom->date(), QDate(2024, 5, 1));
    form->dateEditFrom->setDate(QDate(2024, 4, 1));
    form->dateEditTo->setDate(QDate(2024, 3, 1));
    QCOMPARE(form->dateEditTo->date(), QDate(2024, 4, 1));
    QCOMPARE(last(), criteria("иван", "свар", QDate(2024, 4, 1), QDate(2024, 4, 1)));
}

void DocumentListTest::filterPanelClearKeepsDates()
{
    FilterDockWidget panel;
    PanelFields fields(panel);
    PanelFields *form = &fields;
    form->checkBox->setChecked(true);
    form->dateEditFrom->setDate(QDate(2024, 4, 1));
    form->dateEditTo->setDate(QDate(2024, 5, 1));
    typeText(form->lineEditFio1, "иван");
    QSignalSpy changed(&panel, &FilterDockWidgetAbstract::filtersChanged);
    // Clearing empties the text fields, unticks the range and emits criteria without dates. The
    // dates stay in their fields, now disabled.
    QTest::mouseClick(form->pushButtonClear, Qt::LeftButton);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).value<FilterListType>(), criteria("", ""));
    QVERIFY(!form->checkBox->isChecked());
    QVERIFY(form->lineEditFio1->text().isEmpty());
    QCOMPARE(form->dateEditFrom->date(), QDate(2024, 4, 1));
    QCOMPARE(form->dateEditTo->date(), QDate(2024, 5, 1));
    QVERIFY(!form->dateEditFrom->isEnabled() && !form->dateEditTo->isEnabled());
}

void DocumentListTest::filterPanelFiltersOnlyByTypedOrShownDates_data()
{
    // Columns and rows come from the date-typing helpers. The slot reads shown, clickAt, typed,
    // expected and refused from them.
    addDateTypingColumns();
    addDateTypingRows();
}

// While a date is typed into the panel the list is not filtered by dates made up on the way:
// the panel names the date shown until the typed one is whole, then that one, once.
void DocumentListTest::filterPanelFiltersOnlyByTypedOrShownDates()
{
    QFETCH(QDate, shown);
    QFETCH(int, clickAt);
    QFETCH(QString, typed);
    QFETCH(QDate, expected);
    QFETCH(bool, refused);
    QString note;
    // The second date is far ahead, so it never limits the typed first date.
    changeFirstDate(
        shown, QDate(2030, 12, 31), [&](QDateEdit *from) { typeIntoDateField(from, clickAt, typed); }, expected,
        &note);
    // refused only says whether a note must show; its text is not compared here.
    if (!QTest::currentTestFailed())
        QCOMPARE(!note.isEmpty(), refused);
}

void DocumentListTest::filterPanelStepsOnlyToDatesThatExist_data()
{
    addDateSteppingColumns();
    addDateSteppingRows();
}

void DocumentListTest::filterPanelStepsOnlyToDatesThatExist()
{
    QFETCH(QDate, shown);
    QFETCH(int, clickAt);
    QFETCH(QString, action);
    QFETCH(QDate, expected);
    QFETCH(QString, missing);
    // Stepping against a far second date leaves only the calendar to decide which dates exist.
    checkPanelStep(shown, QDate(2030, 12, 31), clickAt, action, expected, missing);
}

void DocumentListTest::filterPanelStepsWithinItsDates_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QDate>("latest");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<QString>("missing");
    // Character positions in the date text where the stepping helper clicks, inside the day, the
    // month and the year.
    const int day = 0;
    const int month = 4;
    const int year = 8;
    const QDate feb15(2027, 2, 15);
    // Past the second date the section takes that date's value, or the first date stays.
    QTest::newRow("year PageUp takes the second date's year") << QDate(2026, 1, 20) << feb15 << year << "PageUp"
                                                              << QDate(2027, 1, 20) << "";
    QTest::newRow("year up past the second date") << QDate(2026, 6, 20) << feb15 << year << "Up" << QDate(2026, 6, 20)
                                                  << "";
    QTest::newRow("month up past the second date") << QDate(2027, 1, 20) << feb15 << month << "Up"
                                                   << QDate(2027, 1, 20) << "";
    QTest::newRow("month up to the second date's month") << QDate(2027, 1, 10) << feb15 << month << "Up"
                                                         << QDate(2027, 2, 10) << "";
    QTest::newRow("day PageUp takes the second date's day") << QDate(2027, 2, 20) << QDate(2027, 2, 25) << day
                                                            << "PageUp" << QDate(2027, 2, 25) << "";
    // Taking April's 30 as the month would need 31 April, which does not exist, so the date stays
    // and the note names the missing date. The same holds for 31 February below.
    QTest::newRow("31 March to the second date's April") << QDate(2026, 3, 31) << QDate(2026, 4, 30) << month
                                                         << "PageUp" << QDate(2026, 3, 31) << "31.04.2026";
    QTest::newRow("31 January to a February past the second date") << QDate(2026, 1, 31) << QDate(2026, 2, 15)
                                                                   << month << "Up" << QDate(2026, 1, 31) << "31.02.2026";
    // The first date's own earliest is 2017-01-01.
    QTest::newRow("year down past the earliest date") << QDate(2017, 6, 15) << feb15 << year << "Down"
                                                      << QDate(2017, 6, 15) << "";
    // PageDown would take the month below the earliest date of 2017-01-01, so it stops at January
    // of that year.
    QTest::newRow("month PageDown stops at January") << QDate(2017, 5, 10) << feb15 << month << "PageDown"
                                                     << QDate(2017, 1, 10) << "";
}

void DocumentListTest::filterPanelStepsWithinItsDates()
{
    QFETCH(QDate, shown);
    QFETCH(QDate, latest);
    QFETCH(int, clickAt);
    QFETCH(QString, action);
    QFETCH(QDate, expected);
    QFETCH(QString, missing);
    checkPanelStep(shown, latest, clickAt, action, expected, missing);
}

// Clearing the panel again and again leaves each date field its one way of typing.
void DocumentListTest::filterPanelClearingKeepsOneTypingPerField()
{
    FilterDockWidget panel;
    PanelFields fields(panel);
    PanelFields *form = &fields;
    // Counts the direct child objects of each date field. A clear that added another typing helper
    // each time would raise the count.
    const auto helpers = [](QDateEdit *edit) { return edit->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly).size(); };
    const int fromHelpers = helpers(form->dateEditFrom);
    const int toHelpers = helpers(form->dateEditTo);
    for (int reset = 0; reset < 3; ++reset)
        QTest::mouseClick(form->pushButtonClear, Qt::LeftButton);
    QCOMPARE(helpers(form->dateEditFrom), fromHelpers);
    QCOMPARE(helpers(form->dateEditTo), toHelpers);
}

void DocumentListTest::deleteTakesRecordWithAllDetails()
{
    auto table = makeTable();
    QSignalSpy unselect(table.get(), &DocumentsTableAbstract::unselect);
    selectIds(*table, {4});
    // One selected row gives the singular question, and Ok confirms it.
    answerer->expectBox("Внимание!", "Вы уверены, что хотите удалить выделеннный документ?", QDialogButtonBox::Ok);
    table->deleteAction()->trigger();
    // Every table that refers to record 4 loses its rows, and record 1's discipline stays.
    QCOMPARE(count(allRowsOfRecord4), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails"), 1);
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5, 2, 1}));
    QVERIFY(unselect.size() >= 1);

    // Two rows give the plural question. The slot and the action are expected to behave the same.
    selectIds(*table, {1, 2});
    answerer->expectBox("Внимание!", "Вы уверены, что хотите удалить выделеннные документы?", QDialogButtonBox::Ok);
    table->onDeleteAction();
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5}));
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails"), 0);
}

void DocumentListTest::deleteSkipsRowsTheFilterHides()
{
    auto table = makeTable();
    applyFilter(*table, criteria("иванов", ""));
    // Select all selects only the visible rows, 5 and 1, and delete removes only those.
    table->selectAllAction()->trigger();
    QCOMPARE(table->selectedVisibleIds(), (QList<int>{5, 1}));
    answerer->expectBox("Внимание!", "выделеннные документы", QDialogButtonBox::Ok);
    table->onDeleteAction();
    QCOMPARE(SqlHelpers::column("SELECT spoId FROM SpoDocuments ORDER BY spoId"),
             (QStringList{"2", "3", "4", "6"}));
    // The filter still holds after the reload: nothing left matches it.
    QCOMPARE(table->visibleIds(), QList<int>{});
}

void DocumentListTest::deleteFailureLeavesEverything()
{
    auto table = makeTable();
    // The subjects go last: a refusal there comes after every other table was emptied.
    run("CREATE TEMP TRIGGER refuse BEFORE DELETE ON DMDetails BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const int before = count(allRowsOfRecord4);
    // Record 4's rows: the record itself, two disciplines, two modules, three subjects, one
    // practice and one SpoFrdo row.
    QCOMPARE(before, 1 + 2 + 2 + 3 + 1 + 1);
    selectIds(*table, {4, 1});
    // First the confirmation, then an error box for the refused delete.
    answerer->expectBox("Внимание!", "удалить", QDialogButtonBox::Ok);
    answerer->expectBox("Ошибка", "Не удалось удалить записи", QDialogButtonBox::Ok);
    table->onDeleteAction();
    // Records 4 and 1 and all their details are still there, so the deletes already done before
    // the refusal were undone.
    QCOMPARE(count(allRowsOfRecord4), before);
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments"), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId = 1"), 1);
    QCOMPARE(table->visibleIds(), (QList<int>{6, 5, 4, 2, 1}));
    // The database takes new work afterwards: no transaction was left open.
    run("DROP TRIGGER temp.refuse");
    answerer->expectBox("Внимание!", "удалить", QDialogButtonBox::Ok);
    selectIds(*table, {4});
    table->onDeleteAction();
    QCOMPARE(count(allRowsOfRecord4), 0);
}

void DocumentListTest::deleteCancelledChangesNothing()
{
    auto table = makeTable();
    selectIds(*table, {1});
    // Cancel deletes nothing and keeps the selection as it was.
    answerer->expectBox("Внимание!", "удалить", QDialogButtonBox::Cancel);
    table->onDeleteAction();
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments"), 6);
    QCOMPARE(table->selectedVisibleIds(), QList<int>{1});
}

void DocumentListTest::copyTakesModulesAndTheirSubjects()
{
    auto table = makeTable();
    QSignalSpy clicked(table.get(), &DocumentsTableAbstract::documentClicked);
    selectIds(*table, {4});
    // documentClicked carries the new record's id, which is above every seeded id.
    table->copyAction()->trigger();
    QCOMPARE(clicked.size(), 1);
    const int copy = clicked.first().at(0).toInt();
    QVERIFY(copy > 6);
    // The copy puts КОПИЯ before the surname, keeps the number, serial and profession, leaves the
    // first and middle names empty, and is not a template.
    QCOMPARE(SqlHelpers::textRows(QStringLiteral("SELECT fio1, fio2, fio3, number, serial, professionName, isTemplate "
                                                 "FROM SpoDocuments WHERE spoId = %1").arg(copy)),
             (QList<QStringList>{{"КОПИЯ Сидоров", "", "", "000104", "14", "Сварочное производство", "0"}}));
    QCOMPARE(SqlHelpers::column(QStringLiteral("SELECT disciplineName FROM DisciplineDetails WHERE spoId = %1 "
                                               "ORDER BY discId").arg(copy)),
             (QStringList{"История", "Русский язык"}));
    // Each subject hangs under the copy of its own module, not the original's.
    const QString subjects = QStringLiteral(
        "SELECT m.moduleName || ' / ' || d.dmName FROM DMDetails d JOIN ModuleDetails m ON m.moduleId = d.moduleId "
        "WHERE d.spoId = %1 AND m.spoId = %1 ORDER BY d.dmName");
    QCOMPARE(SqlHelpers::column(subjects.arg(copy)), SqlHelpers::column(subjects.arg(4)));
    QCOMPARE(SqlHelpers::column(subjects.arg(copy)).size(), 3);
    // moduleExamCount is copied along with the modules.
    QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ModuleDetails WHERE spoId = %1 AND moduleExamCount IN (4, 6)")
                       .arg(copy)),
             2);
    QCOMPARE(table->visibleIds().first(), copy);
}

void DocumentListTest::copyFailureLeavesNothingAndReports()
{
    auto table = makeTable();
    QSignalSpy clicked(table.get(), &DocumentsTableAbstract::documentClicked);
    // The subjects are copied last, after the record, its details and its modules.
    run("CREATE TEMP TRIGGER refuse BEFORE INSERT ON DMDetails BEGIN SELECT RAISE(ABORT, 'refused'); END");
    selectIds(*table, {4});
    answerer->expectBox("Ошибка", "Не удалось создать копию записи", QDialogButtonBox::Ok);
    table->onCopyRecordAction();
    // No documentClicked is sent, and the counts are back at the seeded values, so the record,
    // disciplines and modules copied before the refusal were undone.
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM SpoDocuments"), 6);
    QCOMPARE(count("SELECT COUNT(*) FROM ModuleDetails"), 2);
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails"), 3);
    QCOMPARE(count("SELECT COUNT(*) FROM DMDetails WHERE spoId <> 4 OR spoId IS NULL"), 0);

    // A record that cannot be inserted stops the copy before any detail row.
    run("DROP TRIGGER temp.refuse");
    run("CREATE TEMP TRIGGER refuse BEFORE INSERT ON SpoDocuments BEGIN SELECT RAISE(ABORT, 'refused'); END");
    answerer->expectBox("Ошибка", "Не удалось создать копию записи", QDialogButtonBox::Ok);
    table->onCopyRecordAction();
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM DisciplineDetails WHERE spoId NOT IN (1, 4)"), 0);
    answerer->expectBox("Ошибка", "Не удалось создать копию записи", QDialogButtonBox::Ok);
    // Called directly, copyRecordWithDetails returns -1 on failure and still shows the error box,
    // which makes three boxes in this test.
    QCOMPARE(table->copyRecordWithDetails(4), -1);
    QCOMPARE(answerer->seen().size(), 3);
}

void DocumentListTest::copyAndEditActOnTheSelectedRow()
{
    auto table = makeTable();
    QSignalSpy clicked(table.get(), &DocumentsTableAbstract::documentClicked);
    selectIds(*table, {2});
    // The current index moves to another row without changing the selection, as a ctrl-click can.
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    // Edit sends the selected record 2, not the record in the current row 0.
    table->editAction()->trigger();
    QCOMPARE(clicked.takeFirst().at(0).toInt(), 2);
    table->copyAction()->trigger();
    const int copy = clicked.takeFirst().at(0).toInt();
    QCOMPARE(SqlHelpers::scalar(QStringLiteral("SELECT fio1 FROM SpoDocuments WHERE spoId = %1").arg(copy)),
             QStringLiteral("КОПИЯ Петрова"));

    // With two rows selected neither acts.
    selectIds(*table, {1, 2});
    table->onEditAction();
    table->onCopyRecordAction();
    QCOMPARE(clicked.size(), 0);
}

void DocumentListTest::confirmBlankType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("sqlDocId");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("result");

    // Only the diploma blanks ask a question: a plain blank for a record with honours, or an
    // honours blank for a record without. Supplements and a missing record pass without one.
    // Answering No makes the check return false.
    const QString plain = "Выбран бланк диплома без отличия.";
    const QString honours = "Выбран бланк диплома с отличием.";
    QTest::newRow("diploma for a plain record") << 401 << 1 << QString() << 0 << true;
    QTest::newRow("diploma for honours, yes") << 401 << 2 << plain << int(QDialogButtonBox::Yes) << true;
    QTest::newRow("diploma for honours, no") << 401 << 2 << plain << int(QDialogButtonBox::No) << false;
    QTest::newRow("honours for a plain record, no") << 404 << 1 << honours << int(QDialogButtonBox::No) << false;
    QTest::newRow("honours for honours") << 404 << 5 << QString() << 0 << true;
    QTest::newRow("supplement never asks") << 402 << 2 << QString() << 0 << true;
    QTest::newRow("two-sheet supplement never asks") << 403 << 1 << QString() << 0 << true;
    QTest::newRow("missing record") << 404 << 999 << QString() << 0 << true;
}

void DocumentListTest::confirmBlankType()
{
    QFETCH(int, type);
    QFETCH(int, sqlDocId);
    QFETCH(QString, question);
    QFETCH(int, answer);
    QFETCH(bool, result);
    if (!question.isEmpty())
        answerer->expectBox("Внимание!", question, QDialogButtonBox::StandardButton(answer));
    QCOMPARE(DocumentsTable::confirmBlankType(ReportList::ReportType(type), sqlDocId), result);
    // A box appears only when a question is expected, and its text starts with the mismatch
    // heading.
    QCOMPARE(answerer->seen().size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty())
        QVERIFY(answerer->seen().first().text.startsWith("Несоответствие введённых данных \nи выбора бланка"));
}

void DocumentListTest::printSendsOneOrSeveralRecords()
{
    auto table = makeTable();
    QSignalSpy one(table.get(), &DocumentsTableAbstract::documentPrint);
    QSignalSpy several(table.get(), &DocumentsTableAbstract::documentsPrint);

    selectIds(*table, {1});
    // The print action opens the blank chooser, and PrintChooser::choose picks a blank in it.
    // Deferred deletions are processed before the signals are counted.
    table->printAction()->trigger();
    QVERIFY(PrintChooser::choose(table.get(), ReportList::Supplement));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(one.size(), 1);
    // One record gives documentPrint, with the blank type first and the id second.
    QCOMPARE(one.first().at(1).toInt(), 1);
    QCOMPARE(one.first().at(0).value<ReportList::ReportType>(), ReportList::Supplement);

    selectIds(*table, {4, 1, 6});
    table->onPrintAction();
    QVERIFY(PrintChooser::choose(table.get(), ReportList::Diploma));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(several.size(), 1);
    // Several records give documentsPrint, with the ids in the order they were selected.
    QCOMPARE(several.first().at(1).value<QList<int>>(), (QList<int>{4, 1, 6}));

    // Nothing selected: the chooser opens, and choosing sends nothing.
    table->clearSelection();
    table->onPrintAction();
    QVERIFY(PrintChooser::choose(table.get(), ReportList::Diploma));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(one.size() + several.size(), 2);
}

void DocumentListTest::printRefusedBlankCancelsTheRequest()
{
    auto table = makeTable();
    QSignalSpy several(table.get(), &DocumentsTableAbstract::documentsPrint);
    // Record 2 has honours; record 5 after it would ask as well, but is never asked about.
    selectIds(*table, {1, 2, 5});
    // Answering No for record 2 cancels the whole request, so no signal is sent and record 5 is
    // never asked about.
    answerer->expectBox("Внимание!", "без отличия", QDialogButtonBox::No);
    table->onPrintAction();
    QVERIFY(PrintChooser::choose(table.get(), ReportList::Diploma));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(several.size(), 0);
    QCOMPARE(answerer->seen().size(), 1);
}

void DocumentListTest::columnWidthsSavedAndRestored()
{
    // A settings file under the test root. The table writes inside whatever group the caller has
    // opened.
    QSettings settings(TestEnvironment::instance()->root() + "/widths.ini", QSettings::IniFormat);
    {
        auto table = makeTable();
        table->setColumnWidth(1, 333);
        table->setColumnWidth(5, 222);
        settings.beginGroup("Zvedoc");
        table->saveColumnWidths(&settings, "Spo");
        settings.endGroup();
    }
    QCOMPARE(settings.value("Zvedoc/Table_geometry_Spo_column_1_width").toInt(), 333);
    QCOMPARE(settings.value("Zvedoc/Table_geometry_Spo_column_5_width").toInt(), 222);
    // The width of the hidden id column is not saved.
    QVERIFY(!settings.contains("Zvedoc/Table_geometry_Spo_column_0_width"));

    // On restore, a zero width and a width for the hidden column are ignored: column 3 keeps its
    // default width and column 0 stays hidden.
    settings.setValue("Zvedoc/Table_geometry_Spo_column_3_width", 0);
    settings.setValue("Zvedoc/Table_geometry_Spo_column_0_width", 50);
    auto table = makeTable();
    const int width3 = table->columnWidth(3);
    settings.beginGroup("Zvedoc");
    table->restoreColumnWidths(&settings, "Spo");
    settings.endGroup();
    QCOMPARE(table->columnWidth(1), 333);
    QCOMPARE(table->columnWidth(5), 222);
    QCOMPARE(table->columnWidth(3), width3);
    QVERIFY(table->isColumnHidden(0));
}

// The .moc include is needed because the Q_OBJECT test class is declared in this source file.
ZV_TEST_MAIN(DocumentListTest)
#include "tst_documentlist.moc"
