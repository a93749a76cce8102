/*
 * Lists the attached page's variables and each model's columns as reference strings beside a
 * sample value, in a two-column table that cannot be edited and is only a source of drags.
 * setReportPage swaps the one dataUpdated connection and rebuilds the table, and updateTable
 * rebuilds it from scratch on each call. The dock's width is measured once, at construction, from
 * a sample reference and a fixed example width. sizeHint then reports that width with the base
 * class's height.
 */
#include "ZvReport/widgets/datamanagerdockwidget.h"

#include "ZvReport/reportpage.h"
#include "ZvReport/widgets/dockwidth.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {
// Pixels given to the sample-value column when the dock's width is measured.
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
    // Cells take no edits and the table takes no drops; rows can only be dragged out, one whole
    // row at a time.
    tableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableWidget->setDragEnabled(true);
    tableWidget->setDragDropMode(QAbstractItemView::DragOnly);
    tableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    tableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    tableWidget->setWordWrap(false);
    tableWidget->setCornerButtonEnabled(false);
    tableWidget->horizontalHeader()->setStretchLastSection(true);
    setWidget(tableWidget);
    // Measured once; later changes to the table's font do not change the hint.
    widthHint = usefulWidth();
}

// A typical reference beside a short example.
int DataManagerDockWidget::usefulWidth() const
{
    const int name = tableWidget->fontMetrics().horizontalAdvance(QStringLiteral("$V{profession_name}"));
    return dockWidthForTable(tableWidget, name, exampleWidth, 0);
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
    // Dropping the old connection first keeps a previous page's dataUpdated from rebuilding the
    // table after a switch.
    disconnect(pageConnection);
    page = reportPage;
    // A null page gets no connection, and updateTable then leaves the table empty.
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
    // Clearing every row first makes each call a full rebuild, so repeated signals never duplicate
    // rows.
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
            // Model staff with a column headed name gives $D{staff.name}; the sample is row 0 of
            // that column, and a model with no rows gives an invalid index whose data is empty
            // text.
            appendRow(QStringLiteral("$D{%1.%2}").arg(it.key(), column), model->index(0, c).data().toString());
        }
    }
    // Only the name column is fitted to its text; the example column stretches over the rest.
    tableWidget->resizeColumnToContents(0);
}
