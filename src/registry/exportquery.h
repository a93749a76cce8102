#ifndef EXPORTQUERY_H
#define EXPORTQUERY_H

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <functional>
#include <string_view>

struct sqlite3_stmt;

// The records of an export, read straight from SQLite on the program's own connection: the
// toolkit's query turns every column of every row into a variant, which for a sheet of tens of
// thousands of records costs more than writing the sheet. Only the cells asked for are read.
class ExportQuery
{
public:
    // The text parameter of the statement's next run; a null one when there is none.
    using Parameters = std::function<QByteArray()>;

    // A text parameter, when given, is bound to the statement's first placeholder.
    explicit ExportQuery(const QString &sql, const QByteArray &textParameter = QByteArray());
    // The statement runs once with each parameter given, one run's records following the last's.
    ExportQuery(const QString &sql, const Parameters &parameters);
    ~ExportQuery();
    ExportQuery(const ExportQuery &) = delete;
    ExportQuery &operator=(const ExportQuery &) = delete;

    // False when the statement could not be prepared.
    bool isActive() const;
    // Steps to the next record; false at the end and on failure.
    bool next();
    // Of the current record, counting from 1.
    int recordNumber() const;
    // Empty unless preparing or stepping failed.
    QString errorText() const;

    // The first column of that name, without regard to case; -1 when there is none.
    int indexOf(const QString &name) const;
    // Of the current record: NULL gives an invalid variant.
    QVariant value(int index) const;
    // The stored value as text, empty for NULL and for a column that is not there.
    QString text(int index) const;
    // The same as UTF-8, valid until the next step; it may hold NULs.
    std::string_view utf8(int index) const;
    // NULL and text that is not a number give 0.
    qint64 integer(int index) const;

private:
    bool bind(const QByteArray &textParameter);
    // False when there is no further run.
    bool runAgain();
    bool hasColumn(int index) const;

    Parameters nextParameter;
    QByteArray parameter;
    sqlite3_stmt *statement = nullptr;
    int columns = 0;
    int position = 0;
    QString error;
};

#endif // EXPORTQUERY_H
