/*
 * Registers the criteria list type for queued signals, fixes the panel's hinted width and emits
 * the subclass's current criteria.
 */
#include "modules/DocumentsTableAbstract/filterdockwidgetabstract.h"

FilterDockWidgetAbstract::FilterDockWidgetAbstract(QWidget *parent) : QDockWidget(parent)
{
    qRegisterMetaType<FilterListType>("FilterListType");
}

QSize FilterDockWidgetAbstract::sizeHint() const
{
    QSize size = QDockWidget::sizeHint();
    size.setWidth(preferredWidth);
    return size;
}

void FilterDockWidgetAbstract::apply()
{
    emit filtersChanged(filterList());
}
