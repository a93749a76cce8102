#ifndef DETAILROWSMODEL_H
#define DETAILROWSMODEL_H

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QSqlQuery;

// The rows of an executed query, copied out: the page's table keeps them after the query has
// moved on to the next record of a batch.
class DetailRowsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    // Every row the query returns, under its column names.
    explicit DetailRowsModel(QSqlQuery &query, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList columns;
    QVector<QVector<QVariant>> rows;
};

#endif // DETAILROWSMODEL_H
