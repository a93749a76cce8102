/*
 * A read-only table view lists document records from a proxy over a source model that reads its
 * rows in steps, and leaves the concrete tables and the filtering to a subclass. A refresh runs
 * updateData, then onReloaded: it fetches every row, emits reselected and applies currentFilter
 * again through the subclass's onFiltersChanged. Each context-menu action works on the selected
 * rows the filter leaves shown, and either emits a signal for the window or runs SQL inside a
 * savepoint through virtual hooks. The header's release of a mouse click is taken over, so a click
 * moves through a sort cycle of its own. initModel uses both sourceModel and proxyModel, so both
 * must be set before it runs.
 */
#include "modules/DocumentsTableAbstract/documentstableabstract.h"

#include "core/logging.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "print/printdialog.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressDialog>
#include <QScopedPointer>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <memory>

// The one instance() returns. Only its own destructor clears it, so destroying an older list
// leaves a newer one reachable.
DocumentsTableAbstract *DocumentsTableAbstract::lastConstructed = nullptr;

DocumentsTableAbstract::DocumentsTableAbstract(QWidget *parent) : QTableView(parent), menu(this)
{
    // Registering the type by name lets FilterListType values travel through queued signal
    // connections.
    qRegisterMetaType<FilterListType>("FilterListType");
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Clicks and drags on the column header reach eventFilter before the header handles them.
    horizontalHeader()->viewport()->installEventFilter(this);
    lastConstructed = this;
    connect(this, &QTableView::doubleClicked, this, &DocumentsTableAbstract::onRowActivated);
    buildContextMenu();
    connect(this, &QWidget::customContextMenuRequested, this, &DocumentsTableAbstract::provideContexMenu);
}

DocumentsTableAbstract::~DocumentsTableAbstract()
{
    if (lastConstructed == this)
        lastConstructed = nullptr;
}

DocumentsTableAbstract *DocumentsTableAbstract::instance()
{
    return lastConstructed;
}

void DocumentsTableAbstract::buildContextMenu()
{
    // The menu is the parent of every action, so each action lives as long as the table's member
    // menu.
    actionAddNew = new QAction(QStringLiteral("Добавить новый"), &menu);
    actionCopyRecord = new QAction(QStringLiteral("Создать копию записи"), &menu);
    actionEdit = new QAction(QStringLiteral("Редактировать"), &menu);
    actionDelete = new QAction(QStringLiteral("Удалить"), &menu);
    actionPrint = new QAction(QStringLiteral("Печатать"), &menu);
    actionSelectAll = new QAction(QStringLiteral("Выделить всё"), &menu);
    actionFillFromTemplate = new QAction(QStringLiteral("Заполнить по шаблону"), &menu);
    actionRefresh = new QAction(QStringLiteral("Обновить"), &menu);
    actionAutoFillFrdo = new QAction(QStringLiteral("Автозаполнение ФРДО"), &menu);

    // The id -1 asks for a new record, not an existing one.
    connect(actionAddNew, &QAction::triggered, this, [this] { emit documentClicked(-1); });
    connect(actionCopyRecord, &QAction::triggered, this, &DocumentsTableAbstract::onCopyRecordAction);
    connect(actionEdit, &QAction::triggered, this, &DocumentsTableAbstract::onEditAction);
    connect(actionDelete, &QAction::triggered, this, &DocumentsTableAbstract::onDeleteAction);
    connect(actionPrint, &QAction::triggered, this, &DocumentsTableAbstract::onPrintAction);
    connect(actionSelectAll, &QAction::triggered, this, &DocumentsTableAbstract::onSelectAllAction);
    connect(actionFillFromTemplate, &QAction::triggered, this, &DocumentsTableAbstract::onFillFromTemplateAction);
    connect(actionRefresh, &QAction::triggered, this, &DocumentsTableAbstract::updateData);
    connect(actionAutoFillFrdo, &QAction::triggered, this, &DocumentsTableAbstract::onAutoFillFrdoAction);

    menu.addAction(actionAddNew);
    menu.addAction(actionCopyRecord);
    menu.addSeparator();
    menu.addAction(actionEdit);
    menu.addAction(actionDelete);
    menu.addAction(actionPrint);
    menu.addSeparator();
    menu.addAction(actionSelectAll);
    menu.addAction(actionRefresh);
    menu.addAction(actionAutoFillFrdo);
}

