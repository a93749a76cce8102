/*
 * Handles the designer view's input. Ctrl+wheel zooms within the scale limits, a held right button
 * pans through the scroll bars, and hovering a selected field picks a move or resize cursor. A
 * drag from an item view is decoded to its display text on enter. A move is accepted only over a
 * text field when the text holds "$V{", or over a table when it holds "$D{". A drop writes the
 * text into the field's id or into the table column under the mouse, then tells the scene that the
 * selected field changed and the template was edited.
 */
#include "ZvReport/graphics/mygraphicsview.h"

#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"

#include <QDataStream>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace {
// The format Qt item views use for dragged rows; decodeDragText reads only the first item in it.
const char *itemListMime = "application/x-qabstractitemmodeldatalist";
// Divides the pan speed: each move scrolls by the pointer's distance from the press point, times
// the scale, over this number.
const double panSlowdown = 13.0;
}

MyGraphicsView::MyGraphicsView(QWidget *parent)
    : QGraphicsView(parent)
{
    setStyleSheet(QStringLiteral("background-color: transparent;"));
    setRenderHint(QPainter::Antialiasing);
    setInteractive(true);
    setMouseTracking(true);
    setDragMode(QGraphicsView::NoDrag);
    setAcceptDrops(true);
    // With NoAnchor, the scale() call in zoom leaves the scroll bars as they are instead of
    // keeping the mouse or the centre fixed.
    setTransformationAnchor(QGraphicsView::NoAnchor);
}

QPointF MyGraphicsView::visibleCenter() const
{
    return mapToScene(viewport()->rect().center());
}

bool MyGraphicsView::zoom(double factor)
{
    const double s = transform().m11();
    // Only m11 is read, as scale() always changes both axes alike. At a limit a step back toward
    // the range still passes: at 2.5 a factor of 0.889 is taken and 1.125 is refused. A step from
    // inside may overshoot, for example 2.4 × 1.125 = 2.7.
    const bool inside = s > smallestScale && s < largestScale;
    const bool backFromLarge = s >= largestScale && factor < 1.0;
    const bool backFromSmall = s <= smallestScale && factor > 1.0;
    if (!inside && !backFromLarge && !backFromSmall)
        return false;
    scale(factor, factor);
    return true;
}

QString MyGraphicsView::dragText() const
{
    return draggedText;
}

void MyGraphicsView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // Any upward turn (angleDelta y of 1 or more) zooms in, and zero or downward zooms out, by one
    // factor step per event.
    zoom(event->angleDelta().y() >= 1 ? zoomInFactor : zoomOutFactor);
    event->accept();
}

