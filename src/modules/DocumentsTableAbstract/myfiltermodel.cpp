/*
 * Maps a flat source table onto the rows its criteria pass, in an order set by sort, and rebuilds
 * that order in a model reset whenever the source announces a change. A sort ranks its column
 * once, from the id order, from ranks handed over ready-made or from the values themselves, then
 * orders rows by rank. When a worker still makes the ranks of a large list, the sort waits and is
 * finished by a queued notice; a generation count makes notices from ranks no longer held be
 * ignored. Reordering goes through a layout change that keeps persistent indexes on their records.
 */
#include "modules/DocumentsTableAbstract/myfiltermodel.h"

#include "core/dateparsing.h"
#include "modules/DocumentsTableAbstract/rankorder.h"
#include "modules/DocumentsTableAbstract/searchtext.h"

namespace {

// Ranking this many rows on the window's thread takes less than a frame: their sort never waits.
const int rowsRankedAtOnce = 10000;

}

MyFilterModel::MyFilterModel(QObject *parent) : QAbstractProxyModel(parent)
{
}

MyFilterModel::~MyFilterModel()
{
    dropPreparedRanks();
}

void MyFilterModel::setSourceModel(QAbstractItemModel *model)
{
    // Opens the reset that the call of onSourceChanged at the end closes.
    onSourceAboutToChange();
    if (sourceModel())
        disconnect(sourceModel(), nullptr, this, nullptr);
    // Ranks handed over before the swap belong to the old rows and are dropped.
    forgetPreparedRanks();
    QAbstractProxyModel::setSourceModel(model);
    if (model) {
        using Model = QAbstractItemModel;
        // Each notice begins a reset and each change ends it, so every change of rows or columns
        // is handled as a reset.
        connect(model, &Model::modelAboutToBeReset, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::layoutAboutToBeChanged, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::rowsAboutToBeInserted, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::rowsAboutToBeRemoved, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::columnsAboutToBeInserted, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::columnsAboutToBeRemoved, this, &MyFilterModel::onSourceAboutToChange);
        connect(model, &Model::modelReset, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::layoutChanged, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::rowsInserted, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::rowsRemoved, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::columnsInserted, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::columnsRemoved, this, &MyFilterModel::onSourceChanged);
        // A changed value may move its row.
        connect(model, &Model::dataChanged, this, &MyFilterModel::onSourceChanged);
        connect(model, &Model::headerDataChanged, this, &MyFilterModel::onSourceHeaderChanged);
    }
    onSourceChanged();
}

QModelIndex MyFilterModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only top-level indexes inside the shown rows and the source's columns are made; mapToSource
    // goes by row alone.
    const bool inside = !parent.isValid() && row >= 0 && column >= 0 && row < proxyToSource.size() && column < columnCount();
    return inside ? createIndex(row, column) : QModelIndex();
}

QModelIndex MyFilterModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int MyFilterModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : proxyToSource.size();
}

int MyFilterModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

QModelIndex MyFilterModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || proxyIndex.model() != this || proxyIndex.row() >= proxyToSource.size() || !sourceModel())
        return QModelIndex();
    return sourceModel()->index(proxyToSource.at(proxyIndex.row()), proxyIndex.column());
}

QModelIndex MyFilterModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    // A source row not shown has -1 in sourceToProxy and maps to an invalid index.
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel() || sourceIndex.row() >= sourceToProxy.size())
        return QModelIndex();
    const int row = sourceToProxy.at(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

QVariant MyFilterModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return QVariant();
    if (orientation == Qt::Horizontal)
        return sourceModel()->headerData(section, orientation, role);
    // Vertical sections follow the shown rows, so each row keeps its source row's header.
    if (section < 0 || section >= proxyToSource.size())
        return QVariant();
    return sourceModel()->headerData(proxyToSource.at(section), orientation, role);
}

bool MyFilterModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (!sourceModel())
        return false;
    if (orientation == Qt::Horizontal)
        return sourceModel()->setHeaderData(section, orientation, value, role);
    if (section < 0 || section >= proxyToSource.size())
        return false;
    return sourceModel()->setHeaderData(proxyToSource.at(section), orientation, value, role);
}

void MyFilterModel::onSourceHeaderChanged(Qt::Orientation orientation, int first, int last)
{
    if (orientation == Qt::Horizontal)
        emit headerDataChanged(orientation, first, last);
    else if (rowCount() > 0)
        emit headerDataChanged(orientation, 0, rowCount() - 1);
}

int MyFilterModel::sortColumn() const
{
    return sortedColumn;
}

Qt::SortOrder MyFilterModel::sortOrder() const
{
    return sortedOrder;
}

const QVector<int> &MyFilterModel::sourceRows() const
{
    return proxyToSource;
}

