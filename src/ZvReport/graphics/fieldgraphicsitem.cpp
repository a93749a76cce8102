/*
 * Shows an AbstractField on the designer scene and lets the mouse move or resize it. The rectangle
 * is in scene pixels and the field in millimetres, converted by scale, which comes from the page's
 * dotsPerMm. Item 0 of a field takes the mouse; an item with a higher part shows an extra place of
 * a split table and ignores it. A press records the starting rectangle and what was grabbed (a
 * column border or an edge), a move reshapes the item, and a release writes the field back and
 * tells the scene. Double-clicking a table opens EditTableFieldDialog, whose changes come back
 * through onTableFieldModified.
 */
#include "ZvReport/graphics/fieldgraphicsitem.h"

#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "core/logging.h"

#include <QCursor>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPen>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {
// Faint red fill that paint sets for a selected item in place of the style's selection frame.
const QColor selectedFill(255, 0, 0, 10);
const double narrowestColumnMm = 1.0;

// Adds 1.0 to each value, since qFuzzyCompare cannot compare against 0; an x of 0 and one of
// 0.0000001 count as equal.
bool sameRect(const QRectF &a, const QRectF &b)
{
    return qFuzzyCompare(a.x() + 1.0, b.x() + 1.0) && qFuzzyCompare(a.y() + 1.0, b.y() + 1.0)
           && qFuzzyCompare(a.width() + 1.0, b.width() + 1.0) && qFuzzyCompare(a.height() + 1.0, b.height() + 1.0);
}
}

FieldGraphicsItem::FieldGraphicsItem(AbstractField *field, int splitIndex, QGraphicsItem *parent)
    : QGraphicsRectItem(parent)
    , fieldPointer(field)
    , part(splitIndex)
{
    // Without a field or page, scale stays 1 pixel per millimetre.
    if (field && field->page)
        scale = field->page->dotsPerMm();
    setPen(QPen(Qt::black));
    setBrush(Qt::transparent);
    setData(256, 1);
    setFlags(ItemIsMovable | ItemIsSelectable | ItemSendsGeometryChanges | ItemClipsChildrenToShape);
    setAcceptDrops(true);
    // Not yet in a scene here, so a place the table lacks returns early and keeps an empty
    // rectangle.
    onFieldUpdated();
}

AbstractField *FieldGraphicsItem::field() const
{
    return fieldPointer.data();
}

int FieldGraphicsItem::splitIndex() const
{
    return part;
}

double FieldGraphicsItem::dotsPerMm() const
{
    return scale;
}

MyGraphicsScene *FieldGraphicsItem::fieldScene() const
{
    return qobject_cast<MyGraphicsScene *>(scene());
}

TableField *FieldGraphicsItem::tableField() const
{
    return qobject_cast<TableField *>(fieldPointer.data());
}

QList<double> FieldGraphicsItem::columnBorders() const
{
    QList<double> borders;
    const TableField *table = tableField();
    if (!table)
        return borders;
    // Adds up the widths, a missing width counting as 0: at 4 px/mm, a left edge of 0 and widths
    // 10 and 20 give borders 40 and 120.
    double x = rect().left();
    for (int c = 0; c < table->columnCount; ++c) {
        x += table->columnsWidth.value(c) * scale;
        borders.append(x);
    }
    return borders;
}

void FieldGraphicsItem::onFieldUpdated()
{
    AbstractField *shown = fieldPointer.data();
    if (!shown) {
        zvDebug() << "onFieldUpdated: field is NULL";
        return;
    }
    // A table's size comes from its layout.
    if (TableField *table = tableField())
        table->updateLayout(scale);
    // Place 0 uses the field's own position and height; place n uses splitX and splitY at n-1 and
    // maxSplitHeight at n, always with the field's width.
    double x = shown->x;
    double y = shown->y;
    double height = shown->height;
    if (part >= 1) {
        const TableField *table = tableField();
        // A place the table no longer has is taken off the scene, and dropItem deletes it later.
        if (!table || part >= table->splitsCount) {
            if (MyGraphicsScene *owner = fieldScene())
                owner->dropItem(this);
            return;
        }
        x = table->splitX.value(part - 1);
        y = table->splitY.value(part - 1);
        height = table->maxSplitHeight.value(part);
    }
    // prepareGeometryChange comes before setRect so the scene drops its cached bounds.
    prepareGeometryChange();
    setRect(QRectF(x * scale, y * scale, shown->width * scale, height * scale));
    update();
}

