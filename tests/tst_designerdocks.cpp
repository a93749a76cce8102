/*
 * Drives the structure dock, a two-column property table bound to a ReportPage, the way a user
 * would: it types cell text, picks combo entries and ticks check boxes, then reads back the field
 * or page members and counts the fieldUpdated and pageUpdated signals. Each test gets a fresh page
 * and a shown dock from init. Fields are added to the page through the ReportFields helpers and
 * handed to the dock with onFieldChanged, while passing null switches the dock to the page table.
 * Font choices go through a modal dialog that a timer answers. The last test checks the
 * data-manager dock's list of variables and model columns.
 */
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/widgets/datamanagerdockwidget.h"
#include "ZvReport/widgets/structuredockwidget.h"
#include "reportfields.h"
#include "testenvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QPageSize>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

using Row = StructureDockWidget::FieldRow;

// The property dock changes the template at once, row by row; the variable dock lists what
// the fields may refer to, with sample values.
class DesignerDocksTest : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh page and dock for every test function, so no field or signal count leaks from
    // one test into the next.
    void init();
    // Resets the dock before the page, because the dock was handed the raw page pointer and must
    // not outlive it.
    void cleanup();

    void rowsPerFieldKind_data();
    void rowsPerFieldKind();
    void numbersTyped_data();
    void numbersTyped();
    void qrWidthSetsHeight();
    void previewRowCountKeepsEightBits();
    void alignmentCombos();
    void checkBoxes();
    void showingAFieldChangesNothing();
    void fontCell();
    void chosenFontReachesField();
    void chosenFontReachesPage();
    void pageTable();
    void pageValuesTheListsLack();
    void alignmentTheListsLack();
    void noSelectionShowsPage();
    void variablesAndModelColumns();

private:
    // Writes into the value column of a field-table row; the tests rely on the dock reacting to
    // that item change and writing into the shown field.
    void edit(int row, const QString &text);
    // Returns the editor widget in the value column, or null when that row holds no combo box.
    QComboBox *fieldCombo(int row) const;
    QComboBox *pageCombo(int row) const;
    // Answers the next font dialog with the font.
    static void chooseFontSoon(const QFont &font);

    // The page is owned here and only lent to the dock by pointer.
    std::unique_ptr<ReportPage> page;
    std::unique_ptr<StructureDockWidget> dock;
};

void DesignerDocksTest::init()
{
    page.reset(new ReportPage);
    dock.reset(new StructureDockWidget);
    // Binds the dock to the page before any field is shown; the page table and the font tests read
    // the page through this link.
    dock->setReportPage(page.get());
    // Showing the dock is needed for the isVisible checks, which are false for widgets whose
    // window was never shown.
    dock->show();
}

void DesignerDocksTest::cleanup()
{
    dock.reset();
    page.reset();
}

void DesignerDocksTest::edit(int row, const QString &text)
{
    dock->fieldTable()->item(row, 1)->setText(text);
}

QComboBox *DesignerDocksTest::fieldCombo(int row) const
{
    return qobject_cast<QComboBox *>(dock->fieldTable()->cellWidget(row, 1));
}

QComboBox *DesignerDocksTest::pageCombo(int row) const
{
    return qobject_cast<QComboBox *>(dock->pageTable()->cellWidget(row, 1));
}

// Queued before the double-click, because the handler only returns once the modal dialog closes,
// so this callback runs from the dialog's own event loop.
void DesignerDocksTest::chooseFontSoon(const QFont &font)
{
    QTimer::singleShot(50, [font] {
        auto *dialog = qobject_cast<QFontDialog *>(QApplication::activeModalWidget());
        // The dialog may not be open yet when the 50 ms timer fires, so the lambda re-arms itself
        // and retries until a QFontDialog is the active modal widget.
        if (!dialog) {
            chooseFontSoon(font);
            return;
        }
        // Setting the font and accepting ends the modal loop; the double-click handler then reads
        // the accepted font.
        dialog->setCurrentFont(font);
        dialog->accept();
    });
}

void DesignerDocksTest::rowsPerFieldKind_data()
{
    // The type column picks which helper creates the field in rowsPerFieldKind: 1 text, 2 table,
    // otherwise QR.
    QTest::addColumn<int>("type");
    // Indices of the field-table rows expected to stay unhidden for that kind of field, in
    // ascending order as the loop collects them.
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("text") << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13};
    QTest::newRow("table") << 2 << QList<int>{0, 2, 3, 6, 7, 8, 9, 10, 13};
    QTest::newRow("qr") << 3 << QList<int>{1, 2, 3, 4};
}