void MyFilterModel::setPreparedRanks(std::shared_ptr<PreparedRanks> ranks)
{
    dropPreparedRanks();
    prepared = std::move(ranks);
    // Marks the ranks as made for the rows of the coming reset, so onSourceChanged keeps them
    // through it.
    preparedForTheseRows = prepared != nullptr;
    if (!prepared)
        return;
    // The generation taken here lets onColumnRanked drop notices that arrive after these ranks
    // were replaced or dropped.
    const int generation = ++preparedGeneration;
    prepared->whenRanked([this, generation](int column) {
        // Whatever thread the notice comes on, the call is queued to this model's thread, and Qt
        // discards it if the model is deleted first.
        QMetaObject::invokeMethod(
            this, [this, generation, column] { onColumnRanked(generation, column); }, Qt::QueuedConnection);
    });
}

// Ranks no one will ask for are called off and let go behind the window's back.
void MyFilterModel::dropPreparedRanks()
{
    // Bumping the generation first makes notices already queued for these ranks be ignored.
    ++preparedGeneration;
    PreparedRanks::dropBehind(std::move(prepared));
    prepared.reset();
}

bool MyFilterModel::awaitsRanks() const
{
    return awaitedColumn >= 0;
}

void MyFilterModel::onSourceAboutToChange()
{
    // A second notice before the change must not open a nested reset.
    if (sourceChanging)
        return;
    sourceChanging = true;
    beginResetModel();
}

