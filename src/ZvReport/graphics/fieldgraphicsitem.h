#ifndef FIELDGRAPHICSITEM_H
#define FIELDGRAPHICSITEM_H

#include <QGraphicsRectItem>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRectF>

class AbstractField;
class MyGraphicsScene;
class TableField;

// One field (or one extra place of a split table) on the designer's scene. The
// rectangle lies in scene pixels with the item at (0, 0); the field keeps millimetres.
class FieldGraphicsItem : public QObject, public QGraphicsRectItem
{
    Q_OBJECT
public:
    enum ResizeEdge { NoEdge = 0, LeftEdge = 1, RightEdge = 2, TopEdge = 16, BottomEdge = 32 };
    static constexpr int grip = 5;  // pixels around an edge or a column border that grab it

    FieldGraphicsItem(AbstractField *field, int splitIndex, QGraphicsItem *parent = nullptr);

    AbstractField *field() const;
    int splitIndex() const;
    double dotsPerMm() const;
    // Right borders of the table's columns in scene pixels, from the item's left edge.
    QList<double> columnBorders() const;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

public slots:
    void onFieldUpdated();
    void onTableFieldModified();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    MyGraphicsScene *fieldScene() const;
    TableField *tableField() const;
    int edgeAt(const QPointF &point) const;
    int columnBorderAt(double x) const;
    QRectF movedRect(const QPointF &delta) const;
    QRectF resizedRect(const QPointF &delta) const;
    void resizeColumn(const QPointF &scenePos);
    void writeGeometry();

    QPointer<AbstractField> fieldPointer;
    int part = 0;
    QRectF pressRect;
    QPointF pressPos;
    int resizeEdge = NoEdge;
    bool moved = false;
    int resizeColumnIndex = -1;
    double pressColumnWidth = 0.0;
    bool columnResized = false;
    double scale = 1.0;
};

#endif // FIELDGRAPHICSITEM_H
