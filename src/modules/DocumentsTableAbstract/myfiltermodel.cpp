#include "modules/DocumentsTableAbstract/myfiltermodel.h"

#include "core/dateparsing.h"
#include "modules/DocumentsTableAbstract/searchtext.h"

namespace {

// Ranking this many rows on the window's thread takes less than a frame: their sort never waits.
const int rowsRankedAtOnce = 10000;

}

MyFilterModel::MyFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
}

MyFilterModel::~MyFilterModel()
{
    dropPreparedRanks();
}

void MyFilterModel::setSourceModel(QAbstractItemModel *model)
{
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    forgetPreparedRanks();
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &MyFilterModel::onSourceReset);
        connect(model, &QAbstractItemModel::layoutChanged, this, &MyFilterModel::forgetPreparedRanks);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &MyFilterModel::forgetPreparedRanks);
        connect(model, &QAbstractItemModel::dataChanged, this, &MyFilterModel::forgetPreparedRanks);
        connect(model, &QAbstractItemModel::rowsInserted, this, &MyFilterModel::forgetPreparedRanks);
    }
    QSortFilterProxyModel::setSourceModel(model);
}

void MyFilterModel::setPreparedRanks(std::shared_ptr<PreparedRanks> ranks)
{
    dropPreparedRanks();
    prepared = std::move(ranks);
    preparedForTheseRows = prepared != nullptr;
    if (!prepared)
        return;
    const int generation = ++preparedGeneration;
    prepared->whenRanked([this, generation](int column) {
        QMetaObject::invokeMethod(
            this, [this, generation, column] { onColumnRanked(generation, column); }, Qt::QueuedConnection);
    });
}

// Ranks no one will ask for are called off and let go behind the window's back.
void MyFilterModel::dropPreparedRanks()
{
    ++preparedGeneration;
    PreparedRanks::dropBehind(std::move(prepared));
    prepared.reset();
}

bool MyFilterModel::awaitsRanks() const
{
    return awaitedColumn >= 0;
}

// The proxy sorts the new rows right after this. A column whose ranks are still being made keeps
// the rows in the order read until they come, and is sorted then.
void MyFilterModel::onSourceReset()
{
    forgetRanks();
    if (!preparedForTheseRows)
        dropPreparedRanks();
    preparedForTheseRows = false;
    const int column = awaitsRanks() ? awaitedColumn : sortColumn();
    const Qt::SortOrder order = awaitsRanks() ? awaitedOrder : sortOrder();
    stopAwaiting();
    if (column >= 0 && !rankRows(column, Waiting::DoNotWait))
        awaitRanks(column, order);
}

void MyFilterModel::forgetPreparedRanks()
{
    forgetRanks();
    dropPreparedRanks();
    preparedForTheseRows = false;
}

void MyFilterModel::forgetRanks()
{
    ranks.clear();
    rankedColumn = -1;
    idOrdered = -1;
}

// The start order, newest record first, is the order the rows are read in: the proxy only has to
// restore the source order, without comparing 50,000 values through the model. A column whose
// ranks a worker still makes is sorted when they come.
void MyFilterModel::sort(int column, Qt::SortOrder order)
{
    stopAwaiting();
    if (column == 0 && order == Qt::DescendingOrder && sourceInIdOrder()) {
        emit sortAboutToStart();
        QSortFilterProxyModel::sort(-1, order);
        emit sortFinished();
        return;
    }
    // Flipping the order or sorting again by the same column keeps the ranks already found.
    if (!rowsRanked(column) && !rankRows(column, Waiting::DoNotWait)) {
        awaitRanks(column, order);
        return;
    }
    sortRanked(column, order);
}

void MyFilterModel::sortRanked(int column, Qt::SortOrder order)
{
    emit sortAboutToStart();
    // Sorted by the same column and order, the proxy would not sort again.
    if (column == sortColumn() && order == sortOrder())
        invalidate();
    else
        QSortFilterProxyModel::sort(column, order);
    emit sortFinished();
}

void MyFilterModel::awaitRanks(int column, Qt::SortOrder order)
{
    awaitedColumn = column;
    awaitedOrder = order;
    prepared->hurry(column);
    emit awaitingRanks(true);
}

void MyFilterModel::stopAwaiting()
{
    if (!awaitsRanks())
        return;
    awaitedColumn = -1;
    emit awaitingRanks(false);
}

void MyFilterModel::onColumnRanked(int generation, int column)
{
    if (generation != preparedGeneration || column != awaitedColumn)
        return;
    const Qt::SortOrder order = awaitedOrder;
    stopAwaiting();
    if (rankRows(column, Waiting::DoNotWait))
        sortRanked(column, order);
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

bool MyFilterModel::rowsRanked(int column) const
{
    return column == rankedColumn && sourceModel() && ranks.size() == sourceModel()->rowCount();
}

// Record order is the reverse of the order the rows are read in: no value needs comparing. A
// column ranked ahead (the names, right after a load) is taken as it is, or waited for when the
// rows are few.
bool MyFilterModel::rankRows(int column, Waiting waiting) const
{
    const int rows = sourceModel() && column >= 0 ? sourceModel()->rowCount() : 0;
    rankedColumn = column;
    if (column == 0 && sourceInIdOrder()) {
        ranks.resize(rows);
        for (int row = 0; row < rows; ++row)
            ranks[row] = rows - 1 - row;
        return true;
    }
    if (prepared && prepared->covers(column) && prepared->rowCount() == rows) {
        const bool wait = waiting == Waiting::Wait || rows <= rowsRankedAtOnce;
        ranks = wait ? prepared->ranksOf(column) : prepared->madeRanks(column);
        if (ranks.size() == rows)
            return true;
        if (!wait) {
            ranks.clear();
            rankedColumn = -1;
            return false;
        }
    }
    QVector<SortValue> values;
    values.reserve(rows);
    for (int row = 0; row < rows; ++row)
        values << SortValue::of(sourceModel()->index(row, column).data(sortRole()));
    ranks = ranking.ranks(values);
    return true;
}

bool MyFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    if (left.column() != right.column())
        return QSortFilterProxyModel::lessThan(left, right);
    // Any change of the rows forgets the ranks: rows beyond them are new. Comparisons run by the
    // million, so the model is not asked how many rows it has.
    const int a = left.row();
    const int b = right.row();
    if (left.column() != rankedColumn || qMax(a, b) >= ranks.size()) {
        // Rows waiting for the ranks of their sort stand in the order read.
        if (awaitsRanks())
            return a < b;
        rankRows(left.column(), Waiting::Wait);
    }
    return ranks.constData()[a] < ranks.constData()[b];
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
