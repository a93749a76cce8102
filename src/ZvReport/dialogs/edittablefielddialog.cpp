/*
 * Edits a TableField through a form. fillForm copies the field, or defaults in create mode, into
 * spin boxes, check boxes and two tables, and on OK applyColumns and applySplits copy the widgets
 * back into it. The columns table has one table column per field column, with rows for header
 * text, width, column id and an alignment combo box. The splits table has one row per place,
 * holding its maximal height and the x and y where the table continues. The dialog deletes itself
 * on OK or Cancel, after emitting tableFieldCreated with a new field or tableFieldModified.
 */
#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ui_edittablefielddialog.h"

#include "ZvReport/numbertext.h"
#include "ZvReport/tablefield.h"
#include "core/logging.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidgetItem>

namespace {
// Shown in the x and y cells of a place whose stored x and y are both under noPlace.
const QString noContinuation = QStringLiteral("Без переноса");
// A coordinate under this counts as zero; both x and y must be under it for a place to show
// noContinuation.
const double noPlace = 0.000001;
const int columnSectionWidth = 150;

// Trims from the end or pads with filler until list holds exactly size entries; a negative size
// empties it.
template<typename List, typename Value>
void resizeList(List &list, int size, const Value &filler)
{
    while (list.size() > size)
        list.removeLast();
    while (list.size() < size)
        list.append(filler);
}

// Fixed notation with two decimals: 12.5 becomes "12.50".
QString splitNumber(double value)
{
    return QString::number(value, 'f', 2);
}
}

EditTableFieldDialog::EditTableFieldDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::EditTableFieldDialog)
{
    form->setupUi(this);
    setWindowModality(Qt::ApplicationModal);
    form->tableSplit->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    form->table->horizontalHeader()->setDefaultSectionSize(columnSectionWidth);
    fillForm();
}

EditTableFieldDialog::~EditTableFieldDialog()
{
    delete form;
}

void EditTableFieldDialog::setTableField(TableField *field)
{
    // Held in a QPointer, so a field deleted while the dialog is open reads back as null; a null
    // field keeps create mode and gets the defaults again.
    tableField = field;
    createMode = !field;
    fillForm();
}

void EditTableFieldDialog::fillForm()
{
    // Create mode starts with three columns and no places; edit mode reads every setting from
    // tableField.
    if (createMode) {
        form->rowCountSpin->setValue(3);
        // setValue emits valueChanged only when the value changes, so the grid is built here
        // directly even when the spin box already holds 3.
        on_rowCountSpin_valueChanged(3);
        form->pushButtonOk->setText(QStringLiteral("Создать"));
    } else {
        form->pushButtonOk->setText(QStringLiteral("Сохранить"));
        fillColumns();
        form->autoWidthCheckBox->setChecked(tableField->autoWidth);
        form->headerIsVisibleCheckBox->setChecked(tableField->headerIsVisible);
        form->drawBordersCheckBox->setChecked(tableField->drawBorders);
        form->headerHeightSpin->setValue(tableField->headerHeight);
        form->rowHeightSpin->setValue(tableField->rowHeight);
        form->modelNameLineEdit->setText(tableField->modelName());
        fillSplits();
    }
    // setChecked emits nothing when the state stays the same, so the width and header rows are
    // hidden or shown here for either mode.
    on_autoWidthCheckBox_stateChanged(form->autoWidthCheckBox->checkState());
    on_headerIsVisibleCheckBox_stateChanged(form->headerIsVisibleCheckBox->checkState());
}

// A list shorter than the column count fills its columns as far as it goes.
void EditTableFieldDialog::fillColumns()
{
    const int columns = tableField->columnCount;
    form->rowCountSpin->setValue(columns);
    on_rowCountSpin_valueChanged(columns);
    // Only logged; the cells past a short list keep what on_rowCountSpin_valueChanged put there.
    if (tableField->headerNames.size() < columns || tableField->columnsWidth.size() < columns
        || tableField->columnIds.size() < columns)
        zvDebug() << "ERROR tableField format!!!";
    for (int c = 0; c < columns; ++c) {
        if (c < tableField->headerNames.size())
            setCellText(HeaderRow, c, tableField->headerNames.at(c));
        if (c < tableField->columnsWidth.size())
            setCellText(WidthRow, c, QString::number(tableField->columnsWidth.at(c), 'g', 6));
        if (c < tableField->columnIds.size())
            setCellText(DataRow, c, tableField->columnIds.at(c));
        QComboBox *combo = alignCombo(c);
        // value(c) gives 0 past the list's end, which picks the default entry; an alignment with
        // no matching entry leaves the combo box unchanged.
        const int index = combo->findData(int(tableField->columnsAlign.value(c)));
        if (index >= 0)
            combo->setCurrentIndex(index);
    }
}

