#ifndef DATEPARSING_H
#define DATEPARSING_H

#include <QDate>
#include <QString>
#include <QVariant>

// Dates come stored as spreadsheet serial numbers and in several text forms.
QDate parseDate(const QString &text);
QDate variantToDate(const QVariant &value);

#endif // DATEPARSING_H