void DesignerDocksTest::rowsPerFieldKind()
{
    QFETCH(int, type);
    QFETCH(QList<int>, shown);
    AbstractField *field = nullptr;
    if (type == 1)
        field = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    else if (type == 2)
        field = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    else
        field = ReportFields::addField<QrField>(*page, 10, 20, 30, 30, QStringLiteral("qr"));
    // Showing a field switches the dock to the field structure, hides the page table and hides
    // every row that does not apply to this field kind.
    dock->onFieldChanged(field);
    QCOMPARE(dock->shownType(), StructureDockWidget::FieldStructure);
    QVERIFY(dock->fieldTable()->isVisible());
    QVERIFY(!dock->pageTable()->isVisible());
    QList<int> visible;
    // Collects the visible rows in ascending order, so the list compares directly with the
    // expected one.
    for (int row = 0; row < Row::FieldRowCount; ++row) {
        if (!dock->fieldTable()->isRowHidden(row))
            visible << row;
    }
    QCOMPARE(visible, shown);
    // Numbers are shown with one decimal, so an x of 10 reads "10.0".
    QCOMPARE(dock->fieldTable()->item(Row::XRow, 1)->text(), QString::number(field->x, 'f', 1));
}

void DesignerDocksTest::numbersTyped_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");
    // Rows are stored as int because the row enumerators are compared against plain ints in the
    // map below.
    QTest::newRow("x with a point") << int(Row::XRow) << "12.5" << 12.5;
    // A comma is taken as a decimal separator, so "12,5" gives the same 12.5 as "12.5".
    QTest::newRow("x with a comma") << int(Row::XRow) << "12,5" << 12.5;
    QTest::newRow("y with a comma and blanks") << int(Row::YRow) << " 7,25 " << 7.25;
    QTest::newRow("height with a comma") << int(Row::HeightRow) << "4,5" << 4.5;
    QTest::newRow("indent with a comma") << int(Row::IndentRow) << "1,5" << 1.5;
    QTest::newRow("line height with a comma") << int(Row::LineHeightRow) << "6,1" << 6.1;
    // Text that is not a number leaves x at the 10 the field was created with, and an empty height
    // keeps the original 40.
    QTest::newRow("x that is no number keeps") << int(Row::XRow) << "abc" << 10.0;
    QTest::newRow("height left empty keeps") << int(Row::HeightRow) << "" << 40.0;
}

void DesignerDocksTest::numbersTyped()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(double, expected);
    TextField *text = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    dock->onFieldChanged(text);
    QSignalSpy updated(dock.get(), &StructureDockWidget::fieldUpdated);
    edit(row, typed);
    // The member written depends on the row, so the map picks the value belonging to the edited
    // row.
    const QMap<int, double> values = {{Row::XRow, text->x},
                                      {Row::YRow, text->y},
                                      {Row::HeightRow, text->height},
                                      {Row::IndentRow, text->indent},
                                      {Row::LineHeightRow, text->lineHeight}};
    // The values the field was created with: x 10, y 20, height 40; indent and line height are
    // taken as 0, so their rows never match expected and skip the redisplay check below.
    const double kept = row == Row::XRow ? 10.0 : row == Row::YRow ? 20.0 : row == Row::HeightRow ? 40.0 : 0.0;
    QCOMPARE(values.value(row), expected);
    // A refused entry shows the kept value again.
    if (expected == kept)
        QCOMPARE(dock->fieldTable()->item(row, 1)->text(), QString::number(kept, 'f', 1));
    // Exactly one fieldUpdated per edit, even when the entry is refused and the cell text is
    // rewritten with the kept value.
    QCOMPARE(updated.count(), 1);
}

void DesignerDocksTest::qrWidthSetsHeight()
{
    auto *qr = ReportFields::addField<QrField>(*page, 10, 20, 30, 30, QStringLiteral("qr"));
    dock->onFieldChanged(qr);
    // A QR field stays square, so typing a width of 25 also sets its height to 25.
    edit(Row::WidthRow, QStringLiteral("25"));
    QCOMPARE(qr->width, 25.0);
    QCOMPARE(qr->height, 25.0);
    // For a QR field the text row edits the field's id.
    edit(Row::TextRow, QStringLiteral("новый текст"));
    QCOMPARE(qr->id, QStringLiteral("новый текст"));
}

