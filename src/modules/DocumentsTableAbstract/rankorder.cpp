#include "modules/DocumentsTableAbstract/rankorder.h"

#include <algorithm>
#include <vector>

QVector<int> orderByRanks(const QVector<int> &rows, const QVector<int> &ranks, Qt::SortOrder order)
{
    int highest = 0;
    for (int row : rows)
        highest = std::max(highest, ranks.at(row));
    // Descending, the highest rank counts as the first place.
    const auto placeOf = [&ranks, highest, order](int row) {
        return order == Qt::AscendingOrder ? ranks.at(row) : highest - ranks.at(row);
    };
    // How many rows stand before the first row of each place.
    std::vector<int> start(size_t(highest) + 2, 0);
    for (int row : rows)
        ++start[size_t(placeOf(row)) + 1];
    for (size_t place = 1; place < start.size(); ++place)
        start[place] += start[place - 1];
    QVector<int> ordered(rows.size());
    for (int row : rows)
        ordered[start[size_t(placeOf(row))]++] = row;
    return ordered;
}
