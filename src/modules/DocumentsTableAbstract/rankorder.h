#ifndef RANKORDER_H
#define RANKORDER_H

#include <QVector>
#include <Qt>

// The rows put in the order of their ranks (ranks[row], see ColumnRanking), in one pass over the
// rows and one over the ranks instead of a sort by comparisons. Rows of equal rank keep the order
// they are given in, descending as well as ascending, as a stable sort would leave them.
QVector<int> orderByRanks(const QVector<int> &rows, const QVector<int> &ranks, Qt::SortOrder order);

#endif // RANKORDER_H
