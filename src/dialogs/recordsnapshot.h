#ifndef RECORDSNAPSHOT_H
#define RECORDSNAPSHOT_H

#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>

// Every row of one document as the open transaction holds it: its SpoDocuments row and the rows of
// every table that refers to it. Written back into a new transaction when SQLite has thrown the
// old one away, the user's unsaved work is there again for the next save.
class RecordSnapshot
{
public:
    static RecordSnapshot take(int spoId);

    bool isValid() const;
    // The rows taken of one table, in the order the database gave them.
    QList<QSqlRecord> rowsOf(const QString &table) const;
    // Replaces what the database holds for the document by the rows taken; all or nothing.
    bool restore(QString *errorText) const;

    // A write about to be made, so that the rows are those the transaction holds with it: the fields
    // of changed marked generated go into the row whose key column holds key.
    void updateRow(const QString &table, const QVariant &key, const QSqlRecord &changed);
    void removeRows(const QString &table, const QString &column, const QVariant &value);

private:
    QList<QSqlRecord> *rowsIn(const QString &table);

    int spoId = -1;
    bool valid = false;
    QList<QPair<QString, QList<QSqlRecord>>> tables;
};

#endif // RECORDSNAPSHOT_H
