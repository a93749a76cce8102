#ifndef DESIGNERMOUSE_H
#define DESIGNERMOUSE_H

#include <QPoint>
#include <QPointF>

class QAbstractItemModel;
class QGraphicsView;
class QModelIndex;

// Mouse and drag-and-drop on the designer's view, as a user's hand gives them: positions are
// millimetres on the page taken through the page's dots per millimetre and the view's mapping.
namespace DesignerMouse {

QPoint viewPoint(const QGraphicsView *view, double dotsPerMm, const QPointF &mm);

void press(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
// A move with the button held, sent by hand: QTest::mouseMove carries no buttons.
void moveHeld(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
void moveFree(QGraphicsView *view, const QPoint &pos);
void release(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton);
void click(QGraphicsView *view, const QPoint &pos);
// Press at from, a few held moves on the way, release at to.
void drag(QGraphicsView *view, const QPoint &from, const QPoint &to, Qt::MouseButton button = Qt::LeftButton);

struct DropResult
{
    bool enterAccepted = false;
    bool moveAccepted = false;
    bool dropAccepted = false;
};
// Drags the item at index of the model (its own mime data) onto the view at pos.
DropResult dropItem(QGraphicsView *view, const QAbstractItemModel *model, const QModelIndex &index, const QPoint &pos);

}

#endif // DESIGNERMOUSE_H
