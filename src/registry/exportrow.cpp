/*
 * Reads the current record of an ExportQuery by column name. The row holds a reference, so the
 * query must outlive it. Each name is resolved by the query's scan once, and its index is cached
 * in a mutable hash.
 */
#include "exportrow.h"

#include "core/dateparsing.h"

#include <climits>

ExportRow::ExportRow(const ExportQuery &query) : query(query)
{
}

int ExportRow::recordNumber() const
{
    return query.recordNumber();
}

// Names are resolved once per query and kept.
int ExportRow::indexOf(const QString &name) const
{
    auto found = indexes.constFind(name);
    if (found == indexes.constEnd())
        found = indexes.insert(name, query.indexOf(name));
    return found.value();
}

QVariant ExportRow::value(const QString &name) const
{
    return query.value(indexOf(name));
}

QString ExportRow::text(int index) const
{
    return query.text(index);
}

QString ExportRow::text(const QString &name) const
{
    return text(indexOf(name));
}

int ExportRow::integer(const QString &name) const
{
    // Clamps to the int range, so 3e9 gives INT_MAX.
    return int(qBound<qint64>(INT_MIN, query.integer(indexOf(name)), INT_MAX));
}

QDate ExportRow::date(const QString &name) const
{
    return variantToDate(value(name));
}
