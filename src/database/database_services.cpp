// The static services through which the rest of the program reaches the database.
#include "database.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "database_closestamp.h"
#include "database_connection.h"
#include "database_damagewatch.h"

#include <QMap>
#include <QMessageBox>
#include <QSettings>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlTableModel>

#include <algorithm>

// The caller owns the returned query and must delete it. It is returned even when exec failed,
// after the error is logged, and its next() then yields no rows.
QSqlQuery *Database::query(const QString &sql)
{
    init();
    auto *result = new QSqlQuery(QSqlDatabase::database());
    if (!result->exec(sql))
        zvDebug() << result->lastError().text() << " " << sql;
    return result;
}

bool Database::exec(QSqlQuery &query)
{
    // Logs the driver's error together with the SQL text; the query keeps its error for the
    // caller.
    if (query.exec())
        return true;
    zvDebug() << query.lastError().text() << " " << query.lastQuery();
    return false;
}

// The key is matched with LIKE: Latin case does not matter and "_" stands for any one character.
QString Database::variable(const QString &name)
{
    init();
    QSqlQuery query(QSqlDatabase::database());
    // Only the first matching row is read; a name holding "_" or "%" may match several rows.
    query.prepare(QStringLiteral("SELECT value FROM Variables WHERE name LIKE ?;"));
    query.addBindValue(name);
    if (exec(query) && query.next())
        return query.value(0).toString();
    return QString();
}

bool Database::setVariable(const QString &name, const QString &value)
{
    init();
    QSqlQuery query(QSqlDatabase::database());
    // The values fill the columns in table order (Name, Value). An existing row is replaced
    // because Name is the table's primary key.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO Variables VALUES(?, ?);"));
    query.addBindValue(name);
    query.addBindValue(value);
    return exec(query);
}

QString Database::mainTable()
{
    // The map is walked in table-name order and the first flagged table wins; in the registry only
    // SpoDocuments is flagged.
    for (const DBTable &table : tables())
        if (table.isMainTable)
            return table.name;
    return QString();
}

QString Database::mainPrimaryKeyName()
{
    if (_instance)
        return _instance->_mainPrimaryKeyName;
    // Without an instance, the main table's sequence column is returned; a missing main table
    // gives an empty name.
    return tables().value(mainTable()).sequence_col;
}

QStringList Database::additionalTables()
{
    QStringList names;
    for (const DBTable &table : tables())
        if (table.isAdditionalTable)
            names << table.name;
    return names;
}

QString Database::columnList(const QString &tableName, bool all)
{
    const auto found = tables().constFind(tableName);
    // An unknown table gives an empty string and a log line.
    if (found == tables().constEnd()) {
        zvDebug() << "No such table " << tableName;
        return QString();
    }
    QStringList names;
    for (const DBColumn &column : found->columns)
        if (all || column.copyOnDuplicate)
            names << column.name;
    return names.join(QStringLiteral(", "));
}

QSqlTableModel *Database::tableModel(const QString &tableName)
{
    init();
    // The reference into _models stores a new model under its name with one lookup; later calls
    // return that same object.
    QSqlTableModel *&model = _instance->_models[tableName];
    if (!model) {
        model = new QSqlTableModel(nullptr, QSqlDatabase::database());
        model->setTable(tableName);
    }
    return model;
}

void Database::clearModelCache()
{
    // Models are moved to _retiredModels rather than deleted here; the next tableModel call builds
    // new ones.
    _retiredModels << _models.values();
    _models.clear();
}

// Values of a column as offered in combo boxes: most used first, or alphabetical.
QStringList Database::distinctValues(const QString &tableName, const QString &columnName, int limit,
                                     bool alphabetical)
{
    // SQLite counts the stored values; the few distinct ones are trimmed and merged here, so
    // values that differ only in surrounding blanks count as one, as they are offered.
    QMap<QString, int> counts;
    // columnName and tableName go into the SQL as text, so they must be plain identifiers.
    QSqlQuery *rows =
        query(QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1").arg(columnName, tableName));
    while (rows->next()) {
        // Rows " a" counted 2 and "a" counted 3 merge into "a" with 5. Empty or blank values are
        // dropped.
        const QString value = rows->value(0).toString().trimmed();
        if (!value.isEmpty())
            counts[value] += rows->value(1).toInt();
    }
    delete rows;

    QList<DistinctValue> values;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        values.append({it.key(), it.value()});
    // stable_sort keeps the map's key order among ties. Values with equal counts, or equal when
    // lower-cased, stay in that order.
    if (alphabetical)
        std::stable_sort(values.begin(), values.end(), [](const DistinctValue &a, const DistinctValue &b) {
            return a.value.toLower() < b.value.toLower();
        });
    else
        std::stable_sort(values.begin(), values.end(),
                         [](const DistinctValue &a, const DistinctValue &b) { return a.count > b.count; });

    QStringList result;
    for (const DistinctValue &value : values) {
        // A limit of zero or less means no limit.
        if (limit > 0 && result.size() >= limit)
            break;
        result << value.value;
    }
    return result;
}

void Database::checkLastStartedVersion()
{
    QSettings *settings = userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    const QString lastVersion = settings->value(QStringLiteral("last_started_version"), QString()).toString();
    // An empty stored version, as at a first start, also counts as an update.
    const bool updated = lastVersion != ProductTypeInfo::versionString();
    // The notice is shown only after an update, and only when a custom dataPath is set.
    const bool customDataPath = updated && !settings->value(QStringLiteral("dataPath"), QString()).toString().isEmpty();
    // The new version is stored and synced before the dialog, so a later start with the same
    // version shows no notice.
    settings->setValue(QStringLiteral("last_started_version"), ProductTypeInfo::versionString());
    settings->endGroup();
    settings->sync();
    if (!customDataPath)
        return;
    QMessageBox::information(
        nullptr, QStringLiteral("Внимание!"),
        QStringLiteral("Похоже, что вы установили новую версию программы и у вас прописан нестандартный путь к "
                       "файлам настроек и шаблонов.\nДля того, чтобы программа использовала актуальные шаблоны, "
                       "необходимо зайти в Инструменты - Настройки программы -  Расположение файлов и нажать на "
                       "кнопку 'Восстановит шаблоны по умолчанию'"));
}

void Database::close()
{
    // The false argument keeps a closed connection closed. An unregistered name gives an invalid
    // handle, and then nothing is done.
    QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    if (!db.isValid())
        return;
    QString error;
    // A transaction still open is committed before closing, or rolled back if the commit fails.
    if (transactionIsOpen(db) && !commitOrRollBack(db, &error))
        zvDebug() << "Commit at close failed: " << error;
    db.close();
}

// The settings files go last (written, then freed): a log line would open them again.
void Database::release()
{
    if (!_instance)
        return;
    close();
    // A file SQLite called malformed at any point of the run is checked whole at the next start.
    if (_instance->_soundAtStart && !damageReported())
        rememberCleanClose(databaseFilePath(), _instance->_checkHistory);
    delete _instance;
    // With _instance cleared, tables() and mainPrimaryKeyName() fall back to the built-in registry
    // from here on.
    _instance = nullptr;
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    releaseSettings();
}
