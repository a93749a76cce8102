/*
 * Drives a designer's QGraphicsView with synthetic mouse and drag-and-drop events sent to its
 * viewport, where the view receives input. Positions start in millimetres and are turned into
 * viewport pixels through the scene. A drag is a press, a few held moves and a release; a drop
 * sends enter, move and drop events in the order a real drag produces them.
 */
#include "designermouse.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGraphicsView>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>

#include <memory>

QPoint DesignerMouse::viewPoint(const QGraphicsView *view, double dotsPerMm, const QPointF &mm)
{
    // The scene is taken to be in device dots, so millimetres times dots per millimetre give scene
    // coordinates.
    return view->mapFromScene(mm * dotsPerMm);
}

void DesignerMouse::press(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button)
{
    QTest::mousePress(view->viewport(), button, Qt::NoModifier, pos);
}

void DesignerMouse::moveHeld(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button)
{
    // A move carries no button of its own; the held button goes in the buttons argument, as it
    // does during a real drag.
    QMouseEvent event(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, button,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void DesignerMouse::moveFree(QGraphicsView *view, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, pos, view->viewport()->mapToGlobal(pos), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
}

void DesignerMouse::release(QGraphicsView *view, const QPoint &pos, Qt::MouseButton button)
{
    QTest::mouseRelease(view->viewport(), button, Qt::NoModifier, pos);
}

void DesignerMouse::click(QGraphicsView *view, const QPoint &pos)
{
    press(view, pos);
    release(view, pos);
}

void DesignerMouse::drag(QGraphicsView *view, const QPoint &from, const QPoint &to, Qt::MouseButton button)
{
    press(view, from, button);
    // Four moves reach the target step by step. From (0,0) to (10,0) they land at x 3, 5, 8 and
    // 10, because Qt rounds the division.
    const int steps = 4;
    for (int step = 1; step <= steps; ++step)
        moveHeld(view, from + (to - from) * step / steps, button);
    release(view, to, button);
}

DesignerMouse::DropResult DesignerMouse::dropItem(QGraphicsView *view, const QAbstractItemModel *model,
                                                   const QModelIndex &index, const QPoint &pos)
{
    DropResult result;
    // The MIME data is built by the model, as a real drag from its view would do, and deleted when
    // the function returns.
    std::unique_ptr<QMimeData> mime(model->mimeData({index}));
    QWidget *target = view->viewport();
    QDragEnterEvent enter(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.enterAccepted = enter.isAccepted();
    QDragMoveEvent move(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    result.moveAccepted = move.isAccepted();
    // A refused move means the view would not accept the drop, so no drop is sent and dropAccepted
    // keeps its initial value.
    if (!result.moveAccepted)
        return result;
    QDropEvent drop(pos, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    result.dropAccepted = drop.isAccepted();
    return result;
}
