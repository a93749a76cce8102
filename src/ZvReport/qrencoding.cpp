#include "qrencoding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

namespace {

constexpr int maskCount = 8;
constexpr int maxQrSize = 177;
constexpr long sameColourRunPenalty = 3;
constexpr long sameColourBlockPenalty = 3;
constexpr long finderLikePenalty = 40;
constexpr long balancePenalty = 10;

template<int Mask>
bool maskInverts(int x, int y)
{
    switch (Mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// Inverts every module of the grid that the mask inverts and no function pattern holds.
template<int Mask>
void applyMask(std::vector<unsigned char> &grid, const std::vector<unsigned char> &function, int size)
{
    for (int y = 0, at = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, ++at)
            grid[size_t(at)] ^= static_cast<unsigned char>(!function[size_t(at)] && maskInverts<Mask>(x, y));
    }
}

void applyMask(int mask, std::vector<unsigned char> &grid, const std::vector<unsigned char> &function, int size)
{
    switch (mask) {
    case 0: applyMask<0>(grid, function, size); break;
    case 1: applyMask<1>(grid, function, size); break;
    case 2: applyMask<2>(grid, function, size); break;
    case 3: applyMask<3>(grid, function, size); break;
    case 4: applyMask<4>(grid, function, size); break;
    case 5: applyMask<5>(grid, function, size); break;
    case 6: applyMask<6>(grid, function, size); break;
    default: applyMask<7>(grid, function, size); break;
    }
}

int eccFormatBits(QrCode::Ecc ecl)
{
    switch (ecl) {
    case QrCode::Ecc::LOW: return 1;
    case QrCode::Ecc::MEDIUM: return 0;
    case QrCode::Ecc::QUARTILE: return 3;
    default: return 2;
    }
}

// The fifteen format bits of an error correction level and a mask, with their BCH check.
int formatBits(QrCode::Ecc ecl, int mask)
{
    const int data = eccFormatBits(ecl) << 3 | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i)
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    return (data << 10 | remainder) ^ 0x5412;
}

// Where each of the fifteen format bits stands, twice; callback(x, y, bit index), then the dark
// module beside the second copy.
template<typename Place>
void forEachFormatModule(int size, Place place)
{
    for (int i = 0; i <= 5; ++i)
        place(8, i, i);
    place(8, 7, 6);
    place(8, 8, 7);
    place(7, 8, 8);
    for (int i = 9; i < 15; ++i)
        place(14 - i, 8, i);
    for (int i = 0; i < 8; ++i)
        place(size - 1 - i, 8, i);
    for (int i = 8; i < 15; ++i)
        place(8, size - 15 + i, i);
}

std::vector<int> alignmentPositions(int version, int size)
{
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> positions(static_cast<size_t>(count));
    positions.front() = 6;
    for (int i = count - 1, position = size - 7; i >= 1; --i, position -= step)
        positions[size_t(i)] = position;
    return positions;
}

// 1 for every module no mask touches: finders with their separators, timing, alignment, format
// and version areas.
std::vector<unsigned char> functionModules(int version, int size)
{
    std::vector<unsigned char> function(size_t(size * size), 0);
    const auto mark = [&function, size](int x, int y) {
        if (x >= 0 && x < size && y >= 0 && y < size)
            function[size_t(y * size + x)] = 1;
    };
    const auto markSquare = [&mark](int centreX, int centreY, int radius) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                mark(centreX + dx, centreY + dy);
    };
    for (int i = 0; i < size; ++i) {
        mark(6, i);
        mark(i, 6);
    }
    markSquare(3, 3, 4);
    markSquare(size - 4, 3, 4);
    markSquare(3, size - 4, 4);
    const std::vector<int> positions = alignmentPositions(version, size);
    const int last = int(positions.size()) - 1;
    for (int i = 0; i <= last; ++i) {
        for (int j = 0; j <= last; ++j) {
            const bool nearFinder = (i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0);
            if (!nearFinder)
                markSquare(positions[size_t(i)], positions[size_t(j)], 2);
        }
    }
    forEachFormatModule(size, [&mark](int x, int y, int) { mark(x, y); });
    mark(8, size - 8);
    if (version >= 7) {
        for (int i = 0; i < 18; ++i) {
            mark(size - 11 + i % 3, i / 3);
            mark(i / 3, size - 11 + i % 3);
        }
    }
    return function;
}

// Dark-light-dark-dark-dark-light-dark in 1:1:3:1:1 with four light on either side, counted from
// either end; `runs` points at the newest of the last seven run lengths, the older ones before it.
int finderLikePatterns(const int *runs)
{
    const int n = runs[-1];
    const bool core = n > 0 && runs[-2] == n && runs[-3] == n * 3 && runs[-4] == n && runs[-5] == n;
    if (!core)
        return 0;
    return (runs[0] >= n * 4 && runs[-6] >= n ? 1 : 0) + (runs[-6] >= n * 4 && runs[0] >= n ? 1 : 0);
}

// One row or column of a grid, module i in bit i % 64 of word i / 64.
using BitLine = std::array<std::uint64_t, (maxQrSize + 63) / 64>;

int wordCount(int size)
{
    return (size + 63) / 64;
}

