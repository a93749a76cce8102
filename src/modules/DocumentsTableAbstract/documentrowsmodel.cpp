#include "modules/DocumentsTableAbstract/documentrowsmodel.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"

#include <QElapsedTimer>

#include <sqlite3.h>

#include <atomic>

namespace {

// A table that held fewer rows is read at once, in about 30 ms here; a larger one in steps.
const int rowsReadAtOnce = 32768;
// Rows of one statement within a step, and the time a step may take before the window's events.
const int rowsPerStatement = 4096;
const int stepMs = 15;

}

DocumentRowsModel::DocumentRowsModel(const QString &tableName, QObject *parent)
    : QAbstractTableModel(parent), table(tableName), stored(std::make_shared<StoredRows>())
{
    nextStep.setSingleShot(true);
    nextStep.setInterval(0);
    connect(&nextStep, &QTimer::timeout, this, &DocumentRowsModel::readNextSteps);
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
    stepped.reset();
    nextStep.stop();
    Database::init();
    beginResetModel();
    // Rows still read by someone else (a search being folded) stay theirs; otherwise their room is reused.
    const bool unheld = stored.use_count() == 1;
    // The count is read without ordering: a worker's last reads of the rows must be over before
    // they are filled again.
    std::atomic_thread_fence(std::memory_order_acquire);
    const std::shared_ptr<StoredRows> reading = unheld ? stored : std::make_shared<StoredRows>();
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

bool DocumentRowsModel::selectInSteps()
{
    if (rows < rowsReadAtOnce) {
        select();
        return true;
    }
    Database::init();
    // Read into rows of their own: the rows shown stay as they are until the read is done.
    stepped = std::make_unique<SteppedRead>();
    stepped->rows = std::make_shared<StoredRows>();
    nextStep.start();
    return false;
}

bool DocumentRowsModel::isReadingInSteps() const
{
    return stepped != nullptr;
}

void DocumentRowsModel::readNextSteps()
{
    if (!stepped)
        return;
    QElapsedTimer clock;
    clock.start();
    bool ok = true;
    bool readNow = false;
    while (ok && !stepped->finished && clock.elapsed() < stepMs) {
        ok = readStep(*stepped, rowsPerStatement, stepped->finished);
        readNow = true;
    }
    // Showing the rows read takes a step of its own.
    if (ok && readNow) {
        nextStep.start();
        return;
    }
    // Rows that cannot be read in steps (ids out of order, a failed step) are read at once.
    const std::unique_ptr<SteppedRead> read = std::move(stepped);
    if (ok)
        takeRows(read->rows, read->columns);
    else
        select();
    emit steppedReadFinished();
}

bool DocumentRowsModel::readStep(SteppedRead &read, int limit, bool &finished)
{
    sqlite3 *db = sqliteHandle(QSqlDatabase::database());
    if (!db)
        return false;
    const bool afterRowsRead = read.rows->rowCount() > 0;
    QString sql = QStringLiteral("SELECT * FROM %1").arg(table);
    if (afterRowsRead)
        sql += QStringLiteral(" WHERE \"%1\" < ?1").arg(QString(read.columns.value(0)).replace('"', QStringLiteral("\"\"")));
    sql += QStringLiteral(" ORDER BY 1 DESC LIMIT %1").arg(limit);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    bool ok = sqlite3_prepare_v2(db, utf8.constData(), -1, &statement, nullptr) == SQLITE_OK;
    const int count = ok ? sqlite3_column_count(statement) : 0;
    if (ok && !read.started) {
        for (int column = 0; column < count; ++column)
            read.columns << QString::fromUtf8(sqlite3_column_name(statement, column));
        read.rows->startReading(count, *stored);
        read.started = true;
    }
    ok = ok && count == read.columns.size() && count > 0
         && (!afterRowsRead || sqlite3_bind_int64(statement, 1, read.lastId) == SQLITE_OK);
    int rowsRead = 0;
    int step = SQLITE_DONE;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 id = sqlite3_column_int64(statement, 0);
        ok = sqlite3_column_type(statement, 0) == SQLITE_INTEGER && (read.rows->rowCount() == 0 || id < read.lastId);
        if (ok) {
            read.rows->appendRow(statement);
            read.lastId = id;
            ++rowsRead;
        }
    }
    ok = ok && step == SQLITE_DONE;
    sqlite3_finalize(statement);
    finished = rowsRead < limit;
    return ok;
}

void DocumentRowsModel::takeRows(std::shared_ptr<StoredRows> read, const QStringList &readColumns)
{
    beginResetModel();
    columns = readColumns;
    stored = std::move(read);
    rows = stored->rowCount();
    endResetModel();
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