MyFilterModel *DocumentsTableAbstract::proxy() const { return proxyModel; }
QMenu *DocumentsTableAbstract::contextMenu() { return &menu; }
QAction *DocumentsTableAbstract::addNewAction() const { return actionAddNew; }
QAction *DocumentsTableAbstract::copyAction() const { return actionCopyRecord; }
QAction *DocumentsTableAbstract::editAction() const { return actionEdit; }
QAction *DocumentsTableAbstract::deleteAction() const { return actionDelete; }
QAction *DocumentsTableAbstract::printAction() const { return actionPrint; }
QAction *DocumentsTableAbstract::selectAllAction() const { return actionSelectAll; }
QAction *DocumentsTableAbstract::fillFromTemplateAction() const { return actionFillFromTemplate; }
QAction *DocumentsTableAbstract::refreshAction() const { return actionRefresh; }
QAction *DocumentsTableAbstract::autoFillFrdoAction() const { return actionAutoFillFrdo; }

void DocumentsTableAbstract::initModel()
{
    // A stepped read that finishes later ends in the same onReloaded that a synchronous reselect
    // calls directly.
    connect(sourceModel, &DocumentRowsModel::steppedReadFinished, this, &DocumentsTableAbstract::onReloaded);
    setModel(proxyModel);
    // Column 0 holds the record id that idOfRow reads. It stays in the model but is never shown.
    hideColumn(0);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header starts at column 0 descending: the newest record first.
    setSortingEnabled(true);
}

void DocumentsTableAbstract::fetchAllRows()
{
    // Each fetchMore asks the proxy to fetch another batch from its source. The loop ends only
    // once the proxy reports there is nothing left.
    while (proxyModel->canFetchMore(QModelIndex()))
        proxyModel->fetchMore(QModelIndex());
}

// Reselecting resets the model: the selection is gone and the view has forgotten which
// rows were hidden, so the criteria still on the panel are applied again.
void DocumentsTableAbstract::updateData()
{
    if (!proxyModel || !sourceModel)
        return;
    // A true result handles the reload at once. Otherwise only the steppedReadFinished connection
    // made in initModel leads to onReloaded.
    if (sourceModel->selectInSteps())
        onReloaded();
}

// Many rows are read in steps while the window goes on: the list shows the rows read before
// until the new ones come.
void DocumentsTableAbstract::onReloaded()
{
    // Rows are fetched first so that the criteria applied again reach every record, not just the
    // first batch.
    fetchAllRows();
    emit reselected();
    onFiltersChanged(currentFilter);
}

int DocumentsTableAbstract::idOfRow(int row) const
{
    // The row is a proxy row, so the id follows the current sort and filter.
    return proxyModel->index(row, 0).data().toInt();
}

QList<int> DocumentsTableAbstract::visibleIds() const
{
    QList<int> ids;
    // No ids come back before initModel has put the proxy on the view.
    if (!proxyModel || model() != proxyModel.data())
        return ids;
    const int rows = proxyModel->rowCount();
    ids.reserve(rows);
    for (int row = 0; row < rows; ++row)
        if (!isRowHidden(row))
            ids << idOfRow(row);
    return ids;
}

QList<int> DocumentsTableAbstract::selectedVisibleIds() const
{
    QList<int> ids;
    if (!proxyModel || !selectionModel())
        return ids;
    // With whole-row selection, each selected row appears once here, carried by its column-0
    // index.
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    for (const QModelIndex &index : rows)
        if (!isRowHidden(index.row()))
            ids << idOfRow(index.row());
    return ids;
}

int DocumentsTableAbstract::selectedVisibleCount() const
{
    if (!selectionModel())
        return 0;
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    return int(std::count_if(rows.cbegin(), rows.cend(),
                             [this](const QModelIndex &index) { return !isRowHidden(index.row()); }));
}

