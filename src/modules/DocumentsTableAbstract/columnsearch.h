#ifndef COLUMNSEARCH_H
#define COLUMNSEARCH_H

#include <QString>
#include <QVector>

class DocumentRowsModel;

// One column of the list folded for searching and kept as one string, each row's text
// ended by a NUL: a search is one scan of it instead of a comparison per row.
class ColumnSearch
{
public:
    bool isBuilt() const;
    void build(const DocumentRowsModel &model, int column);
    void clear();
    // Clears the flag of every row whose text does not contain `folded` (see foldForSearch).
    void keepRowsContaining(const QString &folded, QVector<bool> &rowsKept) const;

private:
    QString text;
    // Where each row's text begins, and one past the last row's end.
    QVector<int> rowStarts;
};

#endif // COLUMNSEARCH_H
