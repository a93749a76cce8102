/*
 * Hosts the view of one page's scene. The constructor makes the view and a scene for the given
 * page and holds both in shared pointers, which the destructor releases view first. The zoom slots
 * pass the view's fixed in and out factors. addField puts a field on the scene as the only
 * selected item. On every resize the view is sized to the widget less an inset.
 */
#include "ZvReport/widgets/projectviewwidget.h"

#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/graphics/mygraphicsview.h"

namespace {
// Pixels left uncovered along the right and bottom edges of the widget.
const int viewInset = 10;
}

ProjectViewWidget::ProjectViewWidget(ReportPage *page, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ProjectViewWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(728, 454);
    setAcceptDrops(true);
    graphicsView.reset(new MyGraphicsView(this));
    graphicsView->setDragMode(QGraphicsView::ScrollHandDrag);
    graphicsView->setRenderHint(QPainter::Antialiasing);
    graphicsView->setCacheMode(QGraphicsView::CacheBackground);
    graphicsView->setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    graphicsScene.reset(new MyGraphicsScene(page));
    graphicsView->setScene(graphicsScene.data());
    resizeChildren();
}

ProjectViewWidget::~ProjectViewWidget()
{
    // The view goes first, so it never draws a scene that is already gone.
    graphicsView.reset();
    graphicsScene.reset();
}

MyGraphicsView *ProjectViewWidget::view() const
{
    return graphicsView.data();
}

MyGraphicsScene *ProjectViewWidget::scene() const
{
    return graphicsScene.data();
}

void ProjectViewWidget::addField(AbstractField *field)
{
    // Clearing first leaves the new item as the only selection.
    graphicsScene->clearSelection();
    FieldGraphicsItem *item = graphicsScene->addField(field, 0);
    item->setSelected(true);
}

void ProjectViewWidget::on_zoomIn()
{
    graphicsView->zoom(MyGraphicsView::zoomInFactor);
}

void ProjectViewWidget::on_zoomOut()
{
    graphicsView->zoom(MyGraphicsView::zoomOutFactor);
}

void ProjectViewWidget::setReportPage(ReportPage *rp)
{
    graphicsView->setMouseTracking(true);
    graphicsScene->setReportPage(rp);
}

void ProjectViewWidget::resizeChildren()
{
    // qMax keeps both sizes at zero or above when the widget is smaller than the inset.
    graphicsView->setGeometry(0, 0, qMax(width() - viewInset, 0), qMax(height() - viewInset, 0));
}

void ProjectViewWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    resizeChildren();
}
