/*
 * Test helpers for SQL. runSqlFile loads a script into the default connection. The query helpers
 * return errors as values instead of failing, so comparisons in tests show the error text.
 * SideConnection opens an extra named connection to a database file, optionally set to fail at
 * once on a lock, and scalarInFile and fillCourseworks work through it.
 */
#include "sqlhelpers.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QString failed(const QSqlQuery &query)
{
    return QStringLiteral("failed: ") + query.lastError().text();
}

// Side connections may be open side by side, so each gets a name of its own.
QString newConnectionName()
{
    static int count = 0;
    // Names run side1, side2, and so on, for the life of the process.
    return QStringLiteral("side%1").arg(++count);
}

QString optionsFor(SqlHelpers::SideConnection::LockWait wait)
{
    // A busy timeout of 0 makes SQLite report a locked database at once; otherwise the driver's
    // default options apply.
    return wait == SqlHelpers::SideConnection::FailAtOnceWhenLocked ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")
                                                                    : QString();
}

}

bool SqlHelpers::runSqlFile(const QString &path, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorText = file.errorString();
        return false;
    }
    // A statement ends at a semicolon followed by a newline. Lines starting with "--" are dropped,
    // and blocks left empty are skipped.
    const QStringList statements = QString::fromUtf8(file.readAll()).split(QStringLiteral(";\n"));
    for (const QString &statement : statements) {
        QString sql;
        for (const QString &line : statement.split(QLatin1Char('\n')))
            if (!line.startsWith(QLatin1String("--")))
                sql += line + QLatin1Char('\n');
        if (sql.trimmed().isEmpty())
            continue;
        QSqlQuery query;
        // Runs on the default connection and stops at the first failure; earlier statements stay
        // applied. The error includes the first 200 characters of the statement.
        if (!query.exec(sql)) {
            *errorText = query.lastError().text() + QStringLiteral(": ") + sql.left(200);
            return false;
        }
    }
    return true;
}

QString SqlHelpers::run(const QString &sql, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    // An empty string means success; on failure the text is the error followed by the statement.
    return query.exec(sql) ? QString() : query.lastError().text() + QStringLiteral(": ") + sql;
}

QStringList SqlHelpers::column(const QString &sql, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return {failed(query)};
    QStringList values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

QList<QVariantList> SqlHelpers::rows(const QString &sql, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return {{failed(query)}};
    QList<QVariantList> result;
    while (query.next()) {
        QVariantList row;
        // One value per column of the result, taken from the record of the current row.
        for (int i = 0; i < query.record().count(); ++i)
            row << query.value(i);
        result << row;
    }
    return result;
}

QList<QStringList> SqlHelpers::textRows(const QString &sql, const QSqlDatabase &db)
{
    QList<QStringList> result;
    // A failed query arrives here as a single row holding the "failed: …" text.
    for (const QVariantList &row : rows(sql, db)) {
        QStringList texts;
        for (const QVariant &value : row)
            texts << value.toString();
        result << texts;
    }
    return result;
}

QString SqlHelpers::scalar(const QString &sql, const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        return QStringLiteral("ERROR ") + query.lastError().databaseText();
    // Empty when the query returns no rows; a failure gives "ERROR " followed by the database's
    // own message.
    return query.next() ? query.value(0).toString() : QString();
}

SqlHelpers::SideConnection::SideConnection(const QString &databasePath, LockWait wait)
    : connection(newConnectionName(), databasePath, optionsFor(wait)), opened(connection.open())
{
}

bool SqlHelpers::SideConnection::isOpen() const
{
    return opened;
}

QString SqlHelpers::SideConnection::openError() const
{
    return connection.errorText();
}

QString SqlHelpers::SideConnection::run(const QString &sql)
{
    return SqlHelpers::run(sql, connection.db());
}

QList<QVariantList> SqlHelpers::SideConnection::rows(const QString &sql)
{
    return SqlHelpers::rows(sql, connection.db());
}

QString SqlHelpers::SideConnection::scalar(const QString &sql)
{
    return SqlHelpers::scalar(sql, connection.db());
}

QString SqlHelpers::scalarInFile(const QString &databasePath, const QString &sql, SideConnection::LockWait wait)
{
    // The temporary connection lives only until the end of this statement.
    return SideConnection(databasePath, wait).scalar(sql);
}

QString SqlHelpers::fillCourseworks(SideConnection &raw, int rows)
{
    QString error = raw.run("BEGIN");
    // All inserts share one transaction and stop at the first error. That error is returned
    // without a COMMIT. Row 1 gets spoId 1 and row 50 gets spoId 0, and each name repeats its
    // sentence three times.
    for (int i = 1; i <= rows && error.isEmpty(); ++i)
        error = raw.run(QString("INSERT INTO CourseworkDetails (spoId, cwName, cwRate) VALUES (%1, '%2', 'отлично')")
                            .arg(i % 50)
                            .arg(QString("Курсовая работа по дисциплине номер %1 ").arg(i).repeated(3)));
    return error.isEmpty() ? raw.run("COMMIT") : error;
}