void MyGraphicsView::mousePressEvent(QMouseEvent *event)
{
    // The right button starts panning instead of reaching the scene, so it never selects or moves
    // a field.
    if (event->button() == Qt::RightButton) {
        panning = true;
        panStartX = event->localPos().x();
        panStartY = event->localPos().y();
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void MyGraphicsView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        panning = false;
        event->accept();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

void MyGraphicsView::mouseMoveEvent(QMouseEvent *event)
{
    if (panning) {
        // The view keeps scrolling while the mouse is held away from the press point.
        const double s = transform().m11();
        QScrollBar *h = horizontalScrollBar();
        QScrollBar *v = verticalScrollBar();
        // At scale 2, holding the mouse 26 px right of the press point lowers the value by 26 × 2
        // / 13 = 4 per move event.
        h->setValue(int(h->value() - (event->localPos().x() - panStartX) * s / panSlowdown));
        v->setValue(int(v->value() - (event->localPos().y() - panStartY) * s / panSlowdown));
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    // Over an unselected field the move ends here, so the base class and the scene never see it.
    FieldGraphicsItem *item = fieldItemAt(event->pos());
    if (item && showResizeCursor(item, event->pos()))
        return;
    if (item)
        viewport()->update();
    QGraphicsView::mouseMoveEvent(event);
}

FieldGraphicsItem *MyGraphicsView::fieldItemAt(const QPoint &pos) const
{
    // items() lists the topmost item first, so the frontmost field item wins over the sheets and
    // backgrounds beneath it.
    const QList<QGraphicsItem *> under = items(pos);
    for (QGraphicsItem *candidate : under) {
        if (auto *item = dynamic_cast<FieldGraphicsItem *>(candidate))
            return item;
    }
    return nullptr;
}

bool MyGraphicsView::showResizeCursor(FieldGraphicsItem *item, const QPoint &pos)
{
    if (!item->isSelected()) {
        item->setCursor(Qt::ArrowCursor);
        return true;
    }
    // The bounds are taken in view pixels, so the grip distance is measured on screen and stays
    // the same at every zoom.
    const QRect box = mapFromScene(item->sceneBoundingRect()).boundingRect();
    auto *table = qobject_cast<TableField *>(item->field());
    if (!table) {
        const int grip = FieldGraphicsItem::grip;
        // Left and right edges are tested first, so in a corner the cursor is the horizontal
        // resize one.
        if (std::abs(pos.x() - box.left()) <= grip || std::abs(pos.x() - box.right()) <= grip)
            item->setCursor(Qt::SizeHorCursor);
        else if (std::abs(pos.y() - box.top()) <= grip || std::abs(pos.y() - box.bottom()) <= grip)
            item->setCursor(Qt::SizeVerCursor);
        else
            item->setCursor(Qt::OpenHandCursor);
        return false;
    }
    if (table->autoWidth) {
        item->setCursor(Qt::OpenHandCursor);
        return false;
    }
    bool onBorder = false;
    for (double border : viewColumnBorders(item))
        onBorder = onBorder || std::abs(pos.x() - border) <= FieldGraphicsItem::grip;
    // Only the cursor changes: a hover alters nothing in the template, so it marks nothing unsaved.
    item->setCursor(onBorder ? Qt::SizeHorCursor : Qt::OpenHandCursor);
    return false;
}

QList<double> MyGraphicsView::viewColumnBorders(FieldGraphicsItem *item) const
{
    QList<double> borders;
    auto *table = qobject_cast<TableField *>(item->field());
    if (!table)
        return borders;
    const double s = transform().m11();
    // Starting at the item's left edge, each column width in mm is added, times dots per mm and
    // the scale. Widths 10 and 20 at 4 dots/mm and scale 1.5 give borders at left+60 and left+180.
    // A width missing from columnsWidth counts as 0.
    double border = mapFromScene(item->rect().topLeft()).x();
    for (int c = 0; c < table->columnCount; ++c) {
        border += table->columnsWidth.value(c) * s * item->dotsPerMm();
        borders.append(border);
    }
    return borders;
}

int MyGraphicsView::columnAt(FieldGraphicsItem *item, int x) const
{
    if (x < mapFromScene(item->rect().topLeft()).x())
        return -1;
    const QList<double> borders = viewColumnBorders(item);
    for (int c = 0; c < borders.size(); ++c) {
        // The first border right of x is taken, so an x lying exactly on a border belongs to the
        // next column.
        if (borders.at(c) > x)
            return c;
    }
    return -1;
}

QString MyGraphicsView::decodeDragText(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(QLatin1String(itemListMime)))
        return QString();
    QByteArray bytes = mime->data(QLatin1String(itemListMime));
    QDataStream stream(&bytes, QIODevice::ReadOnly);
    int row = 0;
    int column = 0;
    QMap<int, QVariant> roles;
    // Row, column and role map of the first dragged item. A short or broken stream gives an empty
    // string, which no drop accepts.
    stream >> row >> column >> roles;
    if (stream.status() != QDataStream::Ok)
        return QString();
    return roles.value(Qt::DisplayRole).toString();
}

void MyGraphicsView::dragEnterEvent(QDragEnterEvent *event)
{
    QGraphicsView::dragEnterEvent(event);
    // Kept for the whole drag: dragMoveEvent and dropEvent test it against the field under the
    // mouse.
    draggedText = decodeDragText(event->mimeData());
    if (!draggedText.isEmpty())
        event->acceptProposedAction();
}

bool MyGraphicsView::acceptsDrop(FieldGraphicsItem *item) const
{
    if (!item || !item->field())
        return false;
    if (item->field()->type() == AbstractField::TextType)
        return draggedText.contains(QLatin1String("$V{"));
    if (item->field()->type() == AbstractField::TableType)
        return draggedText.contains(QLatin1String("$D{"));
    return false;
}

void MyGraphicsView::dragMoveEvent(QDragMoveEvent *event)
{
    // Checked again at every move, so the cursor shows acceptance only over a field that would
    // take the drop.
    if (acceptsDrop(fieldItemAt(event->pos())))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MyGraphicsView::dropEvent(QDropEvent *event)
{
    FieldGraphicsItem *item = fieldItemAt(event->pos());
    auto *owner = qobject_cast<MyGraphicsScene *>(scene());
    if (!acceptsDrop(item) || !owner) {
        event->ignore();
        return;
    }
    AbstractField *field = item->field();
    if (auto *text = qobject_cast<TextField *>(field)) {
        text->id = draggedText;
    } else if (auto *table = qobject_cast<TableField *>(field)) {
        // An auto-width table, or a drop outside its columns, is refused with nothing changed.
        const int column = table->autoWidth ? -1 : columnAt(item, event->pos().x());
        if (column < 0) {
            event->ignore();
            return;
        }
        // columnIds may be shorter than the column count; it is padded with empty ids up to the
        // dropped column.
        while (table->columnIds.size() <= column)
            table->columnIds.append(QString());
        table->columnIds[column] = draggedText;
        table->prepared = false;
    }
    item->update();
    // Emitted on the scene's behalf so that its listeners see the new variable; notifyEdited then
    // reports the edit.
    emit owner->selectedFieldChanged(field);
    owner->notifyEdited();
    event->acceptProposedAction();
}
