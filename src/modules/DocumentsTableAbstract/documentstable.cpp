/*
 * Shows the rows of ViewSpoDocuments through a sorting proxy, filters them by name, profession and
 * issue-date range, and edits the SpoDocuments records behind them. A reset of the source model
 * drops the cached search and match data before the read, then restarts folding and ranking of the
 * new rows after it. applyCriteria builds one flag per source row, and showMatchedRowsInViewOrder
 * maps those flags through the proxy's order onto the view. currentFilter keeps the last criteria
 * so they can be reapplied once the flags have been dropped. Deleting and copying run inside
 * savepoints, so detail tables change together with their record.
 */
#include "modules/DocumentsTableAbstract/documentstable.h"

#include "core/dateparsing.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/myfiltermodel.h"
#include "modules/DocumentsTableAbstract/searchtext.h"
#include "modules/DocumentsTableAbstract/storeddatedelegate.h"
#include "registry/frdoautofill.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QScopedPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

// Source-model column indexes of the view, used for delegates, widths, search and ranking; column
// 0 is the id.
const int nameColumn = 1;
const int issueDateColumn = 2;
const int numberColumn = 3;
const int regNumberColumn = 4;
const int professionColumn = 5;
const int editDateColumn = 6;

}

DocumentsTable::DocumentsTable(QWidget *parent) : DocumentsTableAbstract(parent)
{
    initModel();
}

void DocumentsTable::initModel()
{
    sourceModel = new DocumentRowsModel(QStringLiteral("ViewSpoDocuments"), this);
    // This read happens before the reset signals below are connected, so startFoldingTexts is
    // called by hand further down for it.
    sourceModel->select();
    auto *sorter = new MyFilterModel(this);
    // While the rows are sorted the row header stays as it is; the criteria then show and hide
    // the rows in their new places.
    connect(sorter, &MyFilterModel::sortAboutToStart, this, &DocumentsTable::holdRowHeaderInPlace);
    // A finished sort changes which proxy row shows which source row, so visibility is worked out
    // again from the match flags in the new order.
    connect(sorter, &MyFilterModel::sortFinished, this, [this] {
        releaseRowHeader();
        showMatchedRowsInViewOrder();
    });
    // A sort waiting for its ranks shows that the list is busy, while the window goes on.
    connect(sorter, &MyFilterModel::awaitingRanks, this, [this](bool awaiting) {
        if (awaiting)
            viewport()->setCursor(Qt::BusyCursor);
        else
            viewport()->unsetCursor();
    });
    proxyModel = sorter;
    // The old texts are let go before a read, so the model can reuse their room; the new ones are
    // handed to the sorter before it sorts them again.
    connect(sourceModel, &QAbstractItemModel::modelAboutToBeReset, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::modelReset, this, &DocumentsTable::startFoldingTexts);
    proxyModel->setSourceModel(sourceModel);
    const QStringList headers{QStringLiteral("docID"), QStringLiteral("ФИО"), QStringLiteral("Дата выдачи"),
                              QStringLiteral("Номер"), QStringLiteral("Рег номер"),
                              QStringLiteral("Профессия\\специальность"), QStringLiteral("Дата изменения")};
    for (int column = 0; column < headers.size(); ++column)
        proxyModel->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    // Any change to the source rows makes the match flags and cached dates stale; emptying them
    // makes the next showMatchedRowsInViewOrder reapply the criteria, because the sizes no longer
    // agree.
    connect(sourceModel, &QAbstractItemModel::dataChanged, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::rowsRemoved, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::layoutChanged, this, &DocumentsTable::forgetMatchData);
    startFoldingTexts();
    DocumentsTableAbstract::initModel();
    // Widths for a first start; the user's own come from the settings afterwards.
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    setItemDelegateForColumn(issueDateColumn, new StoredDateDelegate(false, this));
    setItemDelegateForColumn(editDateColumn, new StoredDateDelegate(true, this));
    // Indexed by column; the loop starts at 1, so the id column keeps its width, and it stops at
    // the seventh column.
    const int widths[] = {0, 210, 85, 70, 70, 180, 130};
    for (int column = 1; column < proxyModel->columnCount() && column < 7; ++column)
        setColumnWidth(column, widths[column]);
}

void DocumentsTable::forgetMatchData()
{
    // The sorter drops its ranks first, since they were prepared from rows that are about to go.
    if (proxyModel)
        proxyModel->setPreparedRanks(nullptr);
    texts.clear();
    issued.clear();
    matched.clear();
}

// Folding the names takes longer than a keystroke may, and ordering them longer than a click:
// both start on workers as soon as the rows are read, so the first letter typed or the first
// click on a header after a load finds the work done or nearly so.
void DocumentsTable::startFoldingTexts()
{
    texts.start(sourceModel->storedRows(), {nameColumn, professionColumn});
    if (!proxyModel)
        return;
    // The column the list is sorted by first: the sorter orders the new rows by it at once.
    QVector<int> columns{nameColumn, professionColumn, editDateColumn, issueDateColumn, numberColumn,
                         regNumberColumn};
    // Example: when the list is sorted by column 6, the order becomes {6, 1, 5, 2, 3, 4}. A sort
    // column outside the list, such as the id, leaves the order unchanged.
    if (columns.removeOne(proxyModel->sortColumn()))
        columns.prepend(proxyModel->sortColumn());
    proxyModel->setPreparedRanks(std::make_shared<PreparedRanks>(sourceModel->storedRows(), columns));
}

