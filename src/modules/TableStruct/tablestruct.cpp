/*
 * Binds one table view to the shared SQL model of a detail table and drives its buttons and column
 * editors. Normally each field edit is written at once, and before each insert, update or delete
 * the owning dialog records the rows it holds. When the dialog hands back held rows, the model
 * switches to manual submit, shows them over the stored ones and blocks editing. Each button
 * command first asks the dialog to write those rows back. The column fields (rateColumn,
 * digitsColumn, hoursColumns) must be filled before setDelegates runs.
 */
#include "tablestruct.h"

#include "comboboxrateitemdelegate.h"
#include "core/logging.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "lineedititemdelegate.h"
#include "wrappingheaderview.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QTimer>

namespace {

// Column 0 is the row key and column 1 the owning document id, both hidden. User columns start at
// 2, where DMDetails keeps its module id.
const int keyColumn = 0;
const int documentColumn = 1;
const int firstUserColumn = 2;
const int moduleColumnOfSubject = 2;

// The message goes to the debug log and to a parentless critical box, followed by the database's
// own error text.
void showWriteError(const QString &what, const QSqlError &error)
{
    zvDebug() << what << " " << error.text();
    QMessageBox::critical(nullptr, QStringLiteral("Ошибка"), what + QStringLiteral("\n") + error.text());
}

}

TableStruct::TableStruct(QTableView *view, const QString &tableName, QObject *parent)
    : QObject(parent)
    , tableName(tableName)
    , view(view)
    , model(Database::tableModel(tableName))
    , dialog(qobject_cast<AdditionalEditDialog *>(parent))
{
    // The wrapping header is installed before resizeHeader, so columns sized to contents use its
    // two-line title widths.
    view->setHorizontalHeader(new WrappingHeaderView(view));
    view->setModel(model);
    // With OnFieldChange, each committed field becomes an UPDATE at once, which fires beforeUpdate
    // below.
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    model->select();
    model->setHeaderData(keyColumn, Qt::Horizontal, QStringLiteral("ID"), Qt::EditRole);
    model->setHeaderData(documentColumn, Qt::Horizontal, QStringLiteral("docID"), Qt::EditRole);
    view->hideColumn(keyColumn);
    view->hideColumn(documentColumn);
    resizeHeader();
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    // A refreshed model leaves the view without a current cell and says nothing: the buttons that
    // act on that cell must not stay enabled.
    connect(model, &QSqlTableModel::modelReset, this, [this]() {
        // The model is shared and may reset after this view is gone; the QPointer then reads null.
        if (this->view)
            onCurrentChanged(this->view->currentIndex(), QModelIndex());
    });
    rememberWorkBeforeWrites();
    // The timer is delayed so the owner can set rateColumn and the delegates first. While
    // rateColumn is still -1 the call does nothing.
    QTimer::singleShot(500, this, &TableStruct::openPersistentEditors);
}

// Each row is written at once: should SQLite throw the dialog's transaction away at a write, the
// dialog keeps what it held with that write. A new row is empty until its first cell is written.
void TableStruct::rememberWorkBeforeWrites()
{
    if (!dialog)
        return;
    connect(model, &QSqlTableModel::beforeInsert, this, [this](QSqlRecord &) { dialog->workBeforeWrite(); });
    connect(model, &QSqlTableModel::beforeUpdate, this, [this](int row, QSqlRecord &changed) {
        // Passes the row's key and only the changed fields, read before the UPDATE runs.
        dialog->workBeforeWrite().updateRow(tableName, model->index(row, keyColumn).data(Qt::EditRole), changed);
    });
    connect(model, &QSqlTableModel::beforeDelete, this, [this](int row) {
        const QVariant key = model->index(row, keyColumn).data(Qt::EditRole);
        RecordSnapshot &work = dialog->workBeforeWrite();
        // fieldName(keyColumn) gives the key column's name, so the snapshot drops exactly the row
        // with that key.
        work.removeRows(tableName, model->record().fieldName(keyColumn), key);
        // The subjects of a module removed go with it.
        if (tableName == QLatin1String("ModuleDetails"))
            work.removeRows(QStringLiteral("DMDetails"), model->record().fieldName(keyColumn), key);
    });
}

TableStruct::~TableStruct() = default;

int TableStruct::nameColumn() const
{
    // DMDetails columns are 0 key, 1 document, 2 module, 3 name; other tables have the name at 2.
    return tableName == QLatin1String("DMDetails") ? 3 : 2;
}

