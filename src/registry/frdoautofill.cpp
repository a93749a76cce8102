#include "registry/frdoautofill.h"

#include "core/dateparsing.h"
#include "core/logging.h"
#include "database/database_connection.h"

#include <QDate>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

namespace {

enum class Kind { Copy, Date, Sex };

struct Mapping
{
    const char *target;
    const char *source;
    Kind kind;
};

// In the order of the target names compared code unit by code unit (capitals first), which is
// the order of the UPDATE's assignments.
const Mapping mappings[] = {
    {"BirthDateFrdo", "birthDate", Kind::Date},
    {"DocNumber", "number", Kind::Copy},
    {"DocSerial", "serial", Kind::Copy},
    {"Frdo15", "qual", Kind::Copy},
    {"IssueDateFrdo", "issueDate", Kind::Date},
    {"ProfessionCodeFrdo", "professionCode", Kind::Copy},
    {"ProfessionNameFrdo", "professionName", Kind::Copy},
    {"RegNumberFrdo", "regNumber", Kind::Copy},
    {"SexIsMale", "fio3", Kind::Sex},
    {"StateDuplicate", "isDuplicate", Kind::Copy},
    {"fio1orig", "fio1", Kind::Copy},
    {"fio2orig", "fio2", Kind::Copy},
    {"fio3orig", "fio3", Kind::Copy},
};
const int mappingCount = int(sizeof(mappings) / sizeof(mappings[0]));

QString columnText(sqlite3_stmt *statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Column i of the SELECT is the source of assignment i of the UPDATE. The registry row as it
// stands joins in, so that a sex chosen by hand survives a patronymic that does not tell.
QString selectText()
{
    QStringList columns;
    for (const Mapping &mapping : mappings)
        columns << QStringLiteral("d.") + QLatin1String(mapping.source);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(", f.SexIsMale FROM SpoDocuments d LEFT JOIN SpoFrdo f ON f.spoId = d.spoId "
                            "WHERE d.spoId = :spoId;");
}

// A value as the Qt driver reads it, for the date reader.
QVariant columnValue(sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(statement, column));
    case SQLITE_NULL:
        return QVariant(QVariant::String);
    default:
        return QVariant(columnText(statement, column));
    }
}

QString updateText()
{
    QStringList assignments;
    for (const Mapping &mapping : mappings)
        assignments << QStringLiteral("%1=:%1").arg(QLatin1String(mapping.target));
    return QStringLiteral("UPDATE SpoFrdo SET ") + assignments.join(QLatin1Char(','))
           + QStringLiteral(" WHERE spoId=:spoId;");
}

}

FrdoAutoFill::FrdoAutoFill() : db(sqliteHandle(QSqlDatabase::database()))
{
    prepared = db
               && prepare(&insertRow, QStringLiteral("INSERT INTO SpoFrdo (spoId) SELECT :spoId WHERE NOT EXISTS "
                                                    "(SELECT 1 FROM SpoFrdo WHERE spoId = :spoId2);"))
               && prepare(&selectDocument, selectText()) && prepare(&update, updateText());
    if (!prepared)
        error = QStringLiteral("Таблица данных ФРДО недоступна.");
}

FrdoAutoFill::~FrdoAutoFill()
{
    for (sqlite3_stmt *statement : {insertRow, selectDocument, update})
        sqlite3_finalize(statement);
}

bool FrdoAutoFill::prepare(sqlite3_stmt **statement, const QString &sql)
{
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, statement, nullptr) == SQLITE_OK)
        return true;
    zvDebug() << sqlite3_errmsg(db) << " " << sql;
    return false;
}

QString FrdoAutoFill::errorText() const
{
    return error;
}

// Through SQLite's C API: a selection of 50,000 records is not slowed by the driver's copies of
// every value; the values copied as read keep their stored type.
bool FrdoAutoFill::fill(int id)
{
    if (!prepared)
        return false;
    sqlite3_bind_int(insertRow, 1, id);
    sqlite3_bind_int(insertRow, 2, id);
    if (!step(insertRow, SQLITE_DONE))
        return false;
    sqlite3_bind_int(selectDocument, 1, id);
    const int found = sqlite3_step(selectDocument);
    // A document gone meanwhile leaves the empty registry row and nothing else.
    if (found == SQLITE_DONE) {
        sqlite3_reset(selectDocument);
        return true;
    }
    if (found != SQLITE_ROW)
        return fail(selectDocument);
    const bool bound = bindUpdate(id);
    sqlite3_reset(selectDocument);
    return bound && step(update, SQLITE_DONE);
}

bool FrdoAutoFill::bindUpdate(int id)
{
    bool ok = true;
    for (int i = 0; i < mappingCount && ok; ++i) {
        switch (mappings[i].kind) {
        case Kind::Copy:
            ok = sqlite3_bind_value(update, i + 1, sqlite3_column_value(selectDocument, i)) == SQLITE_OK;
            break;
        case Kind::Date: {
            // An invalid date is stored as NULL, a valid one as yyyy-MM-dd.
            const QDate date = variantToDate(columnValue(selectDocument, i));
            ok = date.isValid() ? sqlite3_bind_text(update, i + 1, date.toString(Qt::ISODate).toUtf8().constData(), -1,
                                                    SQLITE_TRANSIENT) == SQLITE_OK
                                : sqlite3_bind_null(update, i + 1) == SQLITE_OK;
            break;
        }
        case Kind::Sex: {
            const int sex = sexOf(columnText(selectDocument, i));
            ok = sqlite3_bind_int(update, i + 1, sex != 0 ? sex : sqlite3_column_int(selectDocument, mappingCount))
                 == SQLITE_OK;
            break;
        }
        }
    }
    ok = ok && sqlite3_bind_int(update, mappingCount + 1, id) == SQLITE_OK;
    if (!ok)
        error = QString::fromUtf8(sqlite3_errmsg(db));
    return ok;
}

bool FrdoAutoFill::step(sqlite3_stmt *statement, int expected)
{
    if (sqlite3_step(statement) != expected)
        return fail(statement);
    sqlite3_reset(statement);
    return true;
}

bool FrdoAutoFill::fail(sqlite3_stmt *statement)
{
    error = QString::fromUtf8(sqlite3_errmsg(db));
    zvDebug() << error << " " << sqlite3_sql(statement);
    sqlite3_reset(statement);
    return false;
}

// A woman's patronymic ends in "а" (-вна, -чна); official records are often typed in capitals.
int FrdoAutoFill::sexOf(const QString &patronymic)
{
    const QString trimmed = patronymic.trimmed();
    if (trimmed.isEmpty())
        return 0;
    return trimmed.at(trimmed.size() - 1).toLower() == QChar(0x0430) ? -1 : 1;
}
