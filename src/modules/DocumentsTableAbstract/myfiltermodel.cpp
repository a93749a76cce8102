#include "modules/DocumentsTableAbstract/myfiltermodel.h"

#include "core/dateparsing.h"
#include "modules/DocumentsTableAbstract/searchtext.h"

#include <algorithm>

MyFilterModel::MyFilterModel(QObject *parent) : QSortFilterProxyModel(parent), collator(QLocale(QLocale::Russian))
{
}

void MyFilterModel::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    forgetSortKeys();
    if (model) {
        // Rows fetched at the end keep the keys already read; any other change forgets them.
        connect(model, &QAbstractItemModel::modelReset, this, &MyFilterModel::forgetSortKeys);
        connect(model, &QAbstractItemModel::layoutChanged, this, &MyFilterModel::forgetSortKeys);
        connect(model, &QAbstractItemModel::dataChanged, this, &MyFilterModel::forgetSortKeys);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MyFilterModel::forgetSortKeys);
        connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first) {
            if (first < sortKeys.size())
                forgetSortKeys();
            idOrdered = -1;
        });
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void MyFilterModel::forgetSortKeys()
{
    sortKeys.clear();
    sortKeysColumn = -1;
    rankedRows = 0;
    ranks.clear();
    idOrdered = -1;
}

// The start order, newest record first, is the order the rows are read in: the proxy only has to
// restore the source order, without comparing 50,000 values through the model.
void MyFilterModel::sort(int column, Qt::SortOrder order)
{
    if (column == 0 && order == Qt::DescendingOrder && sourceInIdOrder()) {
        emit sortAboutToStart();
        QSortFilterProxyModel::sort(-1, order);
        emit sortFinished();
        return;
    }
    if (column != sortKeysColumn)
        forgetSortKeys();
    // Flipping the order or sorting again by the same column keeps the ranks already found.
    if (!rowsRanked(column))
        rankRows(column);
    emit sortAboutToStart();
    QSortFilterProxyModel::sort(column, order);
    emit sortFinished();
}

bool MyFilterModel::showsSourceOrder() const
{
    return sortColumn() < 0 && sourceModel() && rowCount() == sourceModel()->rowCount();
}

bool MyFilterModel::sourceInIdOrder() const
{
    if (idOrdered < 0) {
        const QAbstractItemModel *model = sourceModel();
        const int rows = model ? model->rowCount() : 0;
        bool ordered = model && model->columnCount() > 0;
        qlonglong previous = 0;
        for (int row = 0; row < rows && ordered; ++row) {
            bool isNumber = false;
            const qlonglong id = model->index(row, 0).data(sortRole()).toLongLong(&isNumber);
            ordered = isNumber && (row == 0 || id < previous);
            previous = id;
        }
        idOrdered = ordered ? 1 : 0;
    }
    return idOrdered == 1;
}

const MyFilterModel::SortKey &MyFilterModel::sortKey(int sourceRow, int column) const
{
    if (column != sortKeysColumn) {
        sortKeys.clear();
        sortKeysColumn = column;
        rankedRows = 0;
        ranks.clear();
    }
    if (sourceRow >= sortKeys.size())
        sortKeys.resize(sourceModel()->rowCount());
    SortKey &key = sortKeys[sourceRow];
    if (!key.known) {
        const QVariant value = sourceModel()->index(sourceRow, column).data(sortRole());
        key.known = true;
        key.isNull = !value.isValid();
        const int type = value.userType();
        key.isNumber = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
                       || type == QMetaType::UInt || type == QMetaType::ULongLong;
        if (key.isNumber)
            key.number = value.toDouble();
        else
            key.text = value.toString();
    }
    return key;
}

bool MyFilterModel::rowsRanked(int column) const
{
    return column == sortKeysColumn && sourceModel() && rankedRows == sourceModel()->rowCount()
           && sortKeys.size() == rankedRows;
}

// Every row's place among the values of the column, equal values sharing one: the proxy's own
// sort then compares two numbers instead of two texts through the model. Texts are ordered
// through their collation keys, made once per row.
void MyFilterModel::rankRows(int column) const
{
    const int rows = sourceModel() && column >= 0 ? sourceModel()->rowCount() : 0;
    QVector<int> order(rows);
    std::vector<QCollatorSortKey> textKeys;
    textKeys.reserve(size_t(rows));
    QVector<int> textKeyOf(rows, -1);
    for (int row = 0; row < rows; ++row) {
        order[row] = row;
        const SortKey &key = sortKey(row, column);
        if (!key.isNull && !key.isNumber) {
            textKeyOf[row] = int(textKeys.size());
            textKeys.push_back(collator.sortKey(key.text));
        }
    }
    const auto less = [&](int a, int b) {
        const int textA = textKeyOf.at(a);
        const int textB = textKeyOf.at(b);
        if (textA >= 0 && textB >= 0)
            return textKeys.at(size_t(textA)).compare(textKeys.at(size_t(textB))) < 0;
        return keyLess(sortKeys.at(a), sortKeys.at(b));
    };
    std::sort(order.begin(), order.end(), less);
    ranks.resize(rows);
    for (int i = 0; i < rows; ++i) {
        const bool tied = i > 0 && !less(order.at(i - 1), order.at(i));
        ranks[order.at(i)] = tied ? ranks.at(order.at(i - 1)) : i;
    }
    rankedRows = rows;
}

bool MyFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() != right.column())
        return QSortFilterProxyModel::lessThan(left, right);
    const int a = left.row();
    const int b = right.row();
    if (left.column() == sortKeysColumn && a < rankedRows && b < rankedRows)
        return ranks.constData()[a] < ranks.constData()[b];
    // The keys grow to the later row first, so the reference to the other stays valid.
    sortKey(qMax(a, b), left.column());
    return keyLess(sortKey(a, left.column()), sortKey(b, left.column()));
}

bool MyFilterModel::keyLess(const SortKey &a, const SortKey &b) const
{
    if (a.isNull)
        return false;
    if (b.isNull)
        return true;
    if (a.isNumber && b.isNumber)
        return a.number < b.number;
    const QString textA = a.isNumber ? QString::number(a.number) : a.text;
    const QString textB = b.isNumber ? QString::number(b.number) : b.text;
    return collator.compare(textA, textB) < 0;
}

static bool containsText(const QAbstractItemModel *model, int row, int column, const QString &text)
{
    return text.isEmpty() || foldForSearch(model->index(row, column).data().toString()).contains(foldForSearch(text));
}

bool MyFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const QAbstractItemModel *model = sourceModel();
    if (!containsText(model, sourceRow, 1, nameText) || !containsText(model, sourceRow, 5, professionText))
        return false;
    if (!fromDate.isValid() || !toDate.isValid())
        return true;
    const QDate issued = variantToDate(model->index(sourceRow, 2).data());
    return issued.isValid() && issued >= fromDate && issued <= toDate;
}
