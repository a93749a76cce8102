#ifndef REPORTFIELDS_H
#define REPORTFIELDS_H

#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"

#include <QList>
#include <QString>
#include <QStringList>

class QStandardItemModel;

// Fields and models placed on a report page by hand, as a template would hold them.
namespace ReportFields {

// A field of that kind at (x, y), width by height millimetres, holding the text.
template <typename Field>
Field *addField(ReportPage &page, double x, double y, double width, double height, const QString &text)
{
    auto *field = new Field;
    field->x = x;
    field->y = y;
    field->width = width;
    field->height = height;
    field->id = text;
    page.addField(field);
    return field;
}

// A text field aligned to its top-left corner.
TextField *addText(ReportPage &page, double x, double y, double width, double height, const QString &text);

QStandardItemModel *makeModel(const QStringList &headers, const QList<QStringList> &rows);
// One-column rows "R0", "R1", …
QList<QStringList> numberedRows(int count);
// A table at (20, 30) mm with a 10 mm header "Заголовок<n>" over rows 20 mm high, left-aligned columns.
TableField *addTable(ReportPage &page, const QString &modelName, const QStringList &columnIds,
                     const QList<double> &widths);
// Rows R0, R1, R2 in a first place 50 mm high that continues at (nextX, nextY) mm; (0, 0) is no continuation.
TableField *addThreeRowsInOnePlace(ReportPage &page, double nextX, double nextY);

}

#endif // REPORTFIELDS_H
