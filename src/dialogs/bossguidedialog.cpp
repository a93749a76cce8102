/*
 * Edits the Bosses table of chair names in a view that hides the key column and keeps changes in
 * an OnManualSubmit model. Each add, delete or rename is written at once through
 * EditTransaction::writeAndCommit. Renames reach storeRenames through a queued dataChanged
 * connection, and adding, deleting and closing call it first so that a pending rename is written
 * on its own. A failed write reverts and re-selects the model, and a message gives the reason.
 * bossesUpdated follows renames, deletions and successful additions; a double click emits
 * bossSelected with the name and closes the window.
 */
#include "bossguidedialog.h"
#include "ui_bossguidedialog.h"

#include "core/logging.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "dialogs/edittransaction.h"
#include "modules/TableStruct/lineedititemdelegate.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlTableModel>

namespace {
// Column 0 holds the key and is hidden; column 1 holds the name.
const int nameColumn = 1;
}

BossGuideDialog::BossGuideDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::BossGuideDialog)
{
    form->setupUi(this);
    // closeDirectory hides the window and calls deleteLater itself, while this attribute deletes
    // it when it is closed through close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    // model and view are QPointer members, so the null checks in the slots see the objects once
    // they are gone.
    model = Database::tableModel(QStringLiteral("Bosses"));
    view = form->tableView;
    // Changes are kept in the model until they are stored in a transaction of their own.
    model->setEditStrategy(QSqlTableModel::OnManualSubmit);
    model->setHeaderData(nameColumn, Qt::Horizontal, QStringLiteral("      "), Qt::EditRole);
    view->setModel(model);
    view->hideColumn(0);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setItemDelegateForColumn(nameColumn, new LineEditItemDelegate(view));
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &BossGuideDialog::onCurrentChanged);
    // A rename is stored as soon as it is finished, once the item view is done with its editor.
    connect(model, &QSqlTableModel::dataChanged, this, &BossGuideDialog::storeRenames, Qt::QueuedConnection);
    model->select();
    form->pushButtonDelete->setEnabled(false);
    restoreWindowGeometry(this);
}

BossGuideDialog::~BossGuideDialog()
{
    saveWindowGeometry(this);
    delete form;
}

// What the model holds unstored goes to the database; what cannot be stored is dropped from the
// model, which then shows what the database holds.
bool BossGuideDialog::storeChanges(bool changed, QString *reason)
{
    // changed is false when insertRow, setData or removeRow refused the change. Nothing is
    // submitted then, and the reason is the model's last error. Both kinds of failure end in
    // revertAll and select.
    if (!changed)
        *reason = model->lastError().text();
    else if (EditTransaction::writeAndCommit([this]() { return model->submitAll(); }, reason))
        return true;
    model->revertAll();
    model->select();
    return false;
}

void BossGuideDialog::showWriteError(const QString &what, const QString &reason)
{
    zvDebug() << what << " " << reason;
    QMessageBox::critical(this, QStringLiteral("Ошибка"), what + QStringLiteral("\n") + reason.trimmed());
}

// A renamed chair shows up in the chooser that opened the directory.
void BossGuideDialog::storeRenames()
{
    // A null model or a model with nothing pending writes nothing and emits nothing.
    if (!model || !model->isDirty())
        return;
    QString reason;
    if (!storeChanges(true, &reason))
        showWriteError(QStringLiteral("Не удалось переименовать председателя."),
                       reason.trimmed()
                           + QStringLiteral("\n\nВ справочнике осталось прежнее имя: введите новое ещё раз, когда "
                                            "причина будет устранена (например, когда на диске освободится место)."));
    // The signal is emitted even after a failed rename, because the model has been re-selected.
    emit bossesUpdated();
}

void BossGuideDialog::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    form->pushButtonDelete->setEnabled(current.isValid());
}

void BossGuideDialog::on_pushButtonAdd_clicked()
{
    // The name is not trimmed: a name of spaces alone is not empty and is added.
    const QString name = form->lineEdit->text();
    if (!model || !view || name.isEmpty())
        return;
    // A pending rename is written first. Otherwise submitAll would carry it in the same
    // transaction as the new row, and a failure of either would revert both.
    storeRenames();
    // The new row goes after the last one, and r is its index.
    const int r = model->rowCount();
    QString reason;
    const bool added = model->insertRow(r) && model->setData(model->index(r, nameColumn), name, Qt::EditRole);
    if (!storeChanges(added, &reason)) {
        showWriteError(QStringLiteral("Не удалось добавить председателя."), reason);
        return;
    }
    view->resizeColumnsToContents();
    view->setFocus();
    view->setCurrentIndex(model->index(r, nameColumn));
    form->lineEdit->clear();
    emit bossesUpdated();
}

void BossGuideDialog::on_pushButtonDelete_clicked()
{
    const QModelIndex current = view ? view->currentIndex() : QModelIndex();
    if (!model || !current.isValid())
        return;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"),
                    QStringLiteral("Вы уверены, что хотите удалить выделенную строку?"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        return;
    const int row = current.row();
    storeRenames();
    QString reason;
    if (!storeChanges(model->removeRow(row), &reason))
        showWriteError(QStringLiteral("Не удалось удалить председателя."), reason);
    view->resizeColumnsToContents();
    // Emitted by hand with empty indexes so that onCurrentChanged disables the Delete button.
    emit view->selectionModel()->currentChanged(QModelIndex(), QModelIndex());
    emit bossesUpdated();
}

// Sends the display text of the clicked cell; column 1 is the only column shown.
void BossGuideDialog::on_tableView_doubleClicked(const QModelIndex &index)
{
    const QString bossFio = index.data(Qt::DisplayRole).toString();
    emit bossSelected(bossFio);
    zvDebug() << bossFio;
    closeDirectory();
}

void BossGuideDialog::on_pushButtonClose_clicked()
{
    closeDirectory();
}

// A rename finished by the click that closes the window is stored before the window goes.
void BossGuideDialog::closeDirectory()
{
    // A pending rename is written before the window is hidden and queued for deletion.
    storeRenames();
    hide();
    deleteLater();
}

void BossGuideDialog::closeEvent(QCloseEvent *event)
{
    // Covers closing by the title bar, which does not pass through closeDirectory.
    storeRenames();
    QDialog::closeEvent(event);
}