void DesignerDocksTest::previewRowCountKeepsEightBits()
{
    TableField *table = ReportFields::addTable(*page, QStringLiteral("m"), {QStringLiteral("a")}, {30.0});
    dock->onFieldChanged(table);
    // 300 does not fit in eight bits and keeps only its low bits: 300 − 256 = 44, which also
    // becomes the table's row count.
    edit(Row::PreviewRowsRow, QStringLiteral("300"));
    QCOMPARE(int(table->previewRowCount), 44);
    QCOMPARE(table->rowCount(), 44);
}

void DesignerDocksTest::alignmentCombos()
{
    TextField *text = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    dock->onFieldChanged(text);
    QSignalSpy updated(dock.get(), &StructureDockWidget::fieldUpdated);
    // The combos carry the Qt alignment flag as item data, so findData picks the entry for a flag.
    fieldCombo(Row::HorizontalRow)->setCurrentIndex(fieldCombo(Row::HorizontalRow)->findData(int(Qt::AlignRight)));
    fieldCombo(Row::VerticalRow)->setCurrentIndex(fieldCombo(Row::VerticalRow)->findData(int(Qt::AlignBottom)));
    // The horizontal and vertical combos each replace their own bits, and together they give
    // AlignRight | AlignBottom.
    QCOMPARE(int(text->alignFlags), int(Qt::AlignRight | Qt::AlignBottom));
    // Each combo change emits fieldUpdated once, hence two.
    QCOMPARE(updated.count(), 2);
    // Another field shows its own alignment.
    TextField *centred = ReportFields::addText(*page, 10, 80, 30, 10, QStringLiteral("центр"));
    centred->alignFlags = Qt::AlignHCenter | Qt::AlignVCenter;
    dock->onFieldChanged(centred);
    QCOMPARE(fieldCombo(Row::HorizontalRow)->currentData().toInt(), int(Qt::AlignHCenter));
    QCOMPARE(fieldCombo(Row::VerticalRow)->currentData().toInt(), int(Qt::AlignVCenter));
    // Filling the combos for the second field must not write back into the previously shown one.
    QCOMPARE(int(text->alignFlags), int(Qt::AlignRight | Qt::AlignBottom));
}

void DesignerDocksTest::checkBoxes()
{
    TextField *text = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    dock->onFieldChanged(text);
    // Word wrap and the Z mark are check boxes in the value column; toggling one writes its bool
    // straight into the field.
    qobject_cast<QCheckBox *>(dock->fieldTable()->cellWidget(Row::WordWrapRow, 1))->setChecked(true);
    qobject_cast<QCheckBox *>(dock->fieldTable()->cellWidget(Row::ZMarkRow, 1))->setChecked(true);
    QVERIFY(text->wordWrap);
    QVERIFY(text->zOnEmpty);
}

void DesignerDocksTest::showingAFieldChangesNothing()
{
    // An x of 10.26 shows as "10.3"; if filling the table wrote the shown text back, x would
    // become 10.3 and the comparison below would fail.
    TextField *text = ReportFields::addText(*page, 10.26, 20, 30, 40, QStringLiteral("текст"));
    // No alignment bits at all, which the combos have no standard entry for; showing the field
    // must still leave the flags at 0.
    text->alignFlags = 0;
    QSignalSpy updated(dock.get(), &StructureDockWidget::fieldUpdated);
    QSignalSpy pageUpdated(dock.get(), &StructureDockWidget::pageUpdated);
    dock->onFieldChanged(text);
    // Switching away to the page view must not emit updates either.
    dock->onFieldChanged(nullptr);
    QCOMPARE(updated.count(), 0);
    QCOMPARE(pageUpdated.count(), 0);
    QCOMPARE(text->x, 10.26);
    QCOMPARE(int(text->alignFlags), 0);
}

void DesignerDocksTest::fontCell()
{
    TextField *plain = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    dock->onFieldChanged(plain);
    // The same cell item is reused when another field is shown, so the pointer taken here is read
    // again after the second onFieldChanged.
    QTableWidgetItem *cell = dock->fieldTable()->item(Row::FontRow, 1);
    // A field with no font of its own shows the default label, drawn at 8 points.
    QCOMPARE(cell->text(), QStringLiteral("По умолчанию"));
    QCOMPARE(cell->font().pointSize(), 8);
    TextField *own = ReportFields::addText(*page, 10, 80, 30, 10, QStringLiteral("свой"));
    own->font = QFont(QStringLiteral("Times New Roman"), 11);
    dock->onFieldChanged(own);
    // The family is taken through QFontInfo, so the cell shows the resolved family rather than the
    // requested one.
    QCOMPARE(cell->text(), QFontInfo(own->font).family() + QStringLiteral(", 11пт"));
}

