#ifndef COLUMNSEARCH_H
#define COLUMNSEARCH_H

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QString>
#include <QVector>

#include <memory>
#include <thread>

// One column of the list folded for searching (see searchtext.h), in blocks of rows, each row's
// bytes ended by a NUL: a search is one scan of each block instead of a comparison per row.
// The blocks are folded on a worker thread from rows that never change; a search that comes
// before the worker is done folds the blocks left itself.
class ColumnSearch
{
public:
    ColumnSearch() = default;
    ColumnSearch(const ColumnSearch &) = delete;
    ColumnSearch &operator=(const ColumnSearch &) = delete;
    ~ColumnSearch();

    // Starts folding `column` of `rows` behind the caller's back.
    void start(std::shared_ptr<const StoredRows> rows, int column);
    bool isStarted() const;
    // Stops the worker and forgets the texts.
    void clear();
    // Clears the flag of every row whose text does not contain `folded` (see foldForSearch).
    void keepRowsContaining(const QString &folded, QVector<bool> &rowsKept);

private:
    struct Block;
    struct Folding;

    void finishFolding();
    static void markRowsContaining(const Block &block, int rows, const QByteArray &needle, bool *found);

    std::shared_ptr<Folding> folding;
    std::thread worker;
    bool ready = false;
};

#endif // COLUMNSEARCH_H
