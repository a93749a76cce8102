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

private:
    int spoId = -1;
    bool valid = false;
    QList<QPair<QString, QList<QSqlRecord>>> tables;
};

#endif // RECORDSNAPSHOT_H