void DocumentsTableAbstract::showOnlyRows(const QVector<bool> &visible)
{
    // With the header's updates off a hidden row costs no layout of all rows before it; with
    // its signals blocked the view does not queue every row for a resize of its own. The view
    // lays out once when the batch is done.
    QHeaderView *rows = verticalHeader();
    const bool updates = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    const bool blocked = rows->blockSignals(true);
    // Rows past the end of the vector keep their current state, as do proxy rows that no longer
    // exist.
    const int count = qMin(visible.size(), proxyModel->rowCount());
    for (int row = 0; row < count; ++row)
        if (isRowHidden(row) == visible.at(row))
            setRowHidden(row, !visible.at(row));
    // The header's earlier states are put back instead of being forced on, so a caller that had
    // turned them off keeps them off.
    rows->blockSignals(blocked);
    rows->setUpdatesEnabled(updates);
    updateGeometries();
    viewport()->update();
}

// Given the model anew, the row header takes every row as shown at once; un-hiding them one by
// one costs as much as hiding them did. The header keeps the list's selection, and the selection
// models made for it on the way are dropped.
void DocumentsTableAbstract::showAllRows()
{
    QHeaderView *rows = verticalHeader();
    // With nothing hidden, the model is not reset and the selection models are not rebuilt.
    if (rows->hiddenSectionCount() == 0)
        return;
    QItemSelectionModel *listSelection = rows->selectionModel();
    rows->setModel(nullptr);
    // Each setModel call leaves a fresh selection model on the header. The two unique_ptrs delete
    // those two at return.
    std::unique_ptr<QItemSelectionModel> forNoModel(rows->selectionModel());
    rows->setModel(model());
    std::unique_ptr<QItemSelectionModel> forModel(rows->selectionModel());
    // The list's own selection model is put back before the one made for the model is deleted with
    // forModel.
    rows->setSelectionModel(listSelection);
    updateGeometries();
    viewport()->update();
}

namespace {

// The row header follows each hidden row through a move of the rows one by one, which costs more
// than hiding them again; these are its connections to the model that do it (in Qt 5.15).
const char *const layoutAboutToChange =
    SIGNAL(layoutAboutToBeChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint));
const char *const layoutChanged = SIGNAL(layoutChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint));
const char *const headerAboutToChange =
    SLOT(_q_sectionsAboutToBeChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint));
const char *const headerChanged = SLOT(_q_sectionsChanged(QList<QPersistentModelIndex>, QAbstractItemModel::LayoutChangeHint));

}

// A header that cannot be held shows every row before the move instead.
void DocumentsTableAbstract::holdRowHeaderInPlace()
{
    QHeaderView *rows = verticalHeader();
    // The row header is held only when it shows the view's model and its first connection was
    // really removed.
    rowHeaderHeld = rows->model() && rows->model() == model()
                    && QObject::disconnect(model(), layoutAboutToChange, rows, headerAboutToChange);
    // If only one of the two connections can be removed, the first is connected again. This keeps
    // the header from seeing the end of a move without its start.
    if (rowHeaderHeld && !QObject::disconnect(model(), layoutChanged, rows, headerChanged)) {
        QObject::connect(model(), layoutAboutToChange, rows, headerAboutToChange);
        rowHeaderHeld = false;
    }
    if (!rowHeaderHeld)
        showAllRows();
}

void DocumentsTableAbstract::releaseRowHeader()
{
    if (!rowHeaderHeld)
        return;
    // This has an effect only after a successful holdRowHeaderInPlace, so calling it twice, or
    // without a hold, changes nothing.
    rowHeaderHeld = false;
    QHeaderView *rows = verticalHeader();
    QObject::connect(model(), layoutAboutToChange, rows, headerAboutToChange);
    QObject::connect(model(), layoutChanged, rows, headerChanged);
}

void DocumentsTableAbstract::clearSelectionAndNotify()
{
    clearSelection();
    emit unselect();
}

void DocumentsTableAbstract::onRowActivated(QModelIndex index)
{
    if (!proxyModel)
        return;
    emit documentClicked(idOfRow(index.row()));
}

