// Return in a detail table moves on to the next cell a user can type into and opens its editor.
#include "dialogs/additionaleditdialog.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QTableView>

namespace {

const int firstUserColumn = 2;

int firstShownColumn(const QTableView *view, int from)
{
    for (int column = from; column < view->model()->columnCount(); ++column) {
        if (!view->isColumnHidden(column))
            return column;
    }
    return -1;
}

// Along the row, then to the next row's first column, and from the last row back to the first.
QModelIndex nextCell(const QTableView *view, const QModelIndex &current)
{
    const QAbstractItemModel *model = view->model();
    const int first = firstShownColumn(view, firstUserColumn);
    if (!model || model->rowCount() == 0 || first < 0)
        return QModelIndex();
    if (!current.isValid())
        return model->index(0, first);
    const int next = firstShownColumn(view, current.column() + 1);
    if (next >= 0)
        return model->index(current.row(), next);
    const int row = current.row() + 1 < model->rowCount() ? current.row() + 1 : 0;
    return model->index(row, first);
}

}

bool AdditionalEditDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (qstrcmp(watched->metaObject()->className(), "QTableView") == 0 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            moveToNextCell(static_cast<QTableView *>(watched));
            return false;
        }
    }
    return AbstractEditDialog::eventFilter(watched, event);
}

void AdditionalEditDialog::moveToNextCell(QTableView *view)
{
    if (isHoldingRows())
        return;
    const QModelIndex target = nextCell(view, view->currentIndex());
    if (!target.isValid())
        return;
    view->setCurrentIndex(target);
    view->edit(view->currentIndex());
    QWidget *cellWidget = view->indexWidget(view->currentIndex());
    if (cellWidget && qstrcmp(cellWidget->metaObject()->className(), "QComboBox") == 0)
        static_cast<QComboBox *>(cellWidget)->showPopup();
}
