#ifndef CANCELLABLESORT_H
#define CANCELLABLESORT_H

#include "modules/DocumentsTableAbstract/rankingwork.h"

#include <algorithm>
#include <iterator>
#include <vector>

// A merge sort that can be called off: runs of `runLength` items are sorted apart, then merged
// pass by pass, and `work` hears of the comparisons every run and every `mergeStep` items merged.
// False when the work was called off; the range is then in no particular order.
namespace CancellableSort {

const int runLength = 1024;
const int mergeStep = 4096;

template <typename Value, typename Less>
bool mergeRuns(const Value *a, const Value *aEnd, const Value *b, const Value *bEnd, Value *out, Less &less,
               RankingWork &work)
{
    int sinceStep = 0;
    while (a != aEnd && b != bEnd) {
        *out++ = less(*b, *a) ? *b++ : *a++;
        if (++sinceStep == mergeStep) {
            if (!work.advance(sinceStep))
                return false;
            sinceStep = 0;
        }
    }
    std::copy(b, bEnd, std::copy(a, aEnd, out));
    return work.advance(sinceStep);
}

template <typename Iterator, typename Less>
bool sort(Iterator first, Iterator last, Less less, RankingWork &work)
{
    using Value = typename std::iterator_traits<Iterator>::value_type;
    const ptrdiff_t count = last - first;
    qint64 compared = 0;
    const auto countedLess = [&less, &compared](const Value &a, const Value &b) {
        ++compared;
        return less(a, b);
    };
    for (ptrdiff_t start = 0; start < count; start += runLength) {
        std::sort(first + start, first + std::min<ptrdiff_t>(start + runLength, count), countedLess);
        if (!work.advance(compared))
            return false;
        compared = 0;
    }
    if (count <= runLength)
        return true;
    std::vector<Value> from(first, last);
    std::vector<Value> to(static_cast<size_t>(count));
    for (ptrdiff_t width = runLength; width < count; width *= 2) {
        for (ptrdiff_t start = 0; start < count; start += 2 * width) {
            const ptrdiff_t middle = std::min(start + width, count);
            const ptrdiff_t end = std::min(start + 2 * width, count);
            const Value *items = from.data();
            if (!mergeRuns(items + start, items + middle, items + middle, items + end, to.data() + start, less, work))
                return false;
        }
        from.swap(to);
    }
    std::copy(from.cbegin(), from.cend(), first);
    return true;
}

}

#endif // CANCELLABLESORT_H
