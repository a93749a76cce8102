#ifndef FILTERDOCKWIDGET_H
#define FILTERDOCKWIDGET_H

#include "modules/DocumentsTableAbstract/filterdockwidgetabstract.h"

namespace Ui {
class FilterDockWidget;
}

// Name, profession and issue-date criteria of the document list, applied at every keystroke.
class FilterDockWidget : public FilterDockWidgetAbstract
{
    Q_OBJECT
public:
    explicit FilterDockWidget(QWidget *parent = nullptr);
    ~FilterDockWidget() override;

    FilterListType filterList() override;

public slots:
    void clearForms() override;
    void on_checkBox_stateChanged(int arg1);

private:
    Ui::FilterDockWidget *ui;
};

#endif // FILTERDOCKWIDGET_H
