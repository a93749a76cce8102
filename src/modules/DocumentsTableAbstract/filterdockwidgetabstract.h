#ifndef FILTERDOCKWIDGETABSTRACT_H
#define FILTERDOCKWIDGETABSTRACT_H

#include "modules/DocumentsTableAbstract/filterlisttype.h"

#include <QDockWidget>

// A panel that turns every edit of its fields into the whole current list of criteria.
class FilterDockWidgetAbstract : public QDockWidget
{
    Q_OBJECT
public:
    explicit FilterDockWidgetAbstract(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    virtual FilterListType filterList() = 0;

signals:
    void filtersChanged(FilterListType filterList);

public slots:
    virtual void apply();
    virtual void clearForms() = 0;

private:
    int preferredWidth = 400;
};

#endif // FILTERDOCKWIDGETABSTRACT_H
