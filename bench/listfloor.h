#ifndef LISTFLOOR_H
#define LISTFLOOR_H

#include <QCollatorSortKey>
#include <QString>

#include <vector>

class StoredRows;

// The work no list of these records can avoid, done in plain C++ and Qt: ordering rows by a
// column (numbers by value, texts through QCollator sort keys of the Russian locale) and finding
// the names that hold a typed text (both case folded, Ё read as Е).
namespace ListFloor {

// Rows 0..count-1.
std::vector<int> allRows(int count);
std::vector<QString> texts(const StoredRows &rows, int column, const std::vector<int> &which);
std::vector<QCollatorSortKey> sortKeys(const std::vector<QString> &texts);
// `order` indexes `keys`; stable, ascending or descending.
void sortByKeys(std::vector<int> &order, const std::vector<QCollatorSortKey> &keys, bool ascending);
std::vector<qlonglong> numbers(const StoredRows &rows, int column, const std::vector<int> &which);
void sortByNumbers(std::vector<int> &order, const std::vector<qlonglong> &numbers, bool ascending);
// Orders `which` rows by `column` from their stored values, keys made anew.
std::vector<int> sortedRows(const StoredRows &rows, int column, const std::vector<int> &which, bool ascending);

QString folded(const QString &text);
std::vector<QString> foldedTexts(const std::vector<QString> &texts);
// The positions in `folded` whose text contains `needle` (folded already).
std::vector<int> containing(const std::vector<QString> &folded, const QString &needle);

}

#endif // LISTFLOOR_H