void DocumentsTableAbstract::provideContexMenu(QPoint pos)
{
    const int selected = selectedVisibleCount();
    const QModelIndex index = indexAt(pos);
    // indexAt gives an invalid index, with row -1, when the click falls below the last row or
    // outside the cells.
    const bool onRow = index.row() >= 0 && index.column() >= 0;
    // For example, with 3 rows selected and 1 of them hidden by the filter, selected is 2. Edit
    // and copy are then disabled, while delete, print and fill stay enabled. Add new, select all,
    // refresh and autofill are never disabled here.
    actionEdit->setEnabled(onRow && selected == 1);
    actionCopyRecord->setEnabled(onRow && selected == 1);
    actionDelete->setEnabled(onRow && selected >= 1);
    actionPrint->setEnabled(onRow && selected >= 1);
    actionFillFromTemplate->setEnabled(onRow && selected >= 1);
    // exec blocks until the user picks an action or closes the menu.
    menu.exec(viewport()->mapToGlobal(pos));
}

bool DocumentsTableAbstract::confirm(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text,
                    QMessageBox::Ok | QMessageBox::Cancel);
    // The box has no parent. Only the Ok button gives true.
    return box.exec() == QMessageBox::Ok;
}

void DocumentsTableAbstract::reportError(const QString &text)
{
    QMessageBox::critical(this, QStringLiteral("Ошибка"), text);
}

// Copy and edit take the one selected row the user sees, not the current index,
// which may lie elsewhere after a ctrl-click.
void DocumentsTableAbstract::onCopyRecordAction()
{
    if (!proxyModel)
        return;
    const QList<int> ids = selectedVisibleIds();
    if (ids.size() != 1)
        return;
    const int newId = copyRecordWithDetails(ids.first());
    if (newId < 0)
        return;
    // The list is reloaded before the copy is opened, so the new row is already in the list.
    updateData();
    emit documentClicked(newId);
}

int DocumentsTableAbstract::copyRecordWithDetails(int id)
{
    SqlSavepoint savepoint(QStringLiteral("copyRecord"));
    // If the savepoint did not open, nothing is inserted, and the -1 leads to the rollback branch.
    const int newId = savepoint.isOpen() ? copyRecord(id) : -1;
    // An id of 0 also counts as a failure. copyDetails runs only for a valid new id, and commit
    // only after both steps succeed.
    if (newId <= 0 || !copyDetails(id, newId) || !savepoint.commit()) {
        savepoint.rollback();
        QString text = QStringLiteral("Не удалось создать копию записи. Изменения отменены.");
        // The database's message from the savepoint goes on its own line below the user text.
        if (!savepoint.errorText().isEmpty())
            text += QStringLiteral("\n") + savepoint.errorText();
        reportError(text);
        return -1;
    }
    return newId;
}

void DocumentsTableAbstract::onEditAction()
{
    const QList<int> ids = selectedVisibleIds();
    if (proxyModel && ids.size() == 1)
        emit documentClicked(ids.first());
}

void DocumentsTableAbstract::onDeleteAction()
{
    const QList<int> ids = selectedVisibleIds();
    // The singular text also serves for an empty selection.
    const QString text = ids.size() < 2
                             ? QStringLiteral("Вы уверены, что хотите удалить выделеннный документ?")
                             : QStringLiteral("Вы уверены, что хотите удалить выделеннные документы?");
    if (!confirm(text))
        return;
    // The list is reloaded and the selection cleared whether or not the delete succeeded.
    if (!deleteRecords(ids))
        reportError(QStringLiteral("Не удалось удалить записи. Изменения отменены."));
    updateData();
    clearSelectionAndNotify();
}

void DocumentsTableAbstract::onAutoFillFrdoAction()
{
    const QList<int> ids = selectedVisibleIds();
    const QString text = QStringLiteral("Вы уверены, что хотите произвести автоматическое заполнение ФРДО для %1")
                             .arg(ids.size() < 2 ? QStringLiteral("выделенного документа?")
                                               : QStringLiteral("выделенных документов?"));
    if (!confirm(text))
        return;
    // A cancel by the user reloads the list without an error message. Only Failed shows one.
    if (autoFillFrdoRecords(ids) == AutoFillOutcome::Failed)
        reportError(QStringLiteral("Не удалось выполнить автоматическое заполнение ФРДО. Изменения отменены."));
    updateData();
    clearSelectionAndNotify();
}