// Holds the issue date of every source row, converted once and reused until the row count changes
// or forgetMatchData empties the cache. A value that does not convert gives an invalid date.
const QVector<QDate> &DocumentsTable::issueDates()
{
    const int rows = sourceModel->rowCount();
    if (issued.size() != rows) {
        issued.resize(rows);
        for (int row = 0; row < rows; ++row)
            issued[row] = variantToDate(sourceModel->index(row, issueDateColumn).data());
    }
    return issued;
}

void DocumentsTable::onFiltersChanged(FilterListType filterList)
{
    // Criteria apply only through MyFilterModel; with any other model the call is ignored and
    // currentFilter keeps its old value.
    if (!qobject_cast<MyFilterModel *>(model()))
        return;
    currentFilter = filterList;
    applyCriteria(filterList);
    clearSelectionAndNotify();
}

static QString searchedText(const QVariant &value)
{
    QString text = foldForSearch(value.toString());
    text.remove(QChar(0));
    return text;
}

// Each criterion narrows the records in one pass over its column; the view is then touched
// only where a row changes state.
void DocumentsTable::applyCriteria(const FilterListType &filterList)
{
    QString name;
    QString profession;
    QDate from;
    QDate to;
    // Unknown keys are ignored, and a key given twice keeps its last value.
    for (const auto &pair : filterList) {
        if (pair.first == QLatin1String("fio"))
            name = searchedText(pair.second);
        else if (pair.first == QLatin1String("prof"))
            profession = searchedText(pair.second);
        else if (pair.first == QLatin1String("dateFrom"))
            from = pair.second.toDate();
        else if (pair.first == QLatin1String("dateTo"))
            to = pair.second.toDate();
    }

    // Texts cleared by forgetMatchData are folded again before the search.
    if (!texts.isStarted())
        startFoldingTexts();
    const int rows = sourceModel->rowCount();
    // fill resizes the flags to the current source row count, so every source row starts matched
    // and each criterion only clears flags.
    matched.fill(true, rows);
    texts.keepRowsContaining(nameColumn, name, matched);
    texts.keepRowsContaining(professionColumn, profession, matched);
    // The date range counts only when both ends are valid. A row without a valid issue date is
    // then dropped, and both ends are inclusive: a range from 1 to 31 March keeps a row issued on
    // 31 March.
    if (from.isValid() && to.isValid()) {
        const QVector<QDate> &dates = issueDates();
        for (int row = 0; row < rows; ++row) {
            const QDate &date = dates.at(row);
            if (!date.isValid() || date < from || date > to)
                matched[row] = false;
        }
    }
    showMatchedRowsInViewOrder();
}

void DocumentsTable::showMatchedRowsInViewOrder()
{
    const int rows = proxyModel->rowCount();
    // Flags of another length are stale. Reapplying rebuilds them at the source row count and
    // calls back here, where this check then passes.
    if (matched.size() != sourceModel->rowCount()) {
        applyCriteria(currentFilter);
        return;
    }
    // Without a criterion every row shows, wherever it stands.
    if (!matched.contains(false)) {
        showAllRows();
        return;
    }
    // sourceRows maps each proxy row to its source row: if proxy row 0 shows source row 42, it is
    // visible when matched[42] is.
    const QVector<int> &sourceRows = proxyModel->sourceRows();
    QVector<bool> visible(rows);
    for (int row = 0; row < rows; ++row)
        visible[row] = matched.at(sourceRows.at(row));
    showOnlyRows(visible);
}