void EditTableFieldDialog::fillSplits()
{
    // Emptied first so items of an earlier fill do not linger; a negative splitsCount shows no
    // places.
    form->tableSplit->setRowCount(0);
    const int places = qMax(tableField->splitsCount, 0);
    form->tableSplit->setRowCount(places);
    for (int i = 0; i < places; ++i) {
        const double x = tableField->splitX.value(i);
        const double y = tableField->splitY.value(i);
        const bool last = x < noPlace && y < noPlace;
        form->tableSplit->setItem(i, 0, new QTableWidgetItem(splitNumber(tableField->maxSplitHeight.value(i))));
        form->tableSplit->setItem(i, 1, new QTableWidgetItem(last ? noContinuation : splitNumber(x)));
        form->tableSplit->setItem(i, 2, new QTableWidgetItem(last ? noContinuation : splitNumber(y)));
    }
}

QComboBox *EditTableFieldDialog::alignCombo(int column)
{
    // Reuses the combo box already in the alignment row, so growing or refilling the grid keeps
    // each column's choice. A new one carries the Qt alignment flag as item data, with 0 for the
    // default.
    auto *combo = qobject_cast<QComboBox *>(form->table->cellWidget(AlignRow, column));
    if (combo)
        return combo;
    combo = new QComboBox;
    combo->addItem(QStringLiteral("по умолчанию"), 0);
    combo->addItem(QStringLiteral("Слева"), int(Qt::AlignLeft));
    combo->addItem(QStringLiteral("По центру"), int(Qt::AlignHCenter));
    combo->addItem(QStringLiteral("Справа"), int(Qt::AlignRight));
    form->table->setCellWidget(AlignRow, column, combo);
    return combo;
}

void EditTableFieldDialog::setCellText(int row, int column, const QString &text)
{
    QTableWidgetItem *item = form->table->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        form->table->setItem(row, column, item);
    }
    item->setText(text);
}

QString EditTableFieldDialog::cellText(int row, int column) const
{
    const QTableWidgetItem *item = form->table->item(row, column);
    return item ? item->text() : QString();
}

// Resizes the grid to arg1 columns and fills each empty cell outside the alignment row. Only
// columns added by this call get "40" as width, so widths typed earlier stay: from 3 to 5 columns,
// columns 3 and 4 get 40.
void EditTableFieldDialog::on_rowCountSpin_valueChanged(int arg1)
{
    const int before = form->table->columnCount();
    form->table->setColumnCount(arg1);
    for (int c = 0; c < arg1; ++c) {
        for (int r = 0; r < form->table->rowCount(); ++r) {
            if (r != AlignRow && !form->table->item(r, c))
                form->table->setItem(r, c, new QTableWidgetItem(r == WidthRow && c >= before ? QStringLiteral("40")
                                                                                              : QString()));
        }
        alignCombo(c);
    }
}

void EditTableFieldDialog::on_autoWidthCheckBox_stateChanged(int arg1)
{
    // Any state but unchecked hides the row, so a partially checked box counts as checked.
    form->table->setRowHidden(WidthRow, arg1 != Qt::Unchecked);
}

void EditTableFieldDialog::on_headerIsVisibleCheckBox_stateChanged(int arg1)
{
    const bool visible = arg1 != Qt::Unchecked;
    form->headerHeightSpin->setEnabled(visible);
    form->table->setRowHidden(HeaderRow, !visible);
}

// A template keeps at most this many places; more would be cut when it is opened again.
void EditTableFieldDialog::on_pushButtonAddSplit_clicked()
{
    if (form->tableSplit->rowCount() >= TableField::maxPlaces) {
        QMessageBox::warning(this, QStringLiteral("Внимание!"),
                             QStringLiteral("Таблица может продолжаться не более чем в %1 местах бланка.")
                                 .arg(TableField::maxPlaces));
        return;
    }
    form->tableSplit->insertRow(form->tableSplit->rowCount());
}

