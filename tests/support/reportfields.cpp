/*
 * Builds report-page content by hand for tests: fields with position and size in millimetres, item
 * models from string lists, and tables bound to a named model. Every builder adds its field to the
 * page and returns it for further tweaks.
 */
#include "reportfields.h"

#include <QStandardItemModel>

TextField *ReportFields::addText(ReportPage &page, double x, double y, double width, double height,
                                 const QString &text)
{
    auto *field = addField<TextField>(page, x, y, width, height, text);
    // Overrides the field's default alignment so text starts at the top-left corner.
    field->alignFlags = Qt::AlignLeft | Qt::AlignTop;
    return field;
}

QStandardItemModel *ReportFields::makeModel(const QStringList &headers, const QList<QStringList> &rows)
{
    // Column count comes from the headers. Each row appends one cell per string, and the model is
    // returned without a parent.
    auto *model = new QStandardItemModel(0, headers.size());
    model->setHorizontalHeaderLabels(headers);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : row)
            items << new QStandardItem(text);
        model->appendRow(items);
    }
    return model;
}

QList<QStringList> ReportFields::numberedRows(int count)
{
    QList<QStringList> rows;
    // numberedRows(3) gives {"R0"}, {"R1"}, {"R2"}; a count of zero or less gives no rows.
    for (int r = 0; r < count; ++r)
        rows << QStringList {QStringLiteral("R%1").arg(r)};
    return rows;
}

TableField *ReportFields::addTable(ReportPage &page, const QString &modelName, const QStringList &columnIds,
                                   const QList<double> &widths)
{
    auto *table = new TableField;
    table->x = 20.0;
    table->y = 30.0;
    table->columnCount = quint8(columnIds.size());
    table->columnIds = columnIds;
    table->columnsWidth = widths;
    for (int c = 0; c < columnIds.size(); ++c) {
        // One header name and one left alignment per column id, so these lists always match
        // columnIds in length.
        table->headerNames << QStringLiteral("Заголовок%1").arg(c);
        table->columnsAlign << quint8(Qt::AlignLeft);
    }
    table->headerHeight = 10.0;
    table->rowHeight = 20.0;
    table->alignFlags = Qt::AlignLeft | Qt::AlignTop;
    page.addField(table);
    // The model name is set once the table is on the page.
    table->setModelName(modelName);
    return table;
}

TableField *ReportFields::addThreeRowsInOnePlace(ReportPage &page, double nextX, double nextY)
{
    // The model is registered on the page under the name the table's column expression
    // "$D{rows.name}" refers to.
    page.addModel(QStringLiteral("rows"), makeModel({QStringLiteral("name")}, numberedRows(3)), true);
    TableField *table = addTable(page, QStringLiteral("rows"), {QStringLiteral("$D{rows.name}")}, {40.0});
    table->splitsCount = 1;
    // A 10 mm header plus two 20 mm rows fill the 50 mm exactly; all three rows would need 70 mm.
    table->maxSplitHeight = {50.0};
    table->splitX = {nextX};
    table->splitY = {nextY};
    return table;
}
