#ifndef MYFILTERMODEL_H
#define MYFILTERMODEL_H

#include "modules/DocumentsTableAbstract/columnranking.h"
#include "modules/DocumentsTableAbstract/preparedranks.h"

#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

#include <memory>

// The sorting proxy of the document list. Its own criteria stay empty, so every row
// passes; the list hides rows in the view instead. Texts sort in the Russian collation
// (Ё with Е, letters before Latin), numbers by value.
class MyFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MyFilterModel(QObject *parent = nullptr);
    ~MyFilterModel() override;

    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Unsorted and unfiltered: proxy row n is source row n.
    bool showsSourceOrder() const;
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

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // True when the source rows stand in descending order of their ids (column 0), as they are read.
    bool sourceInIdOrder() const;
    enum class Waiting { Wait, DoNotWait };
    // False when the ranks are being made by a worker and `waiting` says not to wait for them.
    bool rankRows(int column, Waiting waiting) const;
    bool rowsRanked(int column) const;
    void forgetRanks();
    void forgetPreparedRanks();
    void dropPreparedRanks();
    void onSourceReset();
    void sortRanked(int column, Qt::SortOrder order);
    void awaitRanks(int column, Qt::SortOrder order);
    void stopAwaiting();
    void onColumnRanked(int generation, int column);

    QString nameText;
    QString professionText;
    QDate fromDate;
    QDate toDate;

    // Each source row's place in the order of one column, equal values sharing one: the proxy's
    // sort compares two numbers instead of two values through the model. Made when the column is
    // first compared, also by the proxy's own sort after a change of the rows.
    mutable QVector<int> ranks;
    mutable int rankedColumn = -1;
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
