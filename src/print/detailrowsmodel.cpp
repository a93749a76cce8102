/*
 * Copies every row of an already executed query into memory at construction, keeping the column
 * names from the query's record, and serves them as a flat read-only table. Nothing is read from
 * the query afterwards, so the caller may finish or reuse it.
 */
#include "print/detailrowsmodel.h"

#include <QSqlQuery>
#include <QSqlRecord>

DetailRowsModel::DetailRowsModel(QSqlQuery &query, QObject *parent)
    : QAbstractTableModel(parent)
{
    const QSqlRecord record = query.record();
    for (int c = 0; c < record.count(); ++c)
        columns << record.fieldName(c);
    // Reading starts from the query's current position, so the query must be freshly executed.
    while (query.next()) {
        QVector<QVariant> row;
        row.reserve(columns.size());
        for (int c = 0; c < columns.size(); ++c)
            row << query.value(c);
        rows << row;
    }
}

int DetailRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows.size();
}

int DetailRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns.size();
}

QVariant DetailRowsModel::data(const QModelIndex &index, int role) const
{
    // Out-of-range indexes yield an invalid variant instead of reaching at().
    if (!index.isValid() || index.row() >= rows.size() || index.column() >= columns.size())
        return QVariant();
    // Display and edit roles both give the stored value; other roles give nothing.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    return rows.at(index.row()).at(index.column());
}

QVariant DetailRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    return columns.at(section);
}