// The new rows are sorted as the list was. A column whose ranks are still being made keeps the
// rows in the order read until they come, and is sorted then.
void MyFilterModel::onSourceChanged()
{
    // dataChanged and the end of setSourceModel come without a prior notice; in that case the
    // reset begins here, otherwise this does nothing.
    onSourceAboutToChange();
    sourceChanging = false;
    forgetRanks();
    // Prepared ranks survive only the one reset they were handed over for; any other change drops
    // them.
    if (!preparedForTheseRows)
        dropPreparedRanks();
    preparedForTheseRows = false;
    // A sort still waiting is carried on to the new rows instead of the order last shown.
    const int column = awaitsRanks() ? awaitedColumn : sortedColumn;
    const Qt::SortOrder order = awaitsRanks() ? awaitedOrder : sortedOrder;
    stopAwaiting();
    QVector<int> rows = acceptedRows();
    // Example: sorted by column 3 with ranks ready, the new rows come sorted; with ranks still
    // being made for many rows, they stay in source order and the wait starts again.
    if (column >= 0 && rankRows(column)) {
        rows = orderByRanks(rows, ranks, order);
        sortedColumn = column;
        sortedOrder = order;
    } else if (column >= 0) {
        awaitRanks(column, order);
    }
    setRows(rows);
    endResetModel();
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

// The start order, newest record first, is the order the rows are read in: the rows only have to
// stand in the source order. A column whose ranks a worker still makes is sorted when they come.
void MyFilterModel::sort(int column, Qt::SortOrder order)
{
    stopAwaiting();
    // Column 0 descending on rows already in descending id order is the read order itself, so it
    // is shown and reported as the source order, -1.
    if (column < 0 || (column == 0 && order == Qt::DescendingOrder && sourceInIdOrder())) {
        emit sortAboutToStart();
        putInOrder(acceptedRows(), -1, order);
        emit sortFinished();
        return;
    }
    // Flipping the order or sorting again by the same column keeps the ranks already found.
    if (!rowsRanked(column) && !rankRows(column)) {
        // The rows stay as they stand until onColumnRanked finishes this sort.
        awaitRanks(column, order);
        return;
    }
    sortRanked(column, order);
}

// Equal values keep the order shown; sorted again by the same column and order, the order read.
void MyFilterModel::sortRanked(int column, Qt::SortOrder order)
{
    emit sortAboutToStart();
    // Example: rows shown by name, then sorted by date, keep their name order among equal dates;
    // sorting by the same date order again starts from the source order.
    const QVector<int> shown = column == sortedColumn && order == sortedOrder ? acceptedRows() : proxyToSource;
    putInOrder(orderByRanks(shown, ranks, order), column, order);
    emit sortFinished();
}

void MyFilterModel::putInOrder(const QVector<int> &rows, int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // The record behind each persistent index is noted before the rows change, since its proxy row
    // means nothing afterwards.
    QVector<int> recordsBefore;
    recordsBefore.reserve(before.size());
    for (const QModelIndex &index : before)
        recordsBefore << proxyToSource.value(index.row(), -1);
    setRows(rows);
    sortedColumn = column;
    sortedOrder = order;
    QModelIndexList after;
    after.reserve(before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int record = recordsBefore.at(i);
        // A record no longer shown gets an invalid index.
        const int row = record >= 0 ? sourceToProxy.value(record, -1) : -1;
        after << (row >= 0 ? createIndex(row, before.at(i).column()) : QModelIndex());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged(QList<QPersistentModelIndex>(), QAbstractItemModel::VerticalSortHint);
}

void MyFilterModel::setRows(const QVector<int> &rows)
{
    proxyToSource = rows;
    // Example: rows {4, 1} of a five-row source give sourceToProxy {-1, 1, -1, -1, 0}.
    sourceToProxy.fill(-1, sourceModel() ? sourceModel()->rowCount() : 0);
    for (int row = 0; row < rows.size(); ++row)
        sourceToProxy[rows.at(row)] = row;
}

void MyFilterModel::awaitRanks(int column, Qt::SortOrder order)
{
    awaitedColumn = column;
    awaitedOrder = order;
    // Reached only after rankRows gave false, which needs prepared ranks, so prepared is set here.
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
    // Notices for ranks since replaced, or for a column no sort waits for any more, are dropped.
    if (generation != preparedGeneration || column != awaitedColumn)
        return;
    const Qt::SortOrder order = awaitedOrder;
    stopAwaiting();
    // The wait has ended either way; if rankRows still gives false, the rows stay as they are.
    if (rankRows(column))
        sortRanked(column, order);
}

bool MyFilterModel::sourceInIdOrder() const
{
    // The answer is cached until forgetRanks clears it on a change of the source.
    if (idOrdered < 0) {
        const QAbstractItemModel *model = sourceModel();
        const int rows = model ? model->rowCount() : 0;
        // A model without columns is never in id order; one with columns but no rows counts as
        // ordered.
        bool ordered = model && model->columnCount() > 0;
        qlonglong previous = 0;
        for (int row = 0; row < rows && ordered; ++row) {
            bool isNumber = false;
            const qlonglong id = model->index(row, 0).data().toLongLong(&isNumber);
            // Ids must fall strictly: 9, 7, 7 fails at the third row, and a non-numeric id fails
            // at once.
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
bool MyFilterModel::rankRows(int column)
{
    const int rows = sourceModel() && column >= 0 ? sourceModel()->rowCount() : 0;
    rankedColumn = column;
    if (column == 0 && sourceInIdOrder()) {
        // Example: three rows read with ids 9, 5, 2 get ranks 2, 1, 0, so ascending puts the last
        // read, id 2, first.
        ranks.resize(rows);
        for (int row = 0; row < rows; ++row)
            ranks[row] = rows - 1 - row;
        return true;
    }
    if (prepared && prepared->covers(column) && prepared->rowCount() == rows) {
        // Up to rowsRankedAtOnce rows the ranks come from ranksOf; above it, only from madeRanks,
        // which may not cover every row yet.
        const bool wait = rows <= rowsRankedAtOnce;
        ranks = wait ? prepared->ranksOf(column) : prepared->madeRanks(column);
        // With few rows and ranks still short, the ranks are made below from the values instead.
        if (ranks.size() == rows)
            return true;
        if (!wait) {
            // The column is left unranked, so the caller waits for the prepared ranks.
            ranks.clear();
            rankedColumn = -1;
            return false;
        }
    }
    // Without usable prepared ranks, each cell becomes a SortValue and is ranked here, on this
    // thread.
    QVector<SortValue> values;
    values.reserve(rows);
    for (int row = 0; row < rows; ++row)
        values << SortValue::of(sourceModel()->index(row, column).data());
    ranks = ranking.ranks(values);
    return true;
}

static bool containsText(const QAbstractItemModel *model, int row, int column, const QString &text)
{
    // An empty criterion passes every row; otherwise both texts are folded the same way, so
    // matching follows foldForSearch.
    return text.isEmpty() || foldForSearch(model->index(row, column).data().toString()).contains(foldForSearch(text));
}

bool MyFilterModel::acceptsRow(int sourceRow) const
{
    const QAbstractItemModel *model = sourceModel();
    // The name criterion is matched against column 1, the profession criterion against column 5.
    if (!containsText(model, sourceRow, 1, nameText) || !containsText(model, sourceRow, 5, professionText))
        return false;
    // The dates filter only when both bounds are set; the range is inclusive, so from 1 March to
    // 31 March keeps a row issued 31 March, and a row without a readable date in column 2 fails.
    if (!fromDate.isValid() || !toDate.isValid())
        return true;
    const QDate issued = variantToDate(model->index(sourceRow, 2).data());
    return issued.isValid() && issued >= fromDate && issued <= toDate;
}

QVector<int> MyFilterModel::acceptedRows() const
{
    const int rows = sourceModel() ? sourceModel()->rowCount() : 0;
    QVector<int> accepted;
    accepted.reserve(rows);
    for (int row = 0; row < rows; ++row)
        if (acceptsRow(row))
            accepted << row;
    return accepted;
}
