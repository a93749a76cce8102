#ifndef MYGRAPHICSVIEW_H
#define MYGRAPHICSVIEW_H

#include <QGraphicsView>
#include <QString>

class FieldGraphicsItem;
class QMimeData;

// Shows the designer's scene: Ctrl+wheel zooms, the right button pans, and
// variables dragged from the variable dock drop onto fields.
class MyGraphicsView : public QGraphicsView
{
    Q_OBJECT
public:
    static constexpr double zoomInFactor = 1.125;
    static constexpr double zoomOutFactor = 0.8888888888888888;
    static constexpr double smallestScale = 0.7;
    static constexpr double largestScale = 2.5;

    explicit MyGraphicsView(QWidget *parent = nullptr);

    QPointF visibleCenter() const;
    // Scales by factor unless that leads further out of the zoom limits; false when nothing changed.
    bool zoom(double factor);
    QString dragText() const;

protected:
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    FieldGraphicsItem *fieldItemAt(const QPoint &pos) const;
    // True when the move was meant for an unselected field and must stop here.
    bool showResizeCursor(FieldGraphicsItem *item, const QPoint &pos);
    bool acceptsDrop(FieldGraphicsItem *item) const;
    // Right borders of a table's columns in view x.
    QList<double> viewColumnBorders(FieldGraphicsItem *item) const;
    // Column of a table under view x; -1 left of the first or right of the last.
    int columnAt(FieldGraphicsItem *item, int x) const;
    static QString decodeDragText(const QMimeData *mime);

    bool panning = false;
    double panStartX = 0.0;
    double panStartY = 0.0;
    QString draggedText;
};

#endif // MYGRAPHICSVIEW_H
