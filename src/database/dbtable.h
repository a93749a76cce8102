/*
 * Plain records describing a table and its columns, from which tables are created, checked and
 * rebuilt.
 */
#ifndef DBTABLE_H
#define DBTABLE_H

#include <QList>
#include <QString>

struct DBColumn
{
    QString name;
    QString type;
    QString constraint;
    bool copyOnDuplicate = true;
};

struct DBTable
{
    QString name;
    QString sequence_col;
    bool isMainTable = false;
    bool isAdditionalTable = false;
    QList<DBColumn> columns;

    // The name is matched ignoring letter case. The result points into columns, so it is valid
    // only while that list is unchanged, and it is null when no name matches.
    const DBColumn *column(const QString &columnName) const
    {
        for (const DBColumn &c : columns)
            if (c.name.compare(columnName, Qt::CaseInsensitive) == 0)
                return &c;
        return nullptr;
    }
};

#endif // DBTABLE_H