void FieldGraphicsItem::onTableFieldModified()
{
    // Without a scene only this item refreshes; with one, refreshField also adds places the editor
    // created and refreshes every item of the field.
    MyGraphicsScene *owner = fieldScene();
    if (!owner) {
        onFieldUpdated();
        return;
    }
    owner->refreshField(fieldPointer.data());
    update();
    owner->notifyEdited();
}

void FieldGraphicsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    QStyleOptionGraphicsItem plain(*option);
    // Selection and focus are cleared so the base class draws no dashed frame; selection shows
    // through the brush instead.
    plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    QGraphicsRectItem::paint(painter, &plain, widget);
    if (AbstractField *shown = fieldPointer.data()) {
        painter->save();
        // A split table paints every place; each item shows only its own.
        painter->setClipRect(rect().adjusted(-1, -1, 1, 1), Qt::IntersectClip);
        shown->paint(painter, scale, 0.0);
        painter->restore();
    }
    // Set after painting, so the fill appears at the next paint.
    setBrush(isSelected() ? QBrush(selectedFill) : QBrush(Qt::transparent));
}

// Tests left, right, top and bottom in that order, each within grip pixels inside the bounds, so a
// corner counts as the left or right edge.
int FieldGraphicsItem::edgeAt(const QPointF &point) const
{
    const QRectF bounds = mapRectFromScene(sceneBoundingRect());
    if (point.x() <= bounds.left() + grip)
        return LeftEdge;
    if (point.x() >= bounds.right() - grip)
        return RightEdge;
    if (point.y() <= bounds.top() + grip)
        return TopEdge;
    if (point.y() >= bounds.bottom() - grip)
        return BottomEdge;
    return NoEdge;
}

// Only a table with fixed widths has draggable borders. The first border within grip pixels wins:
// x 118 against borders 40 and 120 gives column 1.
int FieldGraphicsItem::columnBorderAt(double x) const
{
    const TableField *table = tableField();
    if (!table || table->autoWidth)
        return -1;
    const QList<double> borders = columnBorders();
    for (int c = 0; c < borders.size(); ++c) {
        if (std::abs(borders.at(c) - x) <= grip)
            return c;
    }
    return -1;
}

void FieldGraphicsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Only the main item reacts; place items cannot be dragged.
    if (part != 0 || !fieldPointer)
        return;
    moved = false;
    columnResized = false;
    resizeEdge = NoEdge;
    resizeColumnIndex = -1;
    // A table is either resized at a column border or moved whole; any other field is resized at
    // an edge or moved.
    if (TableField *table = tableField()) {
        resizeColumnIndex = columnBorderAt(event->pos().x());
        if (resizeColumnIndex >= 0)
            pressColumnWidth = table->columnsWidth.value(resizeColumnIndex);
    } else {
        resizeEdge = edgeAt(event->pos());
    }
    // Kept in scene coordinates so each move is measured from the press, not from the previous
    // move.
    pressRect = mapRectToScene(rect());
    pressPos = event->scenePos();
}

QRectF FieldGraphicsItem::movedRect(const QPointF &delta) const
{
    QRectF r = pressRect;
    r.moveTopLeft(pressRect.topLeft() + delta);
    const QRectF area = scene() ? scene()->sceneRect() : QRectF();
    // Clamps the top-left to between 0 and grip pixels short of the scene's right and bottom,
    // keeping the size.
    r.moveLeft(qMin(qMax(r.left(), 0.0), area.right() - grip));
    r.moveTop(qMin(qMax(r.top(), 0.0), area.bottom() - grip));
    return r;
}