// The selection is one unit: a failure or a cancel leaves every record as it was.
DocumentsTableAbstract::AutoFillOutcome DocumentsTableAbstract::autoFillFrdoRecords(const QList<int> &ids)
{
    // Without an open savepoint no record is touched, and the run reports Failed.
    SqlSavepoint savepoint(QStringLiteral("autoFillFrdo"));
    if (!savepoint.isOpen())
        return AutoFillOutcome::Failed;
    QProgressDialog progress(QStringLiteral("Автоматическое заполнение ФРДО..."), QStringLiteral("Отмена"), 0,
                             ids.size(), this);
    progress.setWindowTitle(QStringLiteral("ФРДО"));
    progress.setWindowModality(Qt::ApplicationModal);
    // Short runs finish before 500 ms pass, so they never show the dialog.
    progress.setMinimumDuration(500);
    // The per-record fill is taken once, before the loop, so a subclass can prepare its work a
    // single time for the whole run.
    const std::function<bool(int)> fill = autoFillFrdoRunVirtual();
    for (int i = 0; i < ids.size(); ++i) {
        // A modal progress dialog lets the window answer while it is set.
        if (i % 64 == 0) {
            progress.setValue(i);
            if (progress.wasCanceled())
                return AutoFillOutcome::Cancelled;
        }
        if (!fill(ids.at(i)))
            return AutoFillOutcome::Failed;
    }
    // Reaching the maximum closes the dialog. An empty list reaches the commit with nothing
    // filled.
    progress.setValue(ids.size());
    return savepoint.commit() ? AutoFillOutcome::Done : AutoFillOutcome::Failed;
}

void DocumentsTableAbstract::onPrintAction()
{
    const QList<int> ids = selectedVisibleIds();
    // The table is the dialog's parent, and the dialog is shown without blocking.
    auto *dialog = new PrintDialog(this);
    if (!ids.isEmpty()) {
        // Without a selection the dialog still opens, but choosing a report prints nothing. The
        // ids are captured as they were when the dialog opened.
        connect(dialog, &PrintDialog::reportTypeSelected, this,
                [this, ids](ReportList::ReportType type, bool printBackground, bool showPreview) {
                    // A single blank the user rejects stops the printing of the whole selection.
                    if (!checkBlanks(type, ids))
                        return;
                    if (ids.size() == 1)
                        emit documentPrint(type, ids.first(), printBackground, showPreview);
                    else
                        emit documentsPrint(type, ids, printBackground, showPreview);
                });
    }
    dialog->show();
}

void DocumentsTableAbstract::onSelectAllAction()
{
    // Rows not yet fetched would be left out of selectAll.
    if (proxyModel)
        fetchAllRows();
    selectAll();
}

void DocumentsTableAbstract::onFillFromTemplateAction()
{
    // The ids are kept until a template is chosen, which reaches onTemplateForFillSelectedVirtual
    // by way of onTemplateForFillSelected.
    idsForFill = selectedVisibleIds();
    emit documetsForFillSelected();
    updateData();
}

void DocumentsTableAbstract::onTemplateForFillSelected(int templateSqlId)
{
    onTemplateForFillSelectedVirtual(templateSqlId);
    updateData();
}

void DocumentsTableAbstract::onTemplateForFillSelectedVirtual(int templateSqlId)
{
    // The base list fills nothing from a template. It only logs the template id.
    zvDebug() << "onTemplateForFillSelectedVirtual() " << templateSqlId;
}

bool DocumentsTableAbstract::checkBlanks(ReportList::ReportType type, QList<int> ids)
{
    // Checking stops at the first failed id, so later ids are never checked. An empty list passes.
    for (int id : ids)
        if (!checkBlank(type, id))
            return false;
    return true;
}

bool DocumentsTableAbstract::execAll(const QStringList &statements)
{
    for (const QString &sql : statements) {
        // The QScopedPointer deletes each query returned by Database::query. The first statement
        // with an error ends the run, and the statements after it are never executed.
        QScopedPointer<QSqlQuery> query(Database::query(sql));
        if (query->lastError().isValid())
            return false;
    }
    return true;
}

