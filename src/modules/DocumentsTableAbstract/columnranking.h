#ifndef COLUMNRANKING_H
#define COLUMNRANKING_H

#include <QCollator>
#include <QString>
#include <QVariant>
#include <QVector>

class RankingWork;

#include <string_view>
#include <vector>

// One value of a column as the list sorts it: empty values last, numbers by value, texts in the
// Russian collation (Ё with Е, letters before Latin).
struct SortValue
{
    bool isNull = true;
    bool isNumber = false;
    double number = 0;
    QString text;

    static SortValue of(const QVariant &value);
};

// Orders the values of a column. Not to be shared between threads: each holds its own collator.
class ColumnRanking
{
public:
    ColumnRanking();

    bool less(const SortValue &a, const SortValue &b) const;
    // Every value's place in the column's order, equal values sharing the place of the first of
    // them.
    QVector<int> ranks(const QVector<SortValue> &values) const;
    // The same, empty when the work was called off meanwhile.
    QVector<int> ranks(const QVector<SortValue> &values, RankingWork &work) const;
    // The same ranks for texts given as UTF-8 that all order by their bytes as the collation
    // orders them (numbers and ISO dates stored as text); empty when one does not or when the
    // work was called off.
    static QVector<int> byteOrderedRanks(const std::vector<std::string_view> &texts, RankingWork &work);
    static bool collatesAsBytes(std::string_view text);

private:
    QVector<int> textRanks(const QVector<SortValue> &values, RankingWork &work) const;

    QCollator collator;
};

#endif // COLUMNRANKING_H
