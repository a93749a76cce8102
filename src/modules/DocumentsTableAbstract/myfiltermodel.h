#ifndef MYFILTERMODEL_H
#define MYFILTERMODEL_H

#include <QCollator>
#include <QDate>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

// The sorting proxy of the document list. Its own criteria stay empty, so every row
// passes; the list hides rows in the view instead. Texts sort in the Russian collation
// (Ё with Е, letters before Latin), numbers by value.
class MyFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit MyFilterModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *model) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // Unsorted and unfiltered: proxy row n is source row n.
    bool showsSourceOrder() const;

signals:
    // Around every sort, so a view can take its hidden rows out of the way while rows move.
    void sortAboutToStart();
    void sortFinished();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    struct SortKey
    {
        bool known = false;
        bool isNull = true;
        bool isNumber = false;
        double number = 0;
        QString text;
    };

    const SortKey &sortKey(int sourceRow, int column) const;
    // True when the source rows stand in descending order of their ids (column 0), as they are read.
    bool sourceInIdOrder() const;
    void rankRows(int column) const;
    bool rowsRanked(int column) const;
    bool keyLess(const SortKey &a, const SortKey &b) const;
    void forgetSortKeys();

    QString nameText;
    QString professionText;
    QDate fromDate;
    QDate toDate;

    // Sorting 50,000 rows asks for each row's value many times; each is read from the model once.
    mutable QVector<SortKey> sortKeys;
    mutable int sortKeysColumn = -1;
    // How many rows, from the first, hold their rank in sortKeysColumn.
    mutable int rankedRows = 0;
    // Each ranked row's place in the column's order, equal values sharing one. Apart from the keys,
    // so that a sort's comparisons read four bytes a row and stay in the cache.
    mutable QVector<int> ranks;
    // Whether the source rows were found in id order: -1 not looked at since the last change.
    mutable int idOrdered = -1;
    QCollator collator;
};

#endif // MYFILTERMODEL_H
