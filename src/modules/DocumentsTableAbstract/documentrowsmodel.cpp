#include "modules/DocumentsTableAbstract/documentrowsmodel.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"

#include <sqlite3.h>

DocumentRowsModel::DocumentRowsModel(const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent), table(tableName), stored(std::make_shared<StoredRows>())
{
}

QString DocumentRowsModel::tableName() const
{
    return table;
}

std::shared_ptr<const StoredRows> DocumentRowsModel::storedRows() const
{
    return stored;
}

// A failed read leaves the model empty; the reason goes to the log.
bool DocumentRowsModel::select()
{
    Database::init();
    beginResetModel();
    // Rows still read by someone else (a search being folded) stay theirs; otherwise their room is reused.
    const std::shared_ptr<StoredRows> reading = stored.use_count() == 1 ? stored : std::make_shared<StoredRows>();
    sqlite3 *db = sqliteHandle(QSqlDatabase::database());
    sqlite3_stmt *statement = nullptr;
    // Newest record first, the list's order at start: its first sort then moves nothing.
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1 DESC").arg(table).toUtf8();
    bool ok = db && sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
    const int count = ok ? sqlite3_column_count(statement) : 0;
    reading->startReading(count, *stored);
    if (ok) {
        columns.clear();
        for (int column = 0; column < count; ++column)
            columns << QString::fromUtf8(sqlite3_column_name(statement, column));
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW)
            reading->appendRow(statement);
        ok = step == SQLITE_DONE;
    }
    if (!ok) {
        zvDebug() << "Cannot read " << table << ": " << (db ? sqlite3_errmsg(db) : "no database");
        reading->clear();
    }
    sqlite3_finalize(statement);
    stored = reading;
    rows = stored->rowCount();
    endResetModel();
    return ok;
}

QModelIndex DocumentRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    const bool inside = !parent.isValid() && row >= 0 && column >= 0 && row < rows && column < columns.size();
    return inside ? createIndex(row, column) : QModelIndex();
}

int DocumentRowsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : rows;
}

int DocumentRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columns.size();
}

QVariant DocumentRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= stored->rowCount()
        || index.column() >= stored->columnCount())
        return QVariant();
    return stored->value(index.row(), index.column());
}

QVariant DocumentRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const auto found = headers.constFind(section);
        if (found != headers.constEnd())
            return *found;
        return columns.value(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DocumentRowsModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || section < 0 || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    headers.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}