void TableStruct::attachButton(QPushButton *button, void (TableStruct::*slot)())
{
    // Neither default nor auto-default, so Enter pressed in a cell editor never clicks this
    // button.
    button->setDefault(false);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, slot);
}

void TableStruct::setAddButton(QPushButton *button)
{
    addButton = button;
    attachButton(button, &TableStruct::onAdd);
}

void TableStruct::setDeleteButton(QPushButton *button)
{
    deleteButton = button;
    attachButton(button, &TableStruct::onDelete);
    // This is the only signal connection that keeps Delete, Up and Down in step with the current
    // cell.
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &TableStruct::onCurrentChanged);
}

void TableStruct::setDeleteAllButton(QPushButton *button)
{
    deleteAllButton = button;
    attachButton(button, &TableStruct::onDeleteAll);
}

void TableStruct::setUpButton(QPushButton *button)
{
    upButton = button;
    attachButton(button, &TableStruct::onUp);
}

void TableStruct::setDownButton(QPushButton *button)
{
    downButton = button;
    attachButton(button, &TableStruct::onDown);
}

void TableStruct::resizeHeader()
{
    QHeaderView *header = view->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column fits its contents and the name column takes the remaining width.
    header->setSectionResizeMode(nameColumn(), QHeaderView::Stretch);
}

void TableStruct::setDelegates()
{
    if (rateColumn > 0) {
        auto *rateDelegate = new ComboBoxRateItemDelegate(view);
        rateDelegate->options = rateOptions;
        view->setItemDelegateForColumn(rateColumn, rateDelegate);
    }
    // Line editors cover only columns from 2 up to just before the rate column, and only when that
    // column is 3 or more. For example, rateColumn 6 gives columns 2 to 5. Columns that already
    // have a NotEditableDelegate, matched by class name, keep it. Any other column gets the
    // spell-checked PlainLine mode.
    for (int column = firstUserColumn; rateColumn >= 3 && column < rateColumn; ++column) {
        QAbstractItemDelegate *present = view->itemDelegateForColumn(column);
        if (present && QLatin1String(present->metaObject()->className()) == QLatin1String("NotEditableDelegate"))
            continue;
        auto *lineDelegate = new LineEditItemDelegate(view);
        if (column == digitsColumn)
            lineDelegate->mode = LineEditItemDelegate::DigitsOnly;
        else if (column == digitsOrXColumn)
            lineDelegate->mode = LineEditItemDelegate::DigitsOrX;
        else if (hoursColumns.contains(column))
            lineDelegate->mode = LineEditItemDelegate::Hours;
        view->setItemDelegateForColumn(column, lineDelegate);
    }
    // New delegates leave no cell chosen, so the buttons are disabled.
    announceNoCurrentCell();
}

void TableStruct::openPersistentEditors()
{
    // Held rows cannot be edited, so no rate editors open for them.
    if (held || rateColumn < 1 || !view || !model)
        return;
    for (int row = 0; row < model->rowCount(); ++row)
        view->openPersistentEditor(model->index(row, rateColumn));
}

void TableStruct::closePersistentEditors()
{
    for (int row = 0; rateColumn >= 1 && row < model->rowCount(); ++row)
        view->closePersistentEditor(model->index(row, rateColumn));
}

// The model keeps the held rows as changes it never submits: they are written back from what the
// dialog holds, and the model is selected anew.
void TableStruct::showHeldRows(const QList<QSqlRecord> &rows)
{
    if (!model || !view)
        return;
    // Only the first call records the triggers; a repeated call would otherwise save
    // NoEditTriggers.
    if (!held)
        editTriggersWhenWritable = view->editTriggers();
    held = true;
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    closePersistentEditors();
    // Under manual submit, showRows' edits, inserts and removals stay pending in the model and are
    // never written.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->select();
    // Every stored row must be loaded to be compared with the held ones.
    while (model->canFetchMore())
        model->fetchMore();
    showRows(rows);
}

qlonglong TableStruct::keyAt(int row) const
{
    return model->index(row, keyColumn).data(Qt::EditRole).toLongLong();
}