// Bold does not change the cell's text, so only a direct assignment brings it to the field.
void DesignerDocksTest::chosenFontReachesField()
{
    TextField *text = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    text->font = QFont(QStringLiteral("Times New Roman"), 11);
    dock->onFieldChanged(text);
    QSignalSpy updated(dock.get(), &StructureDockWidget::fieldUpdated);
    // The dialog lists the families as they resolve; the cell shows that family too.
    const QString cellText = dock->fieldTable()->item(Row::FontRow, 1)->text();
    // Only the weight differs from the current font, so the cell text stays the same while the
    // field's font must still change.
    const QFont bold(QFontInfo(text->font).family(), 11, QFont::Bold);
    chooseFontSoon(bold);
    // Cell (0, 1) opens the font dialog for the shown field; the queued timer accepts it with the
    // bold font.
    dock->onTblWidget_cellDoubleClicked(0, 1);
    QVERIFY(text->font.bold());
    QCOMPARE(QFontInfo(text->font).pointSize(), 11);
    QCOMPARE(dock->fieldTable()->item(Row::FontRow, 1)->text(), cellText);
    QCOMPARE(updated.count(), 1);
}

void DesignerDocksTest::chosenFontReachesPage()
{
    // With no field shown, the same cell opens the dialog for the page's default font.
    dock->onFieldChanged(nullptr);
    QSignalSpy pageUpdated(dock.get(), &StructureDockWidget::pageUpdated);
    // The family is resolved through QFontInfo so the dialog can select it; the italic flag is
    // what the test follows.
    QFont chosen(QFontInfo(page->defaultFont()).family(), 14);
    chosen.setItalic(true);
    chooseFontSoon(chosen);
    dock->onTblWidget_cellDoubleClicked(0, 1);
    QVERIFY(page->defaultFont().italic());
    // The page change is reported by pageUpdated, not fieldUpdated.
    QCOMPARE(pageUpdated.count(), 1);
}

void DesignerDocksTest::pageTable()
{
    dock->onFieldChanged(nullptr);
    QSignalSpy pageUpdated(dock.get(), &StructureDockWidget::pageUpdated);
    // The paper-size combo stores the page-size value as item data, so findData selects by value.
    pageCombo(StructureDockWidget::PaperSizeRow)->setCurrentIndex(pageCombo(StructureDockWidget::PaperSizeRow)->findData(8));
    QCOMPARE(page->pageSize(), 8);
    pageCombo(StructureDockWidget::OrientationRow)->setCurrentIndex(0);
    QCOMPARE(page->orientation(), 0);
    // The sheet list starts at one, so index 2 means three sheets.
    pageCombo(StructureDockWidget::PagesCountRow)->setCurrentIndex(2);
    QCOMPARE(page->pagesCount(), 3);
    qobject_cast<QCheckBox *>(dock->pageTable()->cellWidget(StructureDockWidget::BackgroundRow, 1))->setChecked(true);
    QVERIFY(page->printBackgroundImage());
    // Four distinct edits, each emitting pageUpdated once.
    QCOMPARE(pageUpdated.count(), 4);
    // A3 portrait: the printer's page follows.
    QVERIFY(page->pageLayout().fullRect(QPageLayout::Millimeter).height() > 400.0);
}

// Five sheets of Letter once showed as one sheet of A5 and were stored so by the next page edit.
void DesignerDocksTest::pageValuesTheListsLack()
{
    // Values the standard lists lack are set before the page is shown, so the dock must add
    // entries for them instead of falling back to the first item.
    page->setPagesCount(5);
    page->setPageSize(QPageSize::Letter);
    page->setOrientation(7);
    dock->onFieldChanged(nullptr);
    QCOMPARE(pageCombo(StructureDockWidget::PagesCountRow)->currentText(), QStringLiteral("5"));
    QCOMPARE(pageCombo(StructureDockWidget::PaperSizeRow)->currentText(), QPageSize::name(QPageSize::Letter));
    QCOMPARE(pageCombo(StructureDockWidget::OrientationRow)->currentText(), QStringLiteral("Другое (7)"));
    // Each widget writes its own property only.
    QSignalSpy pageUpdated(dock.get(), &StructureDockWidget::pageUpdated);
    qobject_cast<QCheckBox *>(dock->pageTable()->cellWidget(StructureDockWidget::BackgroundRow, 1))->setChecked(true);
    QComboBox *sheets = pageCombo(StructureDockWidget::PagesCountRow);
    // The sheet combo stores the count as item data.
    sheets->setCurrentIndex(sheets->findData(2));
    // Only the check box and the sheet count fire, one pageUpdated each; paper size and
    // orientation keep their non-list values.
    QCOMPARE(pageUpdated.count(), 2);
    QVERIFY(page->printBackgroundImage());
    QCOMPARE(page->pagesCount(), 2);
    QCOMPARE(page->pageSize(), int(QPageSize::Letter));
    QCOMPARE(page->orientation(), 7);
    // The list offers the stored value again until the page is shown anew.
    sheets->setCurrentIndex(sheets->findData(5));
    QCOMPARE(page->pagesCount(), 5);
    page->setPagesCount(1);
    dock->onFieldChanged(nullptr);
    // Showing the page again rebuilds the list without the added 5, leaving the four standard
    // entries.
    QCOMPARE(sheets->count(), 4);
    QCOMPARE(sheets->currentText(), QStringLiteral("1"));
}

