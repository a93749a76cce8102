#ifndef MYFILTERMODEL_H
#define MYFILTERMODEL_H

#include "modules/DocumentsTableAbstract/columnranking.h"
#include "modules/DocumentsTableAbstract/preparedranks.h"

#include <QAbstractProxyModel>
#include <QDate>
#include <QString>
#include <QVector>

#include <memory>

// The sorting proxy of the document list. Its own criteria stay empty, so every row
// passes; the list hides rows in the view instead. Texts sort in the Russian collation
// (Ё with Е, letters before Latin), numbers by value, equal values keeping the order shown.
// Rows are put in order straight from the ranks of their column, without comparing rows: a
// sort of 200,000 rows by comparisons holds the window longer than a click may.
// For a source whose rows change by a reset: any other change of its rows is taken as one.
class MyFilterModel : public QAbstractProxyModel
{
    Q_OBJECT
public:
    explicit MyFilterModel(QObject *parent = nullptr);
    ~MyFilterModel() override;

    void setSourceModel(QAbstractItemModel *model) override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    // Columns are the source's own, also while no row stands.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The column the rows stand sorted by, -1 for the source order.
    int sortColumn() const;
    Qt::SortOrder sortOrder() const;
    // The source row of every row, in the order shown.
    const QVector<int> &sourceRows() const;
    // Ranks made ahead for the source rows as they stand. Handed over after each reset of the
    // source, before this proxy hears of it; forgotten with any other change of the rows.
    void setPreparedRanks(std::shared_ptr<PreparedRanks> ranks);
    // A sort of many rows whose ranks are still being made waits for them instead of the window.
    bool awaitsRanks() const;

signals:
    // Around every sort, so a view can take its hidden rows out of the way while rows move.
    void sortAboutToStart();
    void sortFinished();
    // A sort began or stopped waiting for its ranks.
    void awaitingRanks(bool awaiting);

private:
    bool acceptsRow(int sourceRow) const;
    // The source rows the criteria pass, in source order.
    QVector<int> acceptedRows() const;
    // True when the source rows stand in descending order of their ids (column 0), as they are read.
    bool sourceInIdOrder() const;
    // False when the ranks are being made by a worker and the rows are too many to wait for them.
    bool rankRows(int column);
    bool rowsRanked(int column) const;
    void forgetRanks();
    void forgetPreparedRanks();
    void dropPreparedRanks();
    void onSourceAboutToChange();
    void onSourceChanged();
    void onSourceHeaderChanged(Qt::Orientation orientation, int first, int last);
    void sortRanked(int column, Qt::SortOrder order);
    // Shows `rows` in their order; whatever points at a row goes on pointing at its record.
    void putInOrder(const QVector<int> &rows, int column, Qt::SortOrder order);
    void setRows(const QVector<int> &rows);
    void awaitRanks(int column, Qt::SortOrder order);
    void stopAwaiting();
    void onColumnRanked(int generation, int column);

    QString nameText;
    QString professionText;
    QDate fromDate;
    QDate toDate;

    // By proxy row, the source row; by source row, the proxy row or -1 for a row not passed.
    QVector<int> proxyToSource;
    QVector<int> sourceToProxy;
    int sortedColumn = -1;
    Qt::SortOrder sortedOrder = Qt::AscendingOrder;
    // Set between the source's notice of a change and the change.
    bool sourceChanging = false;

    // Each source row's place in the order of one column, equal values sharing one.
    QVector<int> ranks;
    int rankedColumn = -1;
    std::shared_ptr<PreparedRanks> prepared;
    // Tells the ranks of one handing-over from those of another.
    int preparedGeneration = 0;
    // Handed over since the last reset of the source.
    bool preparedForTheseRows = false;
    // The sort that waits for the prepared ranks of its column, -1 for none.
    int awaitedColumn = -1;
    Qt::SortOrder awaitedOrder = Qt::AscendingOrder;
    // Whether the source rows were found in id order: -1 not looked at since the last change.
    mutable int idOrdered = -1;
    ColumnRanking ranking;
};

#endif // MYFILTERMODEL_H