// Keys grow as rows are added and moves exchange contents, not keys: key order is the table's order.
void TableStruct::showRows(const QList<QSqlRecord> &rows)
{
    // QMap iterates keys in ascending order, which the insertion loop below relies on.
    QMap<qlonglong, QSqlRecord> missing;
    for (const QSqlRecord &row : rows)
        missing.insert(row.value(keyColumn).toLongLong(), row);
    for (int row = 0; row < model->rowCount(); ++row) {
        const auto wanted = missing.find(keyAt(row));
        if (wanted == missing.end()) {
            model->removeRow(row);
            continue;
        }
        for (int field = 0; field < wanted->count(); ++field) {
            // Fields are matched by name, so the held record's order may differ. A name the model
            // lacks gives an invalid index and is skipped.
            const QModelIndex cell = model->index(row, model->record().indexOf(wanted->fieldName(field)));
            if (cell.isValid() && cell.data(Qt::EditRole) != wanted->value(field))
                model->setData(cell, wanted->value(field), Qt::EditRole);
        }
        missing.erase(wanted);
    }
    // Keys left in the map are rows only the dialog holds. Each goes before the first shown row
    // with a larger key. For example, shown keys 3, 5, 9 and held key 7 give position 2.
    for (auto added = missing.cbegin(); added != missing.cend(); ++added) {
        int position = 0;
        while (position < model->rowCount() && keyAt(position) < added.key())
            ++position;
        QSqlRecord record = model->record();
        for (int field = 0; field < record.count(); ++field)
            record.setValue(field, added->value(record.fieldName(field)));
        model->insertRecord(position, record);
    }
}

void TableStruct::endHeldRows()
{
    // Neither reselects nor reopens rate editors; the caller's select reloads the rows.
    if (!held || !model || !view)
        return;
    held = false;
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    view->setEditTriggers(editTriggersWhenWritable);
}

// Held rows go back into the database before anything else is written; the current cell stays on its row.
bool TableStruct::writeBackHeldRows()
{
    if (!held || !dialog)
        return true;
    const QModelIndex current = view->currentIndex();
    // The row is found again by its key after the write-back, not by its position.
    const qlonglong key = current.isValid() ? keyAt(current.row()) : -1;
    // A failed write-back stops the command that called this.
    if (!dialog->writeBackHeldRows())
        return false;
    for (int row = 0; current.isValid() && row < model->rowCount(); ++row) {
        if (keyAt(row) == key)
            view->setCurrentIndex(model->index(row, current.column()));
    }
    return true;
}

void TableStruct::refresh()
{
    model->submit();
    // select reloads from the database, so the rate editors are opened again for the new rows.
    model->select();
    openPersistentEditors();
}

void TableStruct::announceNoCurrentCell()
{
    // The signal is emitted by hand with both indexes invalid, so onCurrentChanged disables
    // Delete, Up and Down.
    emit view->selectionModel()->currentChanged(QModelIndex(), QModelIndex());
}

bool TableStruct::confirm(const QString &text) const
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text, QMessageBox::Ok | QMessageBox::Cancel);
    // Only Ok confirms; Cancel or closing the box returns false.
    return box.exec() == QMessageBox::Ok;
}

int TableStruct::documentId() const
{
    // Without a dialog this is -1, and onAdd then adds nothing.
    return dialog ? dialog->editedRecordId() : -1;
}

bool TableStruct::rowBelongsToDocument(int row) const
{
    return model->index(row, documentColumn).data(Qt::EditRole).toInt() == documentId();
}

void TableStruct::onAdd()
{
    if (!model || !view) {
        zvDebug() << "FAIL";
        return;
    }
    if (!writeBackHeldRows())
        return;
    const bool moduleSubject = tableName == QLatin1String("DMDetails");
    // A subject belongs to a module: without a chosen one it would belong to none.
    if (documentId() < 1 || (moduleSubject && AdditionalEditDialog::currentModuleId < 1))
        return;

    // Only the owner columns go into the INSERT; the key is the database's to give.
    QSqlRecord row = model->record();
    // Every field is marked not generated first, so the INSERT lists only the owner columns set
    // below.
    for (int column = 0; column < row.count(); ++column)
        row.setGenerated(column, false);
    row.setValue(documentColumn, documentId());
    row.setGenerated(documentColumn, true);
    if (moduleSubject) {
        row.setValue(moduleColumnOfSubject, AdditionalEditDialog::currentModuleId);
        row.setGenerated(moduleColumnOfSubject, true);
    }
    const int r = model->rowCount();
    // Under OnFieldChange the INSERT runs here, after beforeInsert has let the dialog record its
    // work.
    if (!model->insertRecord(r, row)) {
        showWriteError(QStringLiteral("Не удалось добавить строку."), model->lastError());
        return;
    }
    view->setCurrentIndex(model->index(r, nameColumn()));
    refresh();
    view->setFocus();
    // The current cell is set again because refresh's select leaves the view without one. The name
    // cell then opens for typing.
    view->setCurrentIndex(model->index(r, nameColumn()));
    view->edit(view->currentIndex());
}

