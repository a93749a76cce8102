/*
 * Drives EditTableFieldDialog through child widgets it finds by object name, checking both what
 * the dialog shows for a TableField and what it writes back. Each test gets a fresh ReportPage
 * from init and either places a table on it with ReportFields::addTable or passes null to ask for
 * a new one. It then opens the dialog with openFor, edits grid cells through setCell, clicks OK or
 * Cancel, and inspects the field or a signal spy. The dialog sits in a QPointer, so cleanup can
 * delete it whether or not it has already deleted itself. The last test reaches the dialog by
 * double-clicking a ProjectViewWidget instead of calling openFor.
 */
#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/graphics/mygraphicsview.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/widgets/projectviewwidget.h"
#include "designermouse.h"
#include "modalanswerer.h"
#include "reportfields.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <memory>

// The table editor: new tables, columns kept where the template's lists are short, the places
// at which a table continues, and the road from a double click on the page.
class EditTableFieldTest : public QObject
{
    Q_OBJECT

private slots:
    // Registering TableField* lets QSignalSpy record tableFieldCreated's argument, which
    // createsTable later pulls out with value<TableField *>(); each test also gets an empty page
    // of its own.
    void init();
    // The dialog goes first so it never outlives the page that holds the table it was given;
    // deleting a QPointer that is already null does nothing.
    void cleanup();

    void createsTable();
    void widthsBelowTwoMillimetres_data();
    void widthsBelowTwoMillimetres();
    void shortListsFillAsFarAsTheyGo();
    void cancelChangesNothing();
    void places();
    void noMorePlacesThanATemplateKeeps();
    void rowsFollowCheckBoxes();
    void doubleClickOnTableEdits();

private:
    // A null table puts the dialog in create mode. show() is needed because the isRowHidden and
    // isEnabled checks only mean something on a shown dialog.
    EditTableFieldDialog *openFor(TableField *table);
    QTableWidget *columns() const;
    QTableWidget *splits() const;
    // Searches all descendants of the dialog by objectName, so it returns null when no child has
    // that name.
    template<typename T>
    T *child(const char *name) const
    {
        return dialog->findChild<T *>(QLatin1String(name));
    }
    // item() is null for a cell that was never filled, so an item is created before the text is
    // set.
    void setCell(QTableWidget *table, int row, int column, const QString &text);

    // Goes null by itself once the dialog deletes itself after OK or Cancel, which createsTable
    // and cancelChangesNothing rely on.
    QPointer<EditTableFieldDialog> dialog;
    std::unique_ptr<ReportPage> page;
};

void EditTableFieldTest::init()
{
    qRegisterMetaType<TableField *>();
    page.reset(new ReportPage);
}

void EditTableFieldTest::cleanup()
{
    delete dialog.data();
    page.reset();
}

EditTableFieldDialog *EditTableFieldTest::openFor(TableField *table)
{
    dialog = new EditTableFieldDialog;
    dialog->setTableField(table);
    dialog->show();
    return dialog;
}

QTableWidget *EditTableFieldTest::columns() const
{
    return child<QTableWidget>("table");
}

QTableWidget *EditTableFieldTest::splits() const
{
    return child<QTableWidget>("tableSplit");
}

void EditTableFieldTest::setCell(QTableWidget *table, int row, int column, const QString &text)
{
    if (!table->item(row, column))
        table->setItem(row, column, new QTableWidgetItem);
    table->item(row, column)->setText(text);
}

