#include "modules/DocumentsTableAbstract/documentrowsmodel.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"

#include <sqlite3.h>

DocumentRowsModel::DocumentRowsModel(const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent), table(tableName)
{
}

QString DocumentRowsModel::tableName() const
{
    return table;
}

void DocumentRowsModel::appendCell(void *statementHandle, int column)
{
    auto *statement = static_cast<sqlite3_stmt *>(statementHandle);
    Cell cell;
    cell.type = sqlite3_column_type(statement, column);
    if (cell.type == SQLITE_INTEGER) {
        cell.integer = sqlite3_column_int64(statement, column);
    } else if (cell.type == SQLITE_FLOAT) {
        cell.real = sqlite3_column_double(statement, column);
    } else if (cell.type != SQLITE_NULL) {
        const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
        cell.offset = text.size();
        cell.length = sqlite3_column_bytes(statement, column);
        text.append(value, cell.length);
    }
    cells.push_back(cell);
}

// A failed read leaves the model empty; the reason goes to the log.
bool DocumentRowsModel::select()
{
    Database::init();
    beginResetModel();
    // A reload holds about as much as the last one.
    const size_t lastCells = cells.size();
    const int lastText = text.size();
    cells.clear();
    text.clear();
    cells.reserve(lastCells + lastCells / 8);
    text.reserve(lastText + lastText / 8);
    rows = 0;
    sqlite3 *db = sqliteHandle(QSqlDatabase::database());
    sqlite3_stmt *statement = nullptr;
    // Newest record first, the list's order at start: its first sort then moves nothing.
    const QByteArray sql = QStringLiteral("SELECT * FROM %1 ORDER BY 1 DESC").arg(table).toUtf8();
    bool ok = db && sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
    if (ok) {
        const int count = sqlite3_column_count(statement);
        columns.clear();
        for (int column = 0; column < count; ++column)
            columns << QString::fromUtf8(sqlite3_column_name(statement, column));
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            for (int column = 0; column < count; ++column)
                appendCell(statement, column);
            ++rows;
        }
        ok = step == SQLITE_DONE;
    }
    if (!ok) {
        zvDebug() << "Cannot read " << table << ": " << (db ? sqlite3_errmsg(db) : "no database");
        cells.clear();
        text.clear();
        rows = 0;
    }
    sqlite3_finalize(statement);
    endResetModel();
    return ok;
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
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) || index.row() >= rows
        || index.column() >= columns.size())
        return QVariant();
    const Cell &cell = cellAt(index.row(), index.column());
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(cell.integer);
    case SQLITE_FLOAT:
        return QVariant(cell.real);
    case SQLITE_NULL:
        // As the Qt driver gives it: a null text, shown and sorted as empty.
        return QVariant(QVariant::String);
    default:
        return QVariant(QString::fromUtf8(text.constData() + cell.offset, cell.length));
    }
}

const DocumentRowsModel::Cell &DocumentRowsModel::cellAt(int row, int column) const
{
    return cells[size_t(row) * size_t(columns.size()) + size_t(column)];
}

QByteArray DocumentRowsModel::storedUtf8(int row, int column) const
{
    const Cell &cell = cellAt(row, column);
    if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB)
        return QByteArray::fromRawData(text.constData() + cell.offset, cell.length);
    return data(index(row, column)).toString().toUtf8();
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