void DesignerDocksTest::alignmentTheListsLack()
{
    // A field read without "alignFlags": no horizontal or vertical bit at all.
    TextField *bare = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    // Zero has no entry in either combo, so both show a "Другое (0)" item.
    bare->alignFlags = 0;
    TextField *right = ReportFields::addText(*page, 10, 80, 30, 10, QStringLiteral("вправо"));
    right->alignFlags = Qt::AlignRight | Qt::AlignBottom;
    // Shown first so the combos sit on real entries before the bare field must move them to the
    // added items.
    dock->onFieldChanged(right);
    dock->onFieldChanged(bare);
    QCOMPARE(fieldCombo(Row::HorizontalRow)->currentText(), QStringLiteral("Другое (0)"));
    QCOMPARE(fieldCombo(Row::VerticalRow)->currentText(), QStringLiteral("Другое (0)"));
    fieldCombo(Row::VerticalRow)->setCurrentIndex(fieldCombo(Row::VerticalRow)->findData(int(Qt::AlignBottom)));
    // Choosing only a vertical entry writes that bit alone; no horizontal bit is added for the
    // "Другое (0)" side.
    QCOMPARE(int(bare->alignFlags), int(Qt::AlignBottom));
}

void DesignerDocksTest::noSelectionShowsPage()
{
    TextField *text = ReportFields::addText(*page, 10, 20, 30, 40, QStringLiteral("текст"));
    dock->onFieldChanged(text);
    dock->onFieldChanged(nullptr);
    QCOMPARE(dock->shownType(), StructureDockWidget::PageStructure);
    QVERIFY(dock->pageTable()->isVisible());
    QVERIFY(!dock->fieldTable()->isVisible());
    // Edits of a field no longer shown do not reach it.
    edit(Row::XRow, QStringLiteral("99"));
    QCOMPARE(text->x, 10.0);
}

void DesignerDocksTest::variablesAndModelColumns()
{
    // A separate dock from the structure dock, bound to the same page.
    DataManagerDockWidget variables;
    variables.setReportPage(page.get());
    // An empty page lists nothing.
    QCOMPARE(variables.table()->rowCount(), 0);
    page->setVariable(QStringLiteral("Last_Name"), QStringLiteral("Иванов"));
    page->setVariable(QStringLiteral("city"), QStringLiteral("Тверь"));
    // The table is not rebound after these calls, so it has to follow the page's variables and
    // models as they change.
    page->addModel(QStringLiteral("Marks"),
                   ReportFields::makeModel({QStringLiteral("col1"), QStringLiteral("col2")},
                                           {{QStringLiteral("Математика"), QStringLiteral("5")},
                                            {QStringLiteral("Физика"), QStringLiteral("4")}}),
                   true);
    QTableWidget *table = variables.table();
    QStringList rows;
    // Each row pairs the reference text in column 0 with its sample value in column 1.
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->item(r, 0)->text() + QLatin1Char('=') + table->item(r, 1)->text();
    // Names come out lower-cased and sorted, variables as $V{name} before model columns as
    // $D{model.column}, and a column's sample is its first row.
    QCOMPARE(rows, QStringList({"$V{city}=Тверь", "$V{last_name}=Иванов", "$D{marks.col1}=Математика",
                                "$D{marks.col2}=5"}));
    // The list can only be dragged from and never edited in place.
    QCOMPARE(table->dragDropMode(), QAbstractItemView::DragOnly);
    QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
}

ZV_TEST_MAIN(DesignerDocksTest)
#include "tst_designerdocks.moc"