bool DocumentsTable::confirmBlankType(ReportList::ReportType type, int sqlDocId)
{
    QScopedPointer<QSqlQuery> query(
        Database::query(QStringLiteral("SELECT isExcellent FROM SpoDocuments WHERE spoId=%1;").arg(sqlDocId)));
    // When the document is not found, no question is asked and printing goes on.
    if (!query->next())
        return true;
    const bool excellent = query->value(QStringLiteral("isExcellent")).toBool();
    QString text;
    // Type 401 with an excellent record, or 404 with one that is not, asks the user to confirm;
    // any other pairing goes on without asking. Yes is the default button.
    if (type == ReportList::ReportType(401) && excellent)
        text = QStringLiteral("Несоответствие введённых данных \nи выбора бланка для печати! \n"
                              "Выбран бланк диплома без отличия. \nПродолжить?");
    else if (type == ReportList::ReportType(404) && !excellent)
        text = QStringLiteral("Несоответствие введённых данных \nи выбора бланка для печати! \n"
                              "Выбран бланк диплома с отличием. \nПродолжить?");
    if (text.isEmpty())
        return true;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text, QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

bool DocumentsTable::checkBlank(ReportList::ReportType type, int id)
{
    return confirmBlankType(type, id);
}

bool DocumentsTable::autoFillFrdo(int id)
{
    // A new FrdoAutoFill is made for each call; autoFillFrdoRunVirtual keeps one for many records.
    return FrdoAutoFill().fill(id);
}

bool DocumentsTable::autoFillFrdoVirtual(int id)
{
    return autoFillFrdo(id);
}

// One set of prepared statements for the whole selection.
std::function<bool(int)> DocumentsTable::autoFillFrdoRunVirtual()
{
    // The returned function captures the shared pointer, so the filler lives as long as any copy
    // of that function.
    auto fill = std::make_shared<FrdoAutoFill>();
    return [fill](int id) { return fill->fill(id); };
}

bool DocumentsTable::deleteRecords(QList<int> ids)
{
    // Nothing to delete counts as success, and no savepoint is opened.
    if (ids.isEmpty())
        return true;
    SqlSavepoint savepoint(QStringLiteral("deleteDocuments"));
    // The base records go first, then their modules and module subjects. Any failure returns
    // before commit, so the savepoint is never committed.
    if (!savepoint.isOpen() || !DocumentsTableAbstract::deleteRecords(ids))
        return false;
    const QString idList = idListText(ids);
    for (const QString &table : {QStringLiteral("ModuleDetails"), QStringLiteral("DMDetails")}) {
        QScopedPointer<QSqlQuery> query(
            Database::query(QStringLiteral("DELETE FROM %1 WHERE spoId IN %2").arg(table, idList)));
        if (query->lastError().isValid())
            return false;
    }
    return savepoint.commit();
}

int DocumentsTable::copyRecord(int id)
{
    const QString columns = Database::columnList(QStringLiteral("SpoDocuments"), false);
    QSqlQuery query(QSqlDatabase::database());
    // The copy takes the same column values, with fio1 prefixed. IFNULL stops a missing name from
    // turning the whole concatenation into NULL.
    query.prepare(QStringLiteral("INSERT INTO SpoDocuments (       fio1, ") + columns
                  + QStringLiteral(") SELECT 'КОПИЯ ' || IFNULL(fio1,''), ") + columns
                  + QStringLiteral(" FROM SpoDocuments WHERE spoId = :spoId;"));
    query.bindValue(QStringLiteral(":spoId"), id);
    // Anything other than exactly one inserted row is a failure, reported as -1; otherwise the new
    // row id is returned.
    if (!Database::exec(query) || query.numRowsAffected() != 1)
        return -1;
    return query.lastInsertId().toInt();
}

bool DocumentsTable::copyDetails(int fromId, int toId)
{
    SqlSavepoint savepoint(QStringLiteral("copyDocumentDetails"));
    // Steps run in short-circuit order: the base details, then the modules, and the commit only
    // when both copies succeeded.
    return savepoint.isOpen() && DocumentsTableAbstract::copyDetails(fromId, toId) && copyModules(fromId, toId)
           && savepoint.commit();
}

// Each module's subjects follow it to the module's new id.
bool DocumentsTable::copyModules(int fromId, int toId)
{
    QSqlQuery modules(QSqlDatabase::database());
    modules.prepare(QStringLiteral(" SELECT moduleId FROM ModuleDetails WHERE spoId = :spoId2;"));
    modules.bindValue(QStringLiteral(":spoId2"), fromId);
    if (!Database::exec(modules))
        return false;
    // All ids are read before the first insert, so the select over ModuleDetails has finished
    // before rows are added to that table.
    QList<int> moduleIds;
    while (modules.next())
        moduleIds << modules.value(0).toInt();

    for (int moduleId : moduleIds) {
        QSqlQuery module(QSqlDatabase::database());
        module.prepare(QStringLiteral(
            "INSERT INTO ModuleDetails (spoId, moduleName, moduleRate, moduleCount, moduleCountAudit, "
            "moduleExamCount)  SELECT                       :spoId1, moduleName, moduleRate, moduleCount, "
            "moduleCountAudit, moduleExamCount  FROM ModuleDetails WHERE moduleId = :moduleId;"));
        module.bindValue(QStringLiteral(":spoId1"), toId);
        module.bindValue(QStringLiteral(":moduleId"), moduleId);
        // Each module must copy as exactly one row, because its new id keys the subjects copied
        // next.
        if (!Database::exec(module) || module.numRowsAffected() != 1)
            return false;
        const int newModuleId = module.lastInsertId().toInt();

        QSqlQuery subjects(QSqlDatabase::database());
        subjects.prepare(QStringLiteral(
            "INSERT INTO DMDetails (spoId, moduleId, dmName, dmRate, dmCount, dmCountAudit)  SELECT              "
            "         :spoId1, :moduleId1, dmName, dmRate, dmCount, dmCountAudit  FROM DMDetails WHERE moduleId "
            "= :moduleId2;"));
        subjects.bindValue(QStringLiteral(":spoId1"), toId);
        subjects.bindValue(QStringLiteral(":moduleId1"), newModuleId);
        subjects.bindValue(QStringLiteral(":moduleId2"), moduleId);
        // A module without subjects copies no rows, and that is not a failure; only an error in
        // the statement fails the copy.
        if (!Database::exec(subjects))
            return false;
    }
    return true;
}