QString DocumentsTableAbstract::idListText(const QList<int> &ids)
{
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    // An empty list gives "()". deleteRecords returns before building one.
    return QStringLiteral("(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");
}

bool DocumentsTableAbstract::deleteRecords(QList<int> ids)
{
    // An empty selection deletes nothing and counts as success.
    if (ids.isEmpty())
        return true;
    SqlSavepoint savepoint(QStringLiteral("deleteRecords"));
    const QString list = idListText(ids);
    // The main table comes last, so the detail rows of each record are deleted before the record
    // itself.
    QStringList tables = Database::additionalTables();
    tables << Database::mainTable();
    QStringList statements;
    for (const QString &table : tables)
        statements << QStringLiteral("DELETE FROM %1 WHERE %2 IN %3;")
                          .arg(table, Database::mainPrimaryKeyName(), list);
    // The statements run only in an open savepoint, and the commit runs only if every statement
    // succeeded.
    return savepoint.isOpen() && execAll(statements) && savepoint.commit();
}

int DocumentsTableAbstract::copyRecord(int id)
{
    const QString table = Database::mainTable();
    QSqlQuery query(QSqlDatabase::database());
    // fio1 gets the prefix 'КОПИЯ '. IFNULL keeps a NULL fio1 from turning the whole concatenation
    // into NULL: a NULL fio1 becomes just 'КОПИЯ '.
    query.prepare(QStringLiteral("INSERT INTO %1 (fio1, fio2, fio3, %2) SELECT 'КОПИЯ ' || IFNULL(fio1,''), "
                                 "fio2, fio3, %2 FROM %1 WHERE %3 = :id;")
                      .arg(table, Database::columnList(table, false), Database::mainPrimaryKeyName()));
    query.bindValue(QStringLiteral(":id"), id);
    // The copy counts only when exactly one row was inserted. Its new key is then the driver's
    // last insert id.
    if (!Database::exec(query) || query.numRowsAffected() != 1)
        return -1;
    return query.lastInsertId().toInt();
}

bool DocumentsTableAbstract::copyDetails(int fromId, int toId)
{
    // Without a valid target record, no detail row is copied.
    if (toId <= 0)
        return false;
    SqlSavepoint savepoint(QStringLiteral("copyDetails"));
    if (!savepoint.isOpen())
        return false;
    const QString key = Database::mainPrimaryKeyName();
    for (const QString &table : Database::additionalTables()) {
        QSqlQuery query(QSqlDatabase::database());
        // Each detail row of fromId is inserted again with the key replaced by toId. A table with
        // no rows for fromId inserts nothing and still succeeds.
        query.prepare(QStringLiteral("INSERT INTO %1 (%2, %3) SELECT :Id1, %3 FROM %1 WHERE %2 = :Id2;")
                          .arg(table, key, Database::columnList(table, false)));
        query.bindValue(QStringLiteral(":Id1"), toId);
        query.bindValue(QStringLiteral(":Id2"), fromId);
        if (!Database::exec(query))
            return false;
    }
    return savepoint.commit();
}

std::function<bool(int)> DocumentsTableAbstract::autoFillFrdoRunVirtual()
{
    // The base run calls autoFillFrdoVirtual once per id, with no shared preparation.
    return [this](int id) { return autoFillFrdoVirtual(id); };
}

// Nothing is filled, which counts as a failure.
bool DocumentsTableAbstract::autoFillFrdoVirtual(int id)
{
    zvDebug() << "autoFillFrdoVirtual() EMPTY! " << id;
    return false;
}

void DocumentsTableAbstract::restoreColumnWidths(QSettings *settings, const QString &prefix)
{
    if (!model())
        return;
    for (int column = 0; column < model()->columnCount(); ++column) {
        if (isColumnHidden(column))
            continue;
        // For example, prefix "docs" and column 3 read the key
        // "Table_geometry_docs_column_3_width". When the key is missing, the default -1 applies.
        const int width = settings->value(QStringLiteral("Table_geometry_%1_column_%2_width").arg(prefix).arg(column), -1)
                              .toInt();
        // Only positive stored widths are applied, so a missing or zero value keeps the current
        // width.
        if (width > 0)
            setColumnWidth(column, width);
    }
}