void TableStruct::onDelete()
{
    if (!model || !view || !writeBackHeldRows())
        return;
    const QModelIndex current = view->currentIndex();
    if (!current.isValid())
        return;
    if (!confirm(QStringLiteral("Вы уверены, что хотите удалить выделенную строку?")))
        return;

    const int row = current.row();
    // The key is read before removal, while the row still holds it.
    const QVariant rowKey = model->index(row, keyColumn).data(Qt::EditRole);
    // Removal is written at once. beforeDelete has already dropped the row from the dialog's
    // snapshot, and on failure any pending change is reverted.
    if (!model->removeRow(row)) {
        showWriteError(QStringLiteral("Не удалось удалить строку."), model->lastError());
        model->revertAll();
    } else if (tableName == QLatin1String("ModuleDetails")) {
        // The subjects of exactly the module removed go with it.
        QSqlQuery subjects(model->database());
        subjects.prepare(QStringLiteral("DELETE FROM DMDetails WHERE moduleId = ?;"));
        subjects.addBindValue(rowKey);
        if (!Database::exec(subjects))
            showWriteError(QStringLiteral("Не удалось удалить предметы модуля."), subjects.lastError());
        // The shared DMDetails model is reselected so any view of it shows the removal.
        Database::tableModel(QStringLiteral("DMDetails"))->select();
    }
    refresh();
    announceNoCurrentCell();
}

void TableStruct::onDeleteAll()
{
    if (!model || !view || !writeBackHeldRows())
        return;
    if (!confirm(QStringLiteral("Вы уверены, что хотите удалить все строки?")))
        return;

    // Fetches every batch, so rows past the first are checked too.
    while (model->canFetchMore())
        model->fetchMore();
    // Only this document's rows, whatever filter the shared model was left with.
    bool removed = true;
    // The loop stops at the first failed removal; rows of other documents are skipped.
    for (int row = 0; row < model->rowCount() && removed; ++row) {
        if (rowBelongsToDocument(row))
            removed = model->removeRow(row);
    }
    if (!removed) {
        showWriteError(QStringLiteral("Не удалось удалить строки."), model->lastError());
        model->revertAll();
    } else if (tableName == QLatin1String("ModuleDetails") && documentId() >= 1) {
        QSqlQuery subjects(model->database());
        // Every subject of this document goes, matched by spoId rather than module by module.
        subjects.prepare(QStringLiteral("DELETE FROM DMDetails WHERE spoId = ?;"));
        subjects.addBindValue(documentId());
        if (!Database::exec(subjects))
            showWriteError(QStringLiteral("Не удалось удалить предметы модулей."), subjects.lastError());
        Database::tableModel(QStringLiteral("DMDetails"))->select();
    }
    model->submit();
    model->select();
    resizeHeader();
    announceNoCurrentCell();
}

void TableStruct::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    // The row comes from the view, not the signal's argument, so the modelReset call is handled
    // the same way.
    const int r = view ? view->currentIndex().row() : -1;
    const int rows = model ? model->rowCount() : 0;
    if (deleteButton)
        deleteButton->setEnabled(current.isValid());
    if (upButton)
        upButton->setEnabled(current.isValid() && r > 0);
    if (downButton)
        downButton->setEnabled(current.isValid() && r + 1 < rows);
}

void TableStruct::moveCurrentRow(int step)
{
    if (!model || !view || !writeBackHeldRows())
        return;
    const QModelIndex current = view->currentIndex();
    // step is -1 for Up and 1 for Down; a target outside the rows does nothing.
    const int other = current.row() + step;
    if (!current.isValid() || other < 0 || other >= model->rowCount())
        return;
    swapModelRows(model, current.row(), other, firstUserColumn);
    // The current cell follows the contents to the other row, and the buttons are updated for its
    // new position.
    view->setCurrentIndex(model->index(other, current.column()));
    onCurrentChanged(view->currentIndex(), current);
    view->setFocus();
}

void TableStruct::onUp()
{
    moveCurrentRow(-1);
}

void TableStruct::onDown()
{
    moveCurrentRow(1);
}
