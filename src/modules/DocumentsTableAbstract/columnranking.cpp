#include "modules/DocumentsTableAbstract/columnranking.h"

#include "modules/DocumentsTableAbstract/cancellablesort.h"
#include "modules/DocumentsTableAbstract/rankingwork.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

SortValue SortValue::of(const QVariant &value)
{
    SortValue sortValue;
    sortValue.isNull = !value.isValid();
    const int type = value.userType();
    sortValue.isNumber = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
                         || type == QMetaType::UInt || type == QMetaType::ULongLong;
    if (sortValue.isNumber)
        sortValue.number = value.toDouble();
    else
        sortValue.text = value.toString();
    return sortValue;
}

ColumnRanking::ColumnRanking() : collator(QLocale(QLocale::Russian))
{
}

bool ColumnRanking::less(const SortValue &a, const SortValue &b) const
{
    if (a.isNull)
        return false;
    if (b.isNull)
        return true;
    if (a.isNumber && b.isNumber)
        return a.number < b.number;
    const QString textA = a.isNumber ? QString::number(a.number) : a.text;
    const QString textB = b.isNumber ? QString::number(b.number) : b.text;
    return collator.compare(textA, textB) < 0;
}

namespace {

// Digits, blanks, hyphens and full stops order by their code units exactly as the collation
// orders them: numbers and ISO dates need no collation keys.
bool collatesAsCode(uint code)
{
    return (code >= '0' && code <= '9') || code == ' ' || code == '-' || code == '.';
}

bool collatesAsCodeUnits(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return collatesAsCode(c.unicode()); });
}

// Rows or keys between two looks at whether the work was called off.
const int stepUnits = 1024;
// After this many texts a column shows whether its texts repeat.
const int textsToJudgeRepeats = 4096;

// A text's first eight bytes as one number that orders as they do; none of them is a zero byte,
// so a shorter text comes first.
quint64 leadingBytes(std::string_view text)
{
    quint64 lead = 0;
    for (size_t i = 0; i < 8; ++i)
        lead = (lead << 8) | (i < text.size() ? uchar(text[i]) : 0u);
    return lead;
}

}

// The place of each row's text among the column's distinct texts (-1 for a row without one).
// Professions repeat: each distinct text gets one collation key. Names mostly do not: once the
// first texts show few repeats, every later text gets a key of its own, equal keys still sharing
// their place.
QVector<int> ColumnRanking::textRanks(const QVector<SortValue> &values, RankingWork &work) const
{
    const int rows = values.size();
    QVector<int> distinctOf(rows, -1);
    QVector<const QString *> distinct;
    QHash<QString, int> seen;
    bool deduplicating = true;
    int texts = 0;
    for (int row = 0; row < rows; ++row) {
        if (row % stepUnits == stepUnits - 1 && !work.advance(stepUnits))
            return QVector<int>();
        const SortValue &value = values.at(row);
        if (value.isNull || value.isNumber)
            continue;
        if (deduplicating && ++texts == textsToJudgeRepeats && distinct.size() * 2 > texts) {
            deduplicating = false;
            seen.clear();
        }
        if (deduplicating) {
            const auto found = seen.constFind(value.text);
            if (found != seen.constEnd()) {
                distinctOf[row] = *found;
                continue;
            }
            seen.insert(value.text, distinct.size());
        }
        distinctOf[row] = distinct.size();
        distinct << &value.text;
    }
    seen.clear();

    const int count = distinct.size();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        if (i % stepUnits == stepUnits - 1 && !work.advance(stepUnits))
            return QVector<int>();
        keys.push_back(collator.sortKey(*distinct.at(i)));
    }
    const auto less = [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; };
    QVector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    if (!CancellableSort::sort(order.begin(), order.end(), less, work))
        return QVector<int>();
    QVector<int> placeOfDistinct(count);
    for (int i = 0; i < count; ++i) {
        const bool tied = i > 0 && !less(order.at(i - 1), order.at(i));
        placeOfDistinct[order.at(i)] = tied ? placeOfDistinct.at(order.at(i - 1)) : i;
    }
    for (int row = 0; row < rows; ++row)
        if (distinctOf.at(row) >= 0)
            distinctOf[row] = placeOfDistinct.at(distinctOf.at(row));
    return distinctOf;
}

bool ColumnRanking::collatesAsBytes(std::string_view text)
{
    return std::all_of(text.cbegin(), text.cend(), [](char c) { return collatesAsCode(uchar(c)); });
}

// Most comparisons end at the leading bytes: no value is made or allocated per row.
QVector<int> ColumnRanking::byteOrderedRanks(const std::vector<std::string_view> &texts, RankingWork &work)
{
    if (!std::all_of(texts.cbegin(), texts.cend(), collatesAsBytes))
        return QVector<int>();
    struct Key
    {
        quint64 lead;
        int row;
    };
    const int rows = int(texts.size());
    std::vector<Key> keys(texts.size());
    for (int row = 0; row < rows; ++row)
        keys[size_t(row)] = Key{leadingBytes(texts[size_t(row)]), row};
    const auto less = [&texts](const Key &a, const Key &b) {
        if (a.lead != b.lead)
            return a.lead < b.lead;
        const auto rest = [](std::string_view text) { return text.size() > 8 ? text.substr(8) : std::string_view(); };
        return rest(texts[size_t(a.row)]) < rest(texts[size_t(b.row)]);
    };
    if (!CancellableSort::sort(keys.begin(), keys.end(), less, work))
        return QVector<int>();
    QVector<int> ranks(rows);
    for (int i = 0; i < rows; ++i) {
        const bool tied = i > 0 && !less(keys[size_t(i - 1)], keys[size_t(i)]);
        ranks[keys[size_t(i)].row] = tied ? ranks.at(keys[size_t(i - 1)].row) : i;
    }
    return ranks;
}

QVector<int> ColumnRanking::ranks(const QVector<SortValue> &values) const
{
    RankingWork work;
    return ranks(values, work);
}

// Numbers and ISO dates compare as they are; other texts through their places among the texts.
QVector<int> ColumnRanking::ranks(const QVector<SortValue> &values, RankingWork &work) const
{
    const int rows = values.size();
    const bool plain = std::all_of(values.cbegin(), values.cend(), [](const SortValue &value) {
        return value.isNull || value.isNumber || collatesAsCodeUnits(value.text);
    });
    const QVector<int> textPlace = plain ? QVector<int>() : textRanks(values, work);
    if (!plain && textPlace.size() != rows)
        return QVector<int>();
    // Places among the texts order the rows as well as places among the rows do.
    if (!plain && !textPlace.contains(-1))
        return textPlace;
    const auto less = [&](int a, int b) {
        const SortValue &valueA = values.at(a);
        const SortValue &valueB = values.at(b);
        if (valueA.isNull || valueA.isNumber || valueB.isNull || valueB.isNumber)
            return this->less(valueA, valueB);
        return plain ? valueA.text < valueB.text : textPlace.at(a) < textPlace.at(b);
    };
    QVector<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    if (!CancellableSort::sort(order.begin(), order.end(), less, work))
        return QVector<int>();
    QVector<int> ranks(rows);
    for (int i = 0; i < rows; ++i) {
        const bool tied = i > 0 && !less(order.at(i - 1), order.at(i));
        ranks[order.at(i)] = tied ? ranks.at(order.at(i - 1)) : i;
    }
    return ranks;
}
