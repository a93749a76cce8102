#ifndef PROJECTVIEWWIDGET_H
#define PROJECTVIEWWIDGET_H

#include <QSharedPointer>
#include <QWidget>

class AbstractField;
class MyGraphicsScene;
class MyGraphicsView;
class ReportPage;

// The designer's central widget: the view of one page's scene.
class ProjectViewWidget : public QWidget
{
    Q_OBJECT
public:
    ProjectViewWidget(ReportPage *page, QWidget *parent = nullptr);
    ~ProjectViewWidget() override;

    MyGraphicsView *view() const;
    MyGraphicsScene *scene() const;
    // Adds an item for a new field and selects it.
    void addField(AbstractField *field);

public slots:
    void on_zoomIn();
    void on_zoomOut();
    void setReportPage(ReportPage *rp);
    void resizeChildren();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QSharedPointer<MyGraphicsView> graphicsView;
    QSharedPointer<MyGraphicsScene> graphicsScene;
};

#endif // PROJECTVIEWWIDGET_H
