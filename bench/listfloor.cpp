/*
 * Reference versions of the list's ordering and text search, worked directly on StoredRows values.
 * sortedRows reads one column of the chosen rows, sorts positions into those values, then maps the
 * positions back to row numbers; column 0 sorts by integer value, every other column through
 * Russian collation keys. folded, foldedTexts and containing give a substring search over
 * case-folded text in which ё matches е.
 */
#include "listfloor.h"

#include "modules/DocumentsTableAbstract/storedrows.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <numeric>

std::vector<int> ListFloor::allRows(int count)
{
    // count must not be negative, since it becomes the vector's size.
    std::vector<int> rows(size_t(count), 0);
    std::iota(rows.begin(), rows.end(), 0);
    return rows;
}

std::vector<QString> ListFloor::texts(const StoredRows &rows, int column, const std::vector<int> &which)
{
    std::vector<QString> result;
    result.reserve(which.size());
    for (int row : which)
        result.push_back(rows.value(row, column).toString());
    return result;
}

std::vector<QCollatorSortKey> ListFloor::sortKeys(const std::vector<QString> &texts)
{
    // A key is made once per text, so the sort compares prepared keys instead of collating both
    // strings at every comparison.
    const QCollator collator{QLocale(QLocale::Russian)};
    std::vector<QCollatorSortKey> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(collator.sortKey(text));
    return keys;
}

void ListFloor::sortByKeys(std::vector<int> &order, const std::vector<QCollatorSortKey> &keys, bool ascending)
{
    // Descending flips the comparison rather than reversing the result, so equal keys keep their
    // incoming order both ways.
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const int comparison = keys[size_t(a)].compare(keys[size_t(b)]);
        return ascending ? comparison < 0 : comparison > 0;
    });
}

std::vector<qlonglong> ListFloor::numbers(const StoredRows &rows, int column, const std::vector<int> &which)
{
    std::vector<qlonglong> result;
    result.reserve(which.size());
    for (int row : which)
        result.push_back(rows.value(row, column).toLongLong());
    return result;
}

void ListFloor::sortByNumbers(std::vector<int> &order, const std::vector<qlonglong> &numbers, bool ascending)
{
    std::stable_sort(order.begin(), order.end(), [&numbers, ascending](int a, int b) {
        return ascending ? numbers[size_t(a)] < numbers[size_t(b)] : numbers[size_t(a)] > numbers[size_t(b)];
    });
}

std::vector<int> ListFloor::sortedRows(const StoredRows &rows, int column, const std::vector<int> &which, bool ascending)
{
    // Keys and numbers are indexed by position in which; e.g. which {7,3,9} holding {c,a,b} sorts
    // to positions {1,2,0} and returns rows {3,9,7}.
    std::vector<int> order = allRows(int(which.size()));
    // Only column 0 is compared as a number; every other column is compared as text.
    if (column == 0)
        sortByNumbers(order, numbers(rows, column, which), ascending);
    else
        sortByKeys(order, sortKeys(texts(rows, column, which)), ascending);
    for (int &position : order)
        position = which[size_t(position)];
    return order;
}

QString ListFloor::folded(const QString &text)
{
    // Ё folds to ё, and ё (U+0451) then becomes е (U+0435), so all four spellings compare equal.
    return text.toCaseFolded().replace(QChar(0x0451), QChar(0x0435));
}

std::vector<QString> ListFloor::foldedTexts(const std::vector<QString> &texts)
{
    std::vector<QString> result;
    result.reserve(texts.size());
    for (const QString &text : texts)
        result.push_back(folded(text));
    return result;
}

std::vector<int> ListFloor::containing(const std::vector<QString> &folded, const QString &needle)
{
    std::vector<int> found;
    // Positions come back in ascending order; the caller must fold the needle as the texts were
    // folded.
    for (size_t i = 0; i < folded.size(); ++i)
        if (folded[i].contains(needle))
            found.push_back(int(i));
    return found;
}
