#ifndef DATAMANAGERDOCKWIDGET_H
#define DATAMANAGERDOCKWIDGET_H

#include <QDockWidget>
#include <QPointer>

class QTableWidget;
class ReportPage;

// "Менеджер переменных": the page's variables and model columns with sample
// values, dragged from here onto fields.
class DataManagerDockWidget : public QDockWidget
{
    Q_OBJECT
public:
    explicit DataManagerDockWidget(QWidget *parent = nullptr);

    void setReportPage(ReportPage *page);
    QSize sizeHint() const override;
    QTableWidget *table() const;

public slots:
    void updateTable();

private:
    int usefulWidth() const;
    void appendRow(const QString &name, const QString &example);

    int widthHint = 400;
    QTableWidget *tableWidget = nullptr;
    QPointer<ReportPage> page;
    QMetaObject::Connection pageConnection;
};

#endif // DATAMANAGERDOCKWIDGET_H
