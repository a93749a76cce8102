#include "bossguidedialog.h"
#include "ui_bossguidedialog.h"

#include "core/logging.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "database/database_trouble.h"
#include "modules/TableStruct/lineedititemdelegate.h"

#include <QMessageBox>
#include <QSqlError>
#include <QSqlTableModel>

namespace {
const int nameColumn = 1;
}

BossGuideDialog::BossGuideDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::BossGuideDialog)
{
    form->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    setWindowModality(Qt::ApplicationModal);
    model = Database::tableModel(QStringLiteral("Bosses"));
    view = form->tableView;
    // A rename is written as soon as it is finished, not when another row is chosen.
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    model->setHeaderData(nameColumn, Qt::Horizontal, QStringLiteral("      "), Qt::EditRole);
    view->setModel(model);
    view->hideColumn(0);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectItems);
    view->setItemDelegateForColumn(nameColumn, new LineEditItemDelegate(view));
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, &BossGuideDialog::onCurrentChanged);
    // A renamed chair shows up in the chooser that opened the directory.
    connect(model, &QSqlTableModel::dataChanged, this, &BossGuideDialog::bossesUpdated);
    // Looked at once the write is over: a rename the database refused would stay only on screen.
    connect(model, &QSqlTableModel::dataChanged, this, &BossGuideDialog::onRenameWritten, Qt::QueuedConnection);
    model->select();
    form->pushButtonDelete->setEnabled(false);
    restoreWindowGeometry(this);
}

BossGuideDialog::~BossGuideDialog()
{
    saveWindowGeometry(this);
    delete form;
}

void BossGuideDialog::showWriteError(const QString &what, const QString &consequence)
{
    zvDebug() << what << " " << model->lastError().text();
    QString text = what + QStringLiteral("\n") + writeFailureText(model->database(), model->lastError());
    if (!consequence.isEmpty())
        text += QStringLiteral("\n\n") + consequence;
    QMessageBox::critical(this, QStringLiteral("Ошибка"), text);
}

void BossGuideDialog::onRenameWritten()
{
    if (!model || !model->isDirty())
        return;
    showWriteError(QStringLiteral("Не удалось переименовать председателя."),
                   QStringLiteral("В справочнике осталось прежнее имя: введите новое ещё раз, когда причина будет "
                                  "устранена (например, когда на диске освободится место)."));
    model->revertAll();
}

void BossGuideDialog::onCurrentChanged(const QModelIndex &current, const QModelIndex &)
{
    form->pushButtonDelete->setEnabled(current.isValid());
}

void BossGuideDialog::on_pushButtonAdd_clicked()
{
    const QString name = form->lineEdit->text();
    if (!model || !view || name.isEmpty())
        return;
    const int r = model->rowCount();
    model->insertRow(r);
    // A new row is written by submit(): what it refuses stays typed, to be added again.
    if (!model->setData(model->index(r, nameColumn), name, Qt::EditRole) || !model->submit()) {
        showWriteError(QStringLiteral("Не удалось добавить председателя."));
        model->revertAll();
        return;
    }
    model->select();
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
    if (!model->removeRow(current.row())) {
        showWriteError(QStringLiteral("Не удалось удалить председателя."));
        model->revertAll();
    }
    model->submit();
    model->select();
    view->resizeColumnsToContents();
    emit view->selectionModel()->currentChanged(QModelIndex(), QModelIndex());
    emit bossesUpdated();
}

void BossGuideDialog::on_tableView_doubleClicked(const QModelIndex &index)
{
    const QString bossFio = index.data(Qt::DisplayRole).toString();
    emit bossSelected(bossFio);
    zvDebug() << bossFio;
    hide();
    deleteLater();
}

void BossGuideDialog::on_pushButtonClose_clicked()
{
    hide();
    deleteLater();
}
