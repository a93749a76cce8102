#include "ZvReport/widgets/datamanagerdockwidget.h"

#include "ZvReport/reportpage.h"

#include <QHeaderView>
#include <QStyle>
#include <QTableWidget>

namespace {
const int narrowestWidth = 200;
const int widestWidth = 400;
const int exampleWidth = 150;
}

DataManagerDockWidget::DataManagerDockWidget(QWidget *parent)
    : QDockWidget(parent)
{
    setObjectName(QStringLiteral("DataManagerDockWidget"));
    setWindowTitle(QStringLiteral("Менеджер переменных"));
    setFeatures(QDockWidget::DockWidgetClosable);
    setAllowedAreas(Qt::AllDockWidgetAreas);
    tableWidget = new QTableWidget(0, 2, this);
    tableWidget->setObjectName(QStringLiteral("tableWidget"));
    tableWidget->setHorizontalHeaderLabels({QStringLiteral("Переменная"), QStringLiteral("Пример значения")});
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setDragEnabled(true);
    tableWidget->setDragDropMode(QAbstractItemView::DragOnly);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setWordWrap(false);
    tableWidget->setCornerButtonEnabled(false);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    setWidget(tableWidget);
    widthHint = usefulWidth();
}

// A typical reference beside a short example: the page gets the rest of the window.
int DataManagerDockWidget::usefulWidth() const
{
    const int name = tableWidget->fontMetrics().horizontalAdvance(QStringLiteral("$V{profession_name}"));
    const int frames = 2 * tableWidget->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)
                       + 8 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    return qBound(narrowestWidth, name + exampleWidth + frames, widestWidth);
}

QSize DataManagerDockWidget::sizeHint() const
{
    return QSize(widthHint, QDockWidget::sizeHint().height());
}

QTableWidget *DataManagerDockWidget::table() const
{
    return tableWidget;
}

void DataManagerDockWidget::setReportPage(ReportPage *reportPage)
{
    disconnect(pageConnection);
    page = reportPage;
    if (page)
        pageConnection = connect(page, &ReportPage::dataUpdated, this, &DataManagerDockWidget::updateTable);
    updateTable();
}

void DataManagerDockWidget::appendRow(const QString &name, const QString &example)
{
    const int row = tableWidget->rowCount();
    tableWidget->insertRow(row);
    tableWidget->setItem(row, 0, new QTableWidgetItem(name));
    tableWidget->setItem(row, 1, new QTableWidgetItem(example));
}

void DataManagerDockWidget::updateTable()
{
    tableWidget->setRowCount(0);
    if (!page)
        return;
    const QMap<QString, QVariant> &variables = page->variables();
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        appendRow(QStringLiteral("$V{%1}").arg(it.key()), it.value().toString());
    const QMap<QString, QAbstractItemModel *> models = page->models();
    for (auto it = models.cbegin(); it != models.cend(); ++it) {
        const QAbstractItemModel *model = it.value();
        for (int c = 0; c < model->columnCount(); ++c) {
            const QString column = model->headerData(c, Qt::Horizontal).toString();
            appendRow(QStringLiteral("$D{%1.%2}").arg(it.key(), column), model->index(0, c).data().toString());
        }
    }
    tableWidget->resizeColumnToContents(0);
}
