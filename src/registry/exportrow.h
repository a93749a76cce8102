#ifndef EXPORTROW_H
#define EXPORTROW_H

#include "registry/exportquery.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QVariant>

// The current record of an export's query, as the value functions see it. Columns are found
// by name without regard to case, the first match winning; a name that matches nothing
// reads as empty.
class ExportRow
{
public:
    explicit ExportRow(const ExportQuery &query);

    // The record's place in the export, from 1.
    int recordNumber() const;
    int indexOf(const QString &name) const;
    QVariant value(const QString &name) const;
    // The stored value as a string, empty for NULL.
    QString text(int index) const;
    QString text(const QString &name) const;
    // NULL and text that is not a number count as 0.
    int integer(const QString &name) const;
    QDate date(const QString &name) const;

private:
    const ExportQuery &query;
    mutable QHash<QString, int> indexes;
};

#endif // EXPORTROW_H