// In the column grid, row 0 holds header names, row 1 widths, row 2 column ids and row 3 an
// alignment combo per column; the spin box sets how many columns the grid has.
void EditTableFieldTest::createsTable()
{
    openFor(nullptr);
    QCOMPARE(child<QPushButton>("pushButtonOk")->text(), QStringLiteral("Создать"));
    QCOMPARE(child<QSpinBox>("rowCountSpin")->value(), 3);
    QCOMPARE(child<QSpinBox>("rowCountSpin")->minimum(), 1);
    QCOMPARE(child<QSpinBox>("rowCountSpin")->maximum(), 20);
    QCOMPARE(columns()->columnCount(), 3);
    // Columns left untouched show the default width of 40 mm.
    QCOMPARE(columns()->item(1, 2)->text(), QStringLiteral("40"));
    setCell(columns(), 0, 0, QStringLiteral("Предмет"));
    // A comma decimal is accepted: "82,5" is stored as 82.5 in the first width.
    setCell(columns(), 1, 0, QStringLiteral("82,5"));
    setCell(columns(), 2, 0, QStringLiteral("$D{viewspodetails.col1}"));
    auto *align = qobject_cast<QComboBox *>(columns()->cellWidget(3, 1));
    // The combo's item data is the alignment flag value, so findData selects by flag rather than
    // by label.
    align->setCurrentIndex(align->findData(int(Qt::AlignHCenter)));
    child<QLineEdit>("modelNameLineEdit")->setText(QStringLiteral("  ViewSpoDetails "));
    child<QCheckBox>("drawBordersCheckBox")->setChecked(false);

    QSignalSpy created(dialog.data(), &EditTableFieldDialog::tableFieldCreated);
    child<QPushButton>("pushButtonOk")->click();
    QCOMPARE(created.count(), 1);
    // Nothing else holds a table that was just created, so the test takes ownership of it and
    // frees it at the end.
    std::unique_ptr<TableField> table(created.first().first().value<TableField *>());
    QVERIFY(table);
    QCOMPARE(int(table->columnCount), 3);
    QCOMPARE(table->columnsWidth, QList<double>({82.5, 40.0, 40.0}));
    QCOMPARE(table->headerNames.first(), QStringLiteral("Предмет"));
    QCOMPARE(table->columnIds.first(), QStringLiteral("$D{viewspodetails.col1}"));
    QCOMPARE(table->columnsAlign, QList<quint8>({0, quint8(Qt::AlignHCenter), 0}));
    // The typed model name "  ViewSpoDetails " comes back trimmed and lower-cased as
    // "viewspodetails".
    QCOMPARE(table->modelName(), QStringLiteral("viewspodetails"));
    QVERIFY(!table->drawBorders);
    QCOMPARE(table->headerHeight, 10.0);
    // OK schedules the dialog's deletion, and flushing DeferredDelete events here makes that
    // happen, so the QPointer turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

// The boundary is 2 mm: any width under it, and any text that does not parse as a number, is
// stored as 10; a point or a comma both work as the decimal separator.
void EditTableFieldTest::widthsBelowTwoMillimetres_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("1.5 becomes 10") << "1.5" << 10.0;
    QTest::newRow("1,9 becomes 10") << "1,9" << 10.0;
    QTest::newRow("2 stays") << "2" << 2.0;
    QTest::newRow("2,0 stays") << "2,0" << 2.0;
    QTest::newRow("empty becomes 10") << "" << 10.0;
    QTest::newRow("text becomes 10") << "широкий" << 10.0;
}

// Editing an existing one-column table of 30 mm, so the width under test is the only cell in row
// 1; the result is written into the same TableField object the dialog was given.
void EditTableFieldTest::widthsBelowTwoMillimetres()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    openFor(table);
    QCOMPARE(child<QPushButton>("pushButtonOk")->text(), QStringLiteral("Сохранить"));
    setCell(columns(), 1, 0, typed);
    QSignalSpy modified(dialog.data(), &EditTableFieldDialog::tableFieldModified);
    child<QPushButton>("pushButtonOk")->click();
    QCOMPARE(modified.count(), 1);
    QCOMPARE(table->columnsWidth, QList<double>({stored}));
}

