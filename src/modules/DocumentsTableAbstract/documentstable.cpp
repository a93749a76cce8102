#include "modules/DocumentsTableAbstract/documentstable.h"

#include "core/dateparsing.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/myfiltermodel.h"
#include "registry/frdoautofill.h"

#include <QHeaderView>
#include <QMessageBox>
#include <QScopedPointer>
#include <QSqlError>
#include <QSqlQuery>

#include <memory>

namespace {

const int nameColumn = 1;
const int issueDateColumn = 2;
const int professionColumn = 5;

}

DocumentsTable::DocumentsTable(QWidget *parent) : DocumentsTableAbstract(parent)
{
    initModel();
}

void DocumentsTable::initModel()
{
    sourceModel = new DocumentRowsModel(QStringLiteral("ViewSpoDocuments"), this);
    sourceModel->select();
    auto *sorter = new MyFilterModel(this);
    connect(sorter, &MyFilterModel::sortAboutToStart, this, &DocumentsTable::showEveryRow);
    connect(sorter, &MyFilterModel::sortFinished, this, [this] { applyCriteria(currentFilter); });
    proxyModel = sorter;
    proxyModel->setSourceModel(sourceModel);
    // Any change of the rows or their order makes the order read anew.
    connect(proxyModel, &QAbstractItemModel::modelReset, this, [this] { sourceRowsInOrder.clear(); });
    connect(proxyModel, &QAbstractItemModel::layoutChanged, this, [this] { sourceRowsInOrder.clear(); });
    connect(proxyModel, &QAbstractItemModel::rowsInserted, this, [this] { sourceRowsInOrder.clear(); });
    connect(proxyModel, &QAbstractItemModel::rowsRemoved, this, [this] { sourceRowsInOrder.clear(); });
    const QStringList headers{QStringLiteral("docID"), QStringLiteral("ФИО"), QStringLiteral("Дата выдачи"),
                              QStringLiteral("Номер"), QStringLiteral("Рег номер"),
                              QStringLiteral("Профессия\\специальность"), QStringLiteral("Дата изменения")};
    for (int column = 0; column < headers.size(); ++column)
        proxyModel->setHeaderData(column, Qt::Horizontal, headers.at(column), Qt::EditRole);
    connect(sourceModel, &QAbstractItemModel::modelReset, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::dataChanged, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::rowsRemoved, this, &DocumentsTable::forgetMatchData);
    connect(sourceModel, &QAbstractItemModel::layoutChanged, this, &DocumentsTable::forgetMatchData);
    DocumentsTableAbstract::initModel();
    // Widths for a first start; the user's own come from the settings afterwards.
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    const int widths[] = {0, 210, 85, 70, 70, 180, 100};
    for (int column = 1; column < proxyModel->columnCount() && column < 7; ++column)
        setColumnWidth(column, widths[column]);
}

void DocumentsTable::forgetMatchData()
{
    matchData.clear();
}

const QVector<int> &DocumentsTable::sourceRowsInViewOrder()
{
    const int rows = proxyModel->rowCount();
    if (sourceRowsInOrder.size() != rows) {
        sourceRowsInOrder.resize(rows);
        for (int row = 0; row < rows; ++row)
            sourceRowsInOrder[row] = proxyModel->mapToSource(proxyModel->index(row, 0)).row();
    }
    return sourceRowsInOrder;
}

// Rows fetched since the last filter are read on top of what is known.
void DocumentsTable::readMatchData()
{
    const int rows = sourceModel->rowCount();
    const int known = matchData.size();
    if (known > rows)
        matchData.clear();
    matchData.resize(rows);
    for (int row = qMin(known, rows); row < rows; ++row) {
        RowMatchData &data = matchData[row];
        data.name = sourceModel->index(row, nameColumn).data().toString().toCaseFolded();
        data.profession = sourceModel->index(row, professionColumn).data().toString().toCaseFolded();
        data.issued = variantToDate(sourceModel->index(row, issueDateColumn).data());
    }
}

