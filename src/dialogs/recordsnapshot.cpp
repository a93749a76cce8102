/*
 * Takes an in-memory copy of one document: every row carrying its spoId from each table in
 * Database::tables() that has that column. Callers may edit the copy with updateRow and
 * removeRows. restore then writes it back inside the savepoint "restoreRecord": for each taken
 * table, in the order taken, it deletes the document's rows and re-inserts the saved ones. Any
 * failed step returns before the commit. Only a snapshot whose every query succeeded can be
 * restored.
 */
#include "dialogs/recordsnapshot.h"

#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "database/database_trouble.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Any table that has this column is treated as part of a document.
const QString documentColumn = QStringLiteral("spoId");

QStringList tablesOfADocument()
{
    QStringList names;
    for (const DBTable &table : Database::tables()) {
        if (table.column(documentColumn))
            names.append(table.name);
    }
    return names;
}

bool run(QSqlQuery &query, QString *errorText)
{
    if (query.exec())
        return true;
    // errorText may be null, in which case the failure is only reported by the return value.
    if (errorText)
        *errorText = writeFailureText(QSqlDatabase::database(), query.lastError());
    return false;
}

bool insertRow(const QString &table, const QSqlRecord &row, QString *errorText)
{
    QStringList columns;
    QStringList places;
    for (int i = 0; i < row.count(); ++i) {
        // Column names are double-quoted, and the values are bound below, one "?" per field in the
        // same order.
        columns.append(QLatin1Char('"') + row.fieldName(i) + QLatin1Char('"'));
        places.append(QStringLiteral("?"));
    }
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3);")
                      .arg(table, columns.join(QLatin1Char(',')), places.join(QLatin1Char(','))));
    for (int i = 0; i < row.count(); ++i)
        query.addBindValue(row.value(i));
    return run(query, errorText);
}

}

RecordSnapshot RecordSnapshot::take(int spoId)
{
    RecordSnapshot snapshot;
    snapshot.spoId = spoId;
    // An id below 1 gives an invalid snapshot with no tables.
    if (spoId < 1)
        return snapshot;
    for (const QString &table : tablesOfADocument()) {
        QSqlQuery query(QSqlDatabase::database());
        query.setForwardOnly(true);
        query.prepare(QStringLiteral("SELECT * FROM \"%1\" WHERE spoId = ?;").arg(table));
        query.addBindValue(spoId);
        // A failed select leaves valid false, so restore refuses even the tables that were already
        // taken.
        if (!query.exec())
            return snapshot;
        QList<QSqlRecord> rows;
        while (query.next())
            rows.append(query.record());
        snapshot.tables.append(qMakePair(table, rows));
    }
    snapshot.valid = true;
    return snapshot;
}

bool RecordSnapshot::isValid() const
{
    return valid;
}

QList<QSqlRecord> RecordSnapshot::rowsOf(const QString &table) const
{
    // The first table of that name wins; a table that was not taken gives an empty list.
    for (const auto &taken : tables) {
        if (taken.first == table)
            return taken.second;
    }
    return {};
}

QList<QSqlRecord> *RecordSnapshot::rowsIn(const QString &table)
{
    for (auto &taken : tables) {
        if (taken.first == table)
            return &taken.second;
    }
    return nullptr;
}

// The key is a table's first column.
void RecordSnapshot::updateRow(const QString &table, const QVariant &key, const QSqlRecord &changed)
{
    QList<QSqlRecord> *rows = rowsIn(table);
    // A table that was not taken gives null, and the loop then does nothing.
    for (int row = 0; rows && row < rows->size(); ++row) {
        QSqlRecord &taken = (*rows)[row];
        // Empty records are skipped. Every row whose first column equals key is updated, not only
        // the first one.
        if (taken.isEmpty() || taken.value(0) != key)
            continue;
        for (int field = 0; field < changed.count(); ++field) {
            // Only generated fields whose name exists in the taken row are copied; other columns
            // of changed are ignored.
            if (changed.isGenerated(field) && taken.indexOf(changed.fieldName(field)) >= 0)
                taken.setValue(changed.fieldName(field), changed.value(field));
        }
    }
}

void RecordSnapshot::removeRows(const QString &table, const QString &column, const QVariant &value)
{
    if (QList<QSqlRecord> *rows = rowsIn(table)) {
        // remove_if followed by erase drops every row whose column equals value; a table that was
        // not taken is left alone.
        rows->erase(std::remove_if(rows->begin(), rows->end(),
                                   [&](const QSqlRecord &row) { return row.value(column) == value; }),
                    rows->end());
    }
}

bool RecordSnapshot::restore(QString *errorText) const
{
    if (!valid)
        return false;
    SqlSavepoint savepoint(QStringLiteral("restoreRecord"));
    if (!savepoint.isOpen()) {
        if (errorText)
            *errorText = savepoint.errorText();
        return false;
    }
    for (const auto &table : tables) {
        QSqlQuery remove(QSqlDatabase::database());
        // All current rows of the document are deleted before the saved ones are inserted, so rows
        // added since the snapshot was taken disappear.
        remove.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE spoId = ?;").arg(table.first));
        remove.addBindValue(spoId);
        if (!run(remove, errorText))
            return false;
        for (const QSqlRecord &row : table.second) {
            if (!insertRow(table.first, row, errorText))
                return false;
        }
    }
    // Only a successful commit makes the restore count; a failed commit fills errorText from the
    // savepoint.
    if (savepoint.commit())
        return true;
    if (errorText)
        *errorText = savepoint.errorText();
    return false;
}
