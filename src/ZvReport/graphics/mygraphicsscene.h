#ifndef MYGRAPHICSSCENE_H
#define MYGRAPHICSSCENE_H

#include <QGraphicsScene>
#include <QList>
#include <QVector>

class AbstractField;
class FieldGraphicsItem;
class QGraphicsPixmapItem;
class QGraphicsRectItem;
class ReportPage;

// The sheets of one template, one below the other, with their background scans
// and one item per field and per extra place of a split table.
class MyGraphicsScene : public QGraphicsScene
{
    Q_OBJECT
public:
    MyGraphicsScene(ReportPage *page, QObject *parent = nullptr);
    ~MyGraphicsScene() override;

    void setReportPage(ReportPage *page);
    ReportPage *reportPage() const;

    FieldGraphicsItem *addField(AbstractField *field, int splitIndex);
    // Takes every item of the field off the scene and frees it.
    void removeField(AbstractField *field);
    // An extra table place that no longer exists leaves the scene.
    void dropItem(FieldGraphicsItem *item);
    const QList<FieldGraphicsItem *> &fieldItems() const;
    FieldGraphicsItem *selectedFieldItem() const;
    FieldGraphicsItem *mainItemOf(const AbstractField *field) const;
    FieldGraphicsItem *itemOf(const AbstractField *field, int splitIndex) const;
    // Every item of the field follows it, and a table gets an item for each of its places.
    void refreshField(AbstractField *field);

    void setBackground1(const QPixmap *pixmap);
    void setBackground2(const QPixmap *pixmap);
    const QVector<QGraphicsRectItem *> &sheets() const;
    const QVector<QGraphicsPixmapItem *> &backgrounds() const;

    // A field was moved, resized or given a variable with the mouse.
    void notifyEdited();

signals:
    void selectedFieldChanged(AbstractField *field);
    void fieldsEdited();

public slots:
    void onFieldsUpdated();
    void onPageUpdated();
    void onMoveField(Qt::ArrowType direction);
    void updateAllItems();
    void onSelectionChanged();

private:
    void layoutSheets();
    void setBackground(int firstSheet, const QPixmap *pixmap);
    void clearFieldItems();

    ReportPage *page = nullptr;
    QList<FieldGraphicsItem *> items;
    FieldGraphicsItem *selectedItem = nullptr;
    QVector<QGraphicsRectItem *> sheetItems;
    QVector<QGraphicsPixmapItem *> backgroundItems;
    double sheetGap = 0.0;
};

#endif // MYGRAPHICSSCENE_H
