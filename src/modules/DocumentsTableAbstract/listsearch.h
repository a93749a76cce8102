#ifndef LISTSEARCH_H
#define LISTSEARCH_H

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QString>
#include <QVector>

#include <memory>
#include <thread>
#include <vector>

// Columns of the list folded for searching (see searchtext.h), in blocks of rows, each row's
// bytes ended by a NUL: a search is one scan of each block instead of a comparison per row.
// Worker threads fold the blocks from rows that never change, the first column's first; a
// search that comes before its column is done folds the blocks left itself, never waiting.
class ListSearch
{
public:
    ListSearch() = default;
    ListSearch(const ListSearch &) = delete;
    ListSearch &operator=(const ListSearch &) = delete;
    ~ListSearch();

    // Starts folding `columns` of `rows` behind the caller's back.
    void start(std::shared_ptr<const StoredRows> rows, const QVector<int> &columns);
    bool isStarted() const;
    // Stops the workers and forgets the texts.
    void clear();
    // Clears the flag of every row whose text in `column` does not contain `folded` (see
    // foldForSearch). A column not started keeps every row.
    void keepRowsContaining(int column, const QString &folded, QVector<bool> &rowsKept);

private:
    struct Block;
    struct Folding;

    static void markRowsContaining(const Block &block, int rows, const QByteArray &needle, bool *found);

    std::shared_ptr<Folding> folding;
    std::vector<std::thread> workers;
};

#endif // LISTSEARCH_H
