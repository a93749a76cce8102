/*
 * Reads export records straight from an SQLite prepared statement on the program's connection. The
 * constructor prepares the statement and binds the first parameter. next() steps it, and when a
 * run ends it asks the parameter callback for another text, resets the statement and rebinds, so
 * the rows of several runs follow one another. Cells of the current row are read only when asked
 * for, by column index, and each accessor converts the type in its own way. The first failure
 * fills the error text, and after that next() returns false.
 */
#include "exportquery.h"

#include "core/logging.h"
#include "database/database.h"
#include "database/database_connection.h"

#include <sqlite3.h>

#include <cmath>

// Wraps the single text in a callback that yields it once and then a null array, so runAgain stops
// after the first run: "x" gives "x", then null. A null text yields null at once, leaving the
// placeholder unbound.
ExportQuery::ExportQuery(const QString &sql, const QByteArray &textParameter)
    : ExportQuery(sql, [textParameter, given = false]() mutable {
          // `given` lives in the mutable lambda, so its state persists from one call to the next.
          const bool first = !given;
          given = true;
          return first ? textParameter : QByteArray();
      })
{
}

ExportQuery::ExportQuery(const QString &sql, const Parameters &parameters) : nextParameter(parameters)
{
    Database::init();
    sqlite3 *handle = sqliteHandle(QSqlDatabase::database());
    if (!handle) {
        error = QStringLiteral("База данных не открыта.");
        zvDebug() << error << " " << sql;
        return;
    }
    const QByteArray text = sql.toUtf8();
    // The first parameter is bound here, before any step, and a null one binds nothing.
    if (sqlite3_prepare_v2(handle, text.constData(), text.size(), &statement, nullptr) != SQLITE_OK
        || !bind(nextParameter())) {
        error = QString::fromUtf8(sqlite3_errmsg(handle));
        zvDebug() << error << " " << sql;
        // The statement is set back to null so that isActive() reports false and every accessor
        // returns empty.
        sqlite3_finalize(statement);
        statement = nullptr;
        return;
    }
    // The column count is the bound that hasColumn() checks.
    columns = sqlite3_column_count(statement);
}

ExportQuery::~ExportQuery()
{
    sqlite3_finalize(statement);
}

bool ExportQuery::isActive() const
{
    return statement != nullptr;
}

bool ExportQuery::next()
{
    if (!statement || !error.isEmpty())
        return false;
    int stepped = sqlite3_step(statement);
    // A run that ends moves on to the next parameter, and a run with no rows loops on to the one
    // after it.
    while (stepped == SQLITE_DONE && runAgain())
        stepped = sqlite3_step(statement);
    if (stepped == SQLITE_ROW) {
        // Counts across all runs, so the first row of the second run follows the last of the
        // first.
        ++position;
        return true;
    }
    if (stepped != SQLITE_DONE) {
        error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
        zvDebug() << error << " " << QString::fromUtf8(sqlite3_sql(statement));
    }
    return false;
}

bool ExportQuery::bind(const QByteArray &textParameter)
{
    // Kept as a member because SQLITE_STATIC makes SQLite use these bytes in place, so they must
    // live until the next bind replaces them.
    parameter = textParameter;
    return parameter.isNull()
           || sqlite3_bind_text(statement, 1, parameter.constData(), parameter.size(), SQLITE_STATIC) == SQLITE_OK;
}

bool ExportQuery::runAgain()
{
    const QByteArray next = nextParameter();
    if (next.isNull())
        return false;
    // A finished statement must be reset before it is rebound and stepped again.
    sqlite3_reset(statement);
    if (bind(next))
        return true;
    error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement)));
    zvDebug() << error << " " << QString::fromUtf8(sqlite3_sql(statement));
    return false;
}

int ExportQuery::recordNumber() const
{
    return position;
}

QString ExportQuery::errorText() const
{
    return error;
}

// This is a linear scan on every call, and the first match wins.
int ExportQuery::indexOf(const QString &name) const
{
    for (int index = 0; index < columns; ++index)
        if (name.compare(QString::fromUtf8(sqlite3_column_name(statement, index)), Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}

QVariant ExportQuery::value(int index) const
{
    if (!hasColumn(index))
        return QVariant();
    // SQLITE_TEXT falls to the default branch and is read through text().
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(statement, index)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, index));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, index)),
                                   sqlite3_column_bytes(statement, index)));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(text(index));
    }
}

QString ExportQuery::text(int index) const
{
    if (!hasColumn(index))
        return QString();
    // The text is fetched before the byte count, so the count is of the UTF-8 form.
    const char *stored = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
    return QString::fromUtf8(stored, sqlite3_column_bytes(statement, index));
}

std::string_view ExportQuery::utf8(int index) const
{
    if (!hasColumn(index))
        return std::string_view();
    const char *stored = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
    // A NULL column gives a null pointer and so an empty view.
    return stored ? std::string_view(stored, size_t(sqlite3_column_bytes(statement, index))) : std::string_view();
}

qint64 ExportQuery::integer(int index) const
{
    if (!hasColumn(index))
        return 0;
    switch (sqlite3_column_type(statement, index)) {
    case SQLITE_INTEGER:
        return sqlite3_column_int64(statement, index);
    case SQLITE_FLOAT: {
        const double stored = sqlite3_column_double(statement, index);
        // The bound keeps the cast within qint64, so 3.9 gives 3 while 1e19 and NaN give 0.
        return std::fabs(stored) < 9e18 ? qint64(stored) : 0;
    }
    case SQLITE_TEXT:
        // " 42 " gives 42, and "4a" gives 0.
        return text(index).trimmed().toLongLong();
    default:
        return 0;
    }
}

bool ExportQuery::hasColumn(int index) const
{
    return statement && index >= 0 && index < columns;
}