void DocumentsTable::onFiltersChanged(FilterListType filterList)
{
    if (!qobject_cast<MyFilterModel *>(model()))
        return;
    currentFilter = filterList;
    applyCriteria(filterList);
    clearSelectionAndNotify();
}

// While the rows are sorted none is hidden: the header would follow each hidden row through
// the move one by one, a second for 25,000 rows. The criteria then hide them in their new places.
void DocumentsTable::showEveryRow()
{
    showOnlyRows(QVector<bool>(proxyModel->rowCount(), true));
}

// One pass decides every row; the view is touched only where a row changes state.
void DocumentsTable::applyCriteria(const FilterListType &filterList)
{
    QString name;
    QString profession;
    QDate from;
    QDate to;
    for (const auto &pair : filterList) {
        if (pair.first == QLatin1String("fio"))
            name = pair.second.toString().toCaseFolded();
        else if (pair.first == QLatin1String("prof"))
            profession = pair.second.toString().toCaseFolded();
        else if (pair.first == QLatin1String("dateFrom"))
            from = pair.second.toDate();
        else if (pair.first == QLatin1String("dateTo"))
            to = pair.second.toDate();
    }
    const bool byDate = from.isValid() && to.isValid();

    const int rows = proxyModel->rowCount();
    QVector<bool> visible(rows, true);
    const bool narrows = byDate || !name.isEmpty() || !profession.isEmpty();
    if (narrows)
        readMatchData();
    const QVector<int> &sourceRows = narrows ? sourceRowsInViewOrder() : QVector<int>();
    for (int row = 0; narrows && row < rows; ++row) {
        const RowMatchData &data = matchData.at(sourceRows.at(row));
        if (!name.isEmpty() && !data.name.contains(name))
            visible[row] = false;
        else if (byDate && (!data.issued.isValid() || data.issued < from || data.issued > to))
            visible[row] = false;
        else if (!profession.isEmpty() && !data.profession.contains(profession))
            visible[row] = false;
    }
    showOnlyRows(visible);
}

bool DocumentsTable::confirmBlankType(ReportList::ReportType type, int sqlDocId)
{
    QScopedPointer<QSqlQuery> query(
        Database::query(QStringLiteral("SELECT isExcellent FROM SpoDocuments WHERE spoId=%1;").arg(sqlDocId)));
    if (!query->next())
        return true;
    const bool excellent = query->value(QStringLiteral("isExcellent")).toBool();
    QString text;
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
    return FrdoAutoFill().fill(id);
}

bool DocumentsTable::autoFillFrdoVirtual(int id)
{
    return autoFillFrdo(id);
}

// One set of prepared statements for the whole selection.
std::function<bool(int)> DocumentsTable::autoFillFrdoRunVirtual()
{
    auto fill = std::make_shared<FrdoAutoFill>();
    return [fill](int id) { return fill->fill(id); };
}

bool DocumentsTable::deleteRecords(QList<int> ids)
{
    if (ids.isEmpty())
        return true;
    SqlSavepoint savepoint(QStringLiteral("deleteDocuments"));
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
    query.prepare(QStringLiteral("INSERT INTO SpoDocuments (       fio1, ") + columns
                  + QStringLiteral(") SELECT 'КОПИЯ ' || IFNULL(fio1,''), ") + columns
                  + QStringLiteral(" FROM SpoDocuments WHERE spoId = :spoId;"));
    query.bindValue(QStringLiteral(":spoId"), id);
    if (!Database::exec(query) || query.numRowsAffected() != 1)
        return -1;
    return query.lastInsertId().toInt();
}

bool DocumentsTable::copyDetails(int fromId, int toId)
{
    SqlSavepoint savepoint(QStringLiteral("copyDocumentDetails"));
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
        if (!Database::exec(subjects))
            return false;
    }
    return true;
}
