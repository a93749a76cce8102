#ifndef FILTERLISTTYPE_H
#define FILTERLISTTYPE_H

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

// Filter criteria as named values: "dateFrom", "dateTo" (QDate), "fio", "prof" (trimmed text).
using FilterListType = QList<QPair<QString, QVariant> >;

Q_DECLARE_METATYPE(FilterListType)

#endif // FILTERLISTTYPE_H