void EditTableFieldDialog::on_pushButtonDeleteSplit_clicked()
{
    // With no current row, currentRow is -1 and removeRow does nothing; the button stays off until
    // a cell is clicked again.
    form->tableSplit->removeRow(form->tableSplit->currentRow());
    form->pushButtonDeleteSplit->setEnabled(false);
}

void EditTableFieldDialog::on_tableSplit_cellClicked(int row, int column)
{
    form->pushButtonDeleteSplit->setEnabled(row >= 0 && column >= 0);
}

void EditTableFieldDialog::applyColumns(TableField *field) const
{
    const int columns = form->rowCountSpin->value();
    // The spin box value is the column count, stored as quint8, so it must stay within 0 to 255
    // for the count to match the lists.
    field->columnCount = quint8(columns);
    // Each list is cut or padded to the column count first, so the indexing below stays within
    // every list.
    resizeList(field->columnsWidth, columns, 0.0);
    resizeList(field->headerNames, columns, QString());
    resizeList(field->columnIds, columns, QString());
    resizeList(field->columnsAlign, columns, quint8(0));
    for (int c = 0; c < columns; ++c) {
        double width = numberFromText(cellText(WidthRow, c));
        // A width under narrowestWidthMm becomes widthOfTooNarrowMm: 1.5 becomes 10, while 2 stays
        // 2.
        if (width < narrowestWidthMm)
            width = widthOfTooNarrowMm;
        auto *combo = qobject_cast<QComboBox *>(form->table->cellWidget(AlignRow, c));
        field->columnsWidth[c] = width;
        field->headerNames[c] = cellText(HeaderRow, c);
        field->columnIds[c] = cellText(DataRow, c);
        // The combo box data is the alignment flag set in alignCombo; a column without a combo box
        // is stored as 0.
        field->columnsAlign[c] = quint8(combo ? combo->currentData().toInt() : 0);
    }
}

void EditTableFieldDialog::applySplits(TableField *field) const
{
    const int places = form->tableSplit->rowCount();
    // All three lists are rebuilt, one entry per row of the splits table; a row with an empty cell
    // stores 0 for it.
    field->splitsCount = places;
    field->maxSplitHeight.clear();
    field->splitX.clear();
    field->splitY.clear();
    for (int i = 0; i < places; ++i) {
        const auto number = [this, i](int column) {
            const QTableWidgetItem *item = form->tableSplit->item(i, column);
            return item ? numberFromText(item->text()) : 0.0;
        };
        field->maxSplitHeight.append(number(0));
        field->splitX.append(number(1));
        field->splitY.append(number(2));
    }
}

void EditTableFieldDialog::on_pushButtonOk_clicked()
{
    // The edited field was deleted meanwhile, so there is nothing to write and the dialog just
    // closes.
    if (!createMode && !tableField) {
        deleteLater();
        return;
    }
    // In create mode the new field reaches the rest of the program only through tableFieldCreated.
    TableField *field = createMode ? new TableField : tableField.data();
    applyColumns(field);
    field->autoWidth = form->autoWidthCheckBox->isChecked();
    field->headerIsVisible = form->headerIsVisibleCheckBox->isChecked();
    field->headerHeight = form->headerHeightSpin->value();
    field->rowHeight = form->rowHeightSpin->value();
    // Stored trimmed and lower-cased: "  Students " becomes "students".
    field->setModelName(form->modelNameLineEdit->text().trimmed().toLower());
    field->drawBorders = form->drawBordersCheckBox->isChecked();
    applySplits(field);
    form->pushButtonDeleteSplit->setEnabled(false);
    // Marks the field as needing preparation again, as resizeColumn does after a width change.
    field->prepared = false;
    if (createMode)
        emit tableFieldCreated(field);
    else
        emit tableFieldModified();
    // deleteLater, so the receivers of the signal finish before the dialog goes.
    deleteLater();
}

void EditTableFieldDialog::on_pushButtonCancel_clicked()
{
    deleteLater();
}
