/*
 * Shows a column without editing it: no editor is ever created, and editorEvent reports every
 * event unhandled, so a click never changes the model.
 */
#include "noteditabledelegate.h"

NotEditableDelegate::NotEditableDelegate(QObject *parent)
    : QItemDelegate(parent)
{
}

QWidget *NotEditableDelegate::createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const
{
    return nullptr;
}

bool NotEditableDelegate::editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &,
                                      const QModelIndex &)
{
    return false;
}