// A template whose lists stop short of the column count keeps what they hold.
void EditTableFieldTest::shortListsFillAsFarAsTheyGo()
{
    // Three ids but one width, two headers and one alignment: the grid still has three columns,
    // and each absent entry is shown as its default.
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"),
                                               {QStringLiteral("$D{m.a}"), QStringLiteral("$D{m.b}"), QStringLiteral("$D{m.c}")},
                                               {25.0});
    table->headerNames = QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")};
    table->columnsAlign = QList<quint8>{quint8(Qt::AlignRight)};
    openFor(table);
    QCOMPARE(columns()->columnCount(), 3);
    QCOMPARE(columns()->item(0, 1)->text(), QStringLiteral("Второй"));
    // Only the first width is in the template; columns 1 and 2 would show 40 in this row.
    QCOMPARE(columns()->item(1, 0)->text(), QStringLiteral("25"));
    QCOMPARE(columns()->item(2, 2)->text(), QStringLiteral("$D{m.c}"));
    QCOMPARE(qobject_cast<QComboBox *>(columns()->cellWidget(3, 0))->currentData().toInt(), int(Qt::AlignRight));
    child<QPushButton>("pushButtonOk")->click();
    // After OK, every list is padded to three entries: the empty header, 40 mm widths and
    // alignment 0 fill the places the template lacked.
    QCOMPARE(table->headerNames, QStringList({"Первый", "Второй", ""}));
    QCOMPARE(table->columnIds, QStringList({"$D{m.a}", "$D{m.b}", "$D{m.c}"}));
    QCOMPARE(table->columnsWidth, QList<double>({25.0, 40.0, 40.0}));
    QCOMPARE(table->columnsAlign, QList<quint8>({quint8(Qt::AlignRight), 0, 0}));
}

// The header names checked at the end are the ones addTable generated, one per column, so they
// show that the typed header never reached the field.
void EditTableFieldTest::cancelChangesNothing()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a"), QStringLiteral("b")},
                                               {30.0, 40.0});
    openFor(table);
    setCell(columns(), 0, 0, QStringLiteral("другой"));
    child<QSpinBox>("rowCountSpin")->setValue(5);
    QSignalSpy modified(dialog.data(), &EditTableFieldDialog::tableFieldModified);
    child<QPushButton>("pushButtonCancel")->click();
    QCOMPARE(modified.count(), 0);
    QCOMPARE(int(table->columnCount), 2);
    QCOMPARE(table->headerNames, QStringList({"Заголовок0", "Заголовок1"}));
    // Cancel also schedules the dialog's deletion, just as OK does.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(dialog.isNull());
}

// In the split grid, column 0 holds the maximum height, column 1 X and column 2 Y.
void EditTableFieldTest::places()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    table->splitsCount = 2;
    table->maxSplitHeight = {50.0, 188.0};
    table->splitX = {150.5, 0.0};
    table->splitY = {20.0, 0.0};
    openFor(table);
    QCOMPARE(splits()->rowCount(), 2);
    // Values are shown with two decimals, and a zero X or Y is shown as the "Без переноса" text
    // rather than as a number.
    QCOMPARE(splits()->item(0, 0)->text(), QStringLiteral("50.00"));
    QCOMPARE(splits()->item(0, 1)->text(), QStringLiteral("150.50"));
    QCOMPARE(splits()->item(1, 1)->text(), QStringLiteral("Без переноса"));
    QCOMPARE(splits()->item(1, 2)->text(), QStringLiteral("Без переноса"));

    child<QPushButton>("pushButtonAddSplit")->click();
    QCOMPARE(splits()->rowCount(), 3);
    setCell(splits(), 2, 0, QStringLiteral("30,5"));
    // Setting the current cell alone leaves the delete button disabled. Invoking the cellClicked
    // signal by name emits it directly, as a user click would, and that enables the button.
    splits()->setCurrentCell(0, 0);
    QVERIFY(!child<QPushButton>("pushButtonDeleteSplit")->isEnabled());
    QMetaObject::invokeMethod(splits(), "cellClicked", Q_ARG(int, 0), Q_ARG(int, 0));
    QVERIFY(child<QPushButton>("pushButtonDeleteSplit")->isEnabled());
    child<QPushButton>("pushButtonDeleteSplit")->click();
    QVERIFY(!child<QPushButton>("pushButtonDeleteSplit")->isEnabled());
    // Deleting removes row 0 (50 mm, X 150.5, Y 20), so the rows left are the 188 mm one and the
    // new 30.5 mm one, and both have X and Y of 0.
    QCOMPARE(splits()->rowCount(), 2);

    child<QPushButton>("pushButtonOk")->click();
    QCOMPARE(table->splitsCount, 2);
    QCOMPARE(table->maxSplitHeight, QList<double>({188.0, 30.5}));
    QCOMPARE(table->splitX, QList<double>({0.0, 0.0}));
    QCOMPARE(table->splitY, QList<double>({0.0, 0.0}));
}

