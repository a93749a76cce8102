#ifndef DATEPARSING_H
#define DATEPARSING_H

#include <QDate>
#include <QString>
#include <QVariant>

// Dates come stored as spreadsheet serial numbers and in several text forms.
QDate parseDate(const QString &text);
QDate variantToDate(const QVariant &value);
// A stored date as the user reads it (dd.MM.yyyy); a value that is no date stays as stored.
QString storedDateText(const QVariant &stored);
// A stored moment with its time (dd.MM.yyyy hh:mm:ss); a value that is no moment stays as stored.
QString storedDateTimeText(const QVariant &stored);

#endif // DATEPARSING_H