void DocumentsTableAbstract::saveColumnWidths(QSettings *settings, const QString &prefix)
{
    if (!model())
        return;
    // Hidden columns, such as the id column, are neither saved nor restored.
    for (int column = 0; column < model()->columnCount(); ++column)
        if (!isColumnHidden(column))
            settings->setValue(QStringLiteral("Table_geometry_%1_column_%2_width").arg(prefix).arg(column),
                               columnWidth(column));
}

bool DocumentsTableAbstract::eventFilter(QObject *watched, QEvent *event)
{
    // Only the column header's viewport is handled here. Every other watched object goes to
    // QTableView.
    if (watched != horizontalHeader()->viewport())
        return QTableView::eventFilter(watched, event);
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    // Events that are not mouse events pass on to the header untouched.
    if (!mouse)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // The press always reaches the header, so it can start a resize or a section move of its
        // own.
        if (mouse->button() == Qt::LeftButton)
            pressPosition = mouse->pos();
        return false;
    case QEvent::MouseMove:
        // A left-button move farther than the platform's drag distance from the press turns the
        // gesture into a drag. A release after that is then not a click.
        if ((mouse->buttons() & Qt::LeftButton)
            && (pressPosition - mouse->pos()).manhattanLength() > QApplication::startDragDistance())
            headerDragged = true;
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() != Qt::LeftButton)
            return false;
        // The synthetic release sent by releaseAfterDrag passes straight through to the header,
        // instead of being handled here again.
        if (forwardingRelease)
            return false;
        // The real release is consumed, and the header gets the synthetic one in its place.
        if (headerDragged) {
            headerDragged = false;
            releaseAfterDrag(mouse);
            return true;
        }
        // A click is always consumed, so the header's own click sorting never runs.
        // headerClickReleased does the sorting instead.
        return headerClickReleased(mouse);
    default:
        return false;
    }
}

// The header ends its resize as usual, but a drag that ends on the pressed section must not
// count as a click there: the header gets the release outside every section.
void DocumentsTableAbstract::releaseAfterDrag(QMouseEvent *event)
{
    // The local position (-1, -1) lies outside every section. Button, buttons and modifiers are
    // copied from the real release.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), event->windowPos(), event->screenPos(),
                        event->button(), event->buttons(), event->modifiers());
    // sendEvent delivers synchronously, so the flag covers exactly the one forwarded event.
    forwardingRelease = true;
    QApplication::sendEvent(horizontalHeader()->viewport(), &outside);
    forwardingRelease = false;
}

// A column sorts ascending, then descending, then the list falls back to record order
// (column 0, no arrow shown).
bool DocumentsTableAbstract::headerClickReleased(QMouseEvent *event)
{
    QHeaderView *header = horizontalHeader();
    const int clicked = header->logicalIndexAt(event->pos());
    // A release outside every section (-1) changes no sort, but is still consumed and reported.
    if (clicked != -1) {
        const int section = header->sortIndicatorSection();
        const Qt::SortOrder order = header->sortIndicatorOrder();
        // For example, column 3 ascending goes to descending. Column 3 descending falls back to
        // column 0 ascending, with the arrow hidden. Because sorting is enabled, each
        // setSortIndicator makes the view sort by the new section.
        if (section == clicked && order == Qt::AscendingOrder) {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(clicked, Qt::DescendingOrder);
        } else if (section == clicked) {
            header->setSortIndicatorShown(false);
            header->setSortIndicator(0, Qt::AscendingOrder);
        } else if (section == 0 && order == Qt::AscendingOrder) {
            header->setSortIndicatorShown(false);
            header->setSortIndicator(0, Qt::DescendingOrder);
        } else {
            header->setSortIndicatorShown(true);
            header->setSortIndicator(clicked, Qt::AscendingOrder);
        }
    }
    // The click is still emitted as sectionClicked, because the header's own handling of the
    // release was skipped.
    emit header->sectionClicked(clicked);
    return true;
}
