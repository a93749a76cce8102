#include "exportrow.h"

#include "core/dateparsing.h"

#include <QSqlQuery>
#include <QSqlRecord>

ExportRow::ExportRow(const QSqlQuery &query) : query(query)
{
}

// Names are resolved once per query: the lookup in the record is the slow part.
int ExportRow::indexOf(const QString &name) const
{
    auto found = indexes.constFind(name);
    if (found == indexes.constEnd())
        found = indexes.insert(name, query.record().indexOf(name));
    return found.value();
}

QVariant ExportRow::value(int index) const
{
    if (index < 0)
        return QVariant();
    return query.value(index);
}

QVariant ExportRow::value(const QString &name) const
{
    return value(indexOf(name));
}

QString ExportRow::text(int index) const
{
    return value(index).toString();
}

QString ExportRow::text(const QString &name) const
{
    return text(indexOf(name));
}

int ExportRow::integer(const QString &name) const
{
    const QVariant stored = value(name);
    if (stored.type() == QVariant::String)
        return stored.toString().trimmed().toInt();
    return stored.toInt();
}

QDate ExportRow::date(const QString &name) const
{
    return variantToDate(value(name));
}