// Edges are rounded to whole pixels and a side keeps at least grip pixels; a QR field stays
// square. Right edge, width 100, delta.x 3.7: width 103. NoEdge moves the whole rectangle.
QRectF FieldGraphicsItem::resizedRect(const QPointF &delta) const
{
    QRectF r = pressRect;
    const QRectF area = scene() ? scene()->sceneRect() : QRectF();
    const bool square = fieldPointer && fieldPointer->type() == AbstractField::QrType;
    switch (resizeEdge) {
    case LeftEdge:
        // The left edge moves to the rounded new x, but never within grip of the right edge or
        // below 0; the right edge stays put.
        r.setLeft(qMax(int(qMin(pressRect.right() - grip, double(int(pressRect.left() + delta.x())))), 0));
        if (square)
            r.setHeight(r.width());
        break;
    case RightEdge: {
        const double w = qMin(double(qMax(int(pressRect.width() + delta.x()), grip)), area.width() - r.left());
        r.setWidth(int(w));
        if (square)
            r.setHeight(r.width());
        break;
    }
    case TopEdge:
        r.setTop(qMax(int(qMin(pressRect.bottom() - grip, double(int(pressRect.top() + delta.y())))), 0));
        if (square)
            r.setWidth(r.height());
        break;
    case BottomEdge: {
        const double h = qMin(double(qMax(int(pressRect.height() + delta.y()), grip)), area.height() - r.top());
        r.setHeight(int(h));
        if (square)
            r.setWidth(r.height());
        break;
    }
    default:
        return movedRect(delta);
    }
    return r;
}

void FieldGraphicsItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    // Dragging needs a selected item, so the first click only selects it.
    if (part != 0 || !isSelected() || !fieldPointer)
        return;
    const QPointF delta = event->scenePos() - pressPos;
    if (TableField *table = tableField()) {
        if (resizeColumnIndex >= 0) {
            resizeColumn(event->scenePos());
        } else {
            prepareGeometryChange();
            setRect(mapRectFromScene(movedRect(delta)));
            // The table's position is written in millimetres at once; the release writes the whole
            // geometry again.
            table->x = rect().x() / scale;
            table->y = rect().y() / scale;
            moved = true;
        }
    } else {
        prepareGeometryChange();
        setRect(mapRectFromScene(resizedRect(delta)));
        // Counts as moved only if the rectangle really changed, so a click is neither written back
        // nor reported as an edit.
        moved = !sameRect(mapRectToScene(rect()), pressRect);
    }
    if (scene())
        scene()->update();
}

void FieldGraphicsItem::resizeColumn(const QPointF &scenePos)
{
    TableField *table = tableField();
    // Press width plus the drag in millimetres, at least narrowestColumnMm: 20 mm and a 40 px drag
    // at 4 px/mm give 30 mm.
    const double width = qMax(pressColumnWidth + (scenePos.x() - pressPos.x()) / scale, narrowestColumnMm);
    // Pads the width list so the index exists.
    while (table->columnsWidth.size() <= resizeColumnIndex)
        table->columnsWidth.append(0.0);
    table->columnsWidth[resizeColumnIndex] = width;
    // prepared is cleared so prepare recomputes, and onFieldUpdated then lays the table out with
    // the new width.
    table->prepared = false;
    table->prepare();
    columnResized = true;
    onFieldUpdated();
}

void FieldGraphicsItem::writeGeometry()
{
    // Converts the scene rectangle back to millimetres; fieldPointer must not be null here.
    AbstractField *shown = fieldPointer.data();
    const QRectF r = mapRectToScene(rect());
    shown->width = r.width() / scale;
    shown->height = r.height() / scale;
    shown->x = r.x() / scale;
    shown->y = r.y() / scale;
}

void FieldGraphicsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (!fieldPointer)
        return;
    MyGraphicsScene *owner = fieldScene();
    // Only a real change of the main item counts as an edit; a plain click only selects.
    const bool changed = part == 0 && (moved || columnResized);
    if (part == 0 && moved) {
        writeGeometry();
    } else if (owner) {
        // A click (or a column drag) selects the field; a field is moved only once selected.
        owner->clearSelection();
        setSelected(true);
        setCursor(Qt::OpenHandCursor);
    }
    resizeColumnIndex = -1;
    moved = false;
    columnResized = false;
    resizeEdge = NoEdge;
    if (owner) {
        // Every release reports the field, even when nothing changed.
        emit owner->selectedFieldChanged(fieldPointer.data());
        if (changed)
            owner->notifyEdited();
    }
    setCursor(Qt::ArrowCursor);
    if (scene())
        scene()->update();
}

void FieldGraphicsItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    TableField *table = tableField();
    if (!table)
        return;
    // Parented to the window of the view that got the click, or to nothing without a widget.
    QWidget *parentWidget = event->widget() ? event->widget()->window() : nullptr;
    auto *dialog = new EditTableFieldDialog(parentWidget);
    dialog->setTableField(table);
    // Only edits are connected; the dialog deletes itself when closed.
    connect(dialog, &EditTableFieldDialog::tableFieldModified, this, &FieldGraphicsItem::onTableFieldModified);
    dialog->show();
}