// The runs of one line, light first (empty when the line starts dark), decide the penalties of
// long runs and of finder-like patterns; the light border beyond the line lengthens the first
// and the last light run. The runs come from the colour changes of the line's bits, so the work
// grows with the runs, not the modules.
long linePenalty(const BitLine &bits, int size)
{
    constexpr int older = 6;
    // Only the runs before the line need a value: every later one is written before it is read.
    std::array<int, older + maxQrSize + 2> runs;
    std::fill_n(runs.begin(), older, 0);
    int *line = runs.data() + older;
    int count = 0;
    if (bits[0] & 1)
        line[count++] = 0;
    int start = 0;
    for (int w = 0; w < wordCount(size); ++w) {
        const std::uint64_t previous = (bits[size_t(w)] << 1) | (w > 0 ? bits[size_t(w - 1)] >> 63 : bits[0] & 1);
        std::uint64_t changes = bits[size_t(w)] ^ previous;
        const int inWord = size - 64 * w;
        if (inWord < 64)
            changes &= (std::uint64_t(1) << inWord) - 1;
        while (changes) {
            const int at = 64 * w + __builtin_ctzll(changes);
            line[count++] = at - start;
            start = at;
            changes &= changes - 1;
        }
    }
    line[count] = size - start;
    long result = 0;
    for (int j = 0; j <= count; ++j)
        result += line[j] >= 5 ? sameColourRunPenalty + line[j] - 5 : 0;
    line[0] += size;
    for (int j = 0; j < count; j += 2)
        result += finderLikePatterns(line + j) * finderLikePenalty;
    if (count % 2 == 1)
        line[++count] = 0;
    line[count] += size;
    return result + finderLikePatterns(line + count) * finderLikePenalty;
}

// 2x2 blocks of one colour whose top left module is in this row.
long blockCount(const BitLine &row, const BitLine &below, int size)
{
    long blocks = 0;
    const int words = wordCount(size);
    for (int w = 0; w < words; ++w) {
        const std::uint64_t nextRow = w + 1 < words ? row[size_t(w + 1)] : 0;
        const std::uint64_t nextBelow = w + 1 < words ? below[size_t(w + 1)] : 0;
        const std::uint64_t right = (row[size_t(w)] >> 1) | (nextRow << 63);
        const std::uint64_t belowRight = (below[size_t(w)] >> 1) | (nextBelow << 63);
        std::uint64_t same = ~(row[size_t(w)] ^ right) & ~(row[size_t(w)] ^ below[size_t(w)])
                             & ~(below[size_t(w)] ^ belowRight);
        const int inWord = size - 1 - 64 * w;
        if (inWord < 64)
            same &= inWord > 0 ? (std::uint64_t(1) << inWord) - 1 : 0;
        blocks += __builtin_popcountll(same);
    }
    return blocks;
}

}

namespace QrMasks {

std::vector<std::vector<unsigned char>> maskedGrids(const QrCode &code)
{
    const int size = code.getSize();
    const std::vector<unsigned char> function = functionModules(code.getVersion(), size);
    std::vector<unsigned char> unmasked(size_t(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            unmasked[size_t(y * size + x)] = code.getModule(x, y);
    }
    applyMask(code.getMask(), unmasked, function, size);
    std::vector<std::vector<unsigned char>> grids;
    for (int mask = 0; mask < maskCount; ++mask) {
        std::vector<unsigned char> grid = unmasked;
        applyMask(mask, grid, function, size);
        const int bits = formatBits(code.getErrorCorrectionLevel(), mask);
        forEachFormatModule(size, [&grid, size, bits](int x, int y, int bit) {
            grid[size_t(y * size + x)] = (bits >> bit) & 1;
        });
        grids.push_back(std::move(grid));
    }
    return grids;
}

long penalty(const std::vector<unsigned char> &grid, int size)
{
    std::vector<BitLine> rows(size_t(size), BitLine{});
    std::vector<BitLine> columns(size_t(size), BitLine{});
    long dark = 0;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const std::uint64_t module = grid[size_t(y * size + x)];
            rows[size_t(y)][size_t(x / 64)] |= module << (x % 64);
            columns[size_t(x)][size_t(y / 64)] |= module << (y % 64);
            dark += long(module);
        }
    }
    long result = 0;
    for (int i = 0; i < size; ++i)
        result += linePenalty(rows[size_t(i)], size) + linePenalty(columns[size_t(i)], size);
    for (int y = 0; y + 1 < size; ++y)
        result += blockCount(rows[size_t(y)], rows[size_t(y + 1)], size) * sameColourBlockPenalty;
    const long total = long(size) * size;
    const long k = (std::labs(dark * 20 - total * 10) + total - 1) / total - 1;
    return result + k * balancePenalty;
}

}

QrCode encodeQrText(const char *text, QrCode::Ecc ecl)
{
    const std::vector<QrSegment> segments = QrSegment::makeSegments(text);
    const QrCode first = QrCode::encodeSegments(segments, ecl, 1, 40, 0, true);
    const std::vector<std::vector<unsigned char>> grids = QrMasks::maskedGrids(first);
    int best = 0;
    long bestPenalty = LONG_MAX;
    for (int mask = 0; mask < maskCount; ++mask) {
        const long score = QrMasks::penalty(grids[size_t(mask)], first.getSize());
        if (score < bestPenalty) {
            best = mask;
            bestPenalty = score;
        }
    }
    if (best == first.getMask())
        return first;
    return QrCode::encodeSegments(segments, ecl, 1, 40, best, true);
}