// More places would be cut, without a word, when the template is opened again.
void EditTableFieldTest::noMorePlacesThanATemplateKeeps()
{
    // The table from addTable starts with no split rows, so maxPlaces clicks fill the grid exactly
    // to the limit.
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    openFor(table);
    for (int i = 0; i < TableField::maxPlaces; ++i)
        child<QPushButton>("pushButtonAddSplit")->click();
    QCOMPARE(splits()->rowCount(), TableField::maxPlaces);

    // The next click should raise only a warning box, which ModalAnswerer answers, and the row
    // count must stay at the limit.
    ModalAnswerer answerer;
    answerer.expectBox(QStringLiteral("Внимание!"), QStringLiteral("не более чем в 100 местах"));
    child<QPushButton>("pushButtonAddSplit")->click();
    QVERIFY(answerer.allAnswered());
    QCOMPARE(splits()->rowCount(), TableField::maxPlaces);
    child<QPushButton>("pushButtonOk")->click();
    QCOMPARE(table->splitsCount, TableField::maxPlaces);

    // A JSON write and read keeps every place, so a template saved at the limit opens again with
    // the same count.
    QJsonObject json;
    table->writeJson(json);
    TableField reread;
    reread.readJson(json);
    QCOMPARE(reread.splitsCount, TableField::maxPlaces);
    QCOMPARE(reread.maxSplitHeight.size(), TableField::maxPlaces);
}

void EditTableFieldTest::rowsFollowCheckBoxes()
{
    // autoWidth hides the width row (row 1); a hidden header hides the header-name row (row 0) and
    // disables the header height spin.
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    table->autoWidth = true;
    table->headerIsVisible = false;
    openFor(table);
    QVERIFY(columns()->isRowHidden(1));
    QVERIFY(columns()->isRowHidden(0));
    QVERIFY(!child<QDoubleSpinBox>("headerHeightSpin")->isEnabled());
    // The check boxes take effect on the grid at once, before OK is clicked.
    child<QCheckBox>("autoWidthCheckBox")->setChecked(false);
    child<QCheckBox>("headerIsVisibleCheckBox")->setChecked(true);
    QVERIFY(!columns()->isRowHidden(1));
    QVERIFY(!columns()->isRowHidden(0));
    QVERIFY(child<QDoubleSpinBox>("headerHeightSpin")->isEnabled());
}

// The dialog is opened by the scene's double-click handling rather than by openFor.
void EditTableFieldTest::doubleClickOnTableEdits()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    ProjectViewWidget widget(page.get());
    widget.resize(1000, 800);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    // Centring on the scene origin keeps the point 35 mm in from the page corner inside the
    // viewport.
    widget.view()->centerOn(0, 0);
    QSignalSpy edited(widget.scene(), &MyGraphicsScene::fieldsEdited);
    // DesignerMouse turns page millimetres into viewport pixels using the page's dots per
    // millimetre.
    const QPoint inside = DesignerMouse::viewPoint(widget.view(), page->dotsPerMm(), QPointF(35.0, 35.0));
    QTest::mouseDClick(widget.view()->viewport(), Qt::LeftButton, Qt::NoModifier, inside);
    // The dialog may be created as a child of the widget or as a window of its own, so both places
    // are searched.
    dialog = widget.findChild<EditTableFieldDialog *>();
    if (!dialog) {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *found = qobject_cast<EditTableFieldDialog *>(top))
                dialog = found;
        }
    }
    QVERIFY(dialog);
    // Two columns now, where the table had one: the added column takes the default 40 mm, so the
    // width goes from 30 to 70 mm.
    child<QSpinBox>("rowCountSpin")->setValue(2);
    child<QPushButton>("pushButtonOk")->click();
    QCOMPARE(int(table->columnCount), 2);
    QVERIFY(edited.count() >= 1);
    // The scene item's rect is in dots, so 70 mm is scaled by dotsPerMm before comparing within
    // 1e-6.
    QVERIFY(std::abs(widget.scene()->mainItemOf(table)->rect().width() - 70.0 * page->dotsPerMm()) < 1e-6);
}

ZV_TEST_MAIN(EditTableFieldTest)
#include "tst_edittablefield.moc"
