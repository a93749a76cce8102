#include "qrencoding.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

using qrcodegen::QrCode;
using qrcodegen::QrSegment;

namespace {

constexpr int maskCount = 8;
constexpr long sameColourRunPenalty = 3;
constexpr long sameColourBlockPenalty = 3;
constexpr long finderLikePenalty = 40;
constexpr long balancePenalty = 10;

bool maskInverts(int mask, int x, int y)
{
    switch (mask) {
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

// The last seven runs of a line, newest first; the light border beyond the line counts in the
// first and the last run.
class RunHistory
{
public:
    explicit RunHistory(int size)
        : size(size)
    {
    }

    void add(int length)
    {
        if (runs[0] == 0)
            length += size;
        std::copy_backward(runs.begin(), runs.end() - 1, runs.end());
        runs[0] = length;
    }

    // Dark-light-dark-dark-dark-light-dark in 1:1:3:1:1 with four light on either side.
    int finderLikePatterns() const
    {
        const int n = runs[1];
        const bool core = n > 0 && runs[2] == n && runs[3] == n * 3 && runs[4] == n && runs[5] == n;
        return (core && runs[0] >= n * 4 && runs[6] >= n ? 1 : 0) + (core && runs[6] >= n * 4 && runs[0] >= n ? 1 : 0);
    }

    int finishLine(bool runDark, int length)
    {
        if (runDark) {
            add(length);
            length = 0;
        }
        add(length + size);
        return finderLikePatterns();
    }

private:
    int size;
    std::array<int, 7> runs{};
};

long linePenalty(const unsigned char *first, int step, int size)
{
    long result = 0;
    bool runDark = false;
    int run = 0;
    RunHistory history(size);
    for (int i = 0; i < size; ++i) {
        const bool dark = first[i * step] != 0;
        if (dark == runDark) {
            ++run;
            if (run == 5)
                result += sameColourRunPenalty;
            else if (run > 5)
                ++result;
            continue;
        }
        history.add(run);
        if (!runDark)
            result += history.finderLikePatterns() * finderLikePenalty;
        runDark = dark;
        run = 1;
    }
    return result + history.finishLine(runDark, run) * finderLikePenalty;
}

}

namespace QrMasks {

std::vector<std::vector<unsigned char>> maskedGrids(const QrCode &code)
{
    const int size = code.getSize();
    const std::vector<unsigned char> function = functionModules(code.getVersion(), size);
    std::vector<unsigned char> unmasked(size_t(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const size_t at = size_t(y * size + x);
            const bool inverted = !function[at] && maskInverts(code.getMask(), x, y);
            unmasked[at] = code.getModule(x, y) != inverted;
        }
    }
    std::vector<std::vector<unsigned char>> grids;
    for (int mask = 0; mask < maskCount; ++mask) {
        std::vector<unsigned char> grid = unmasked;
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const size_t at = size_t(y * size + x);
                if (!function[at] && maskInverts(mask, x, y))
                    grid[at] ^= 1;
            }
        }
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
    const unsigned char *modules = grid.data();
    long result = 0;
    for (int i = 0; i < size; ++i) {
        result += linePenalty(modules + i * size, 1, size);
        result += linePenalty(modules + i, size, size);
    }
    for (int y = 0; y + 1 < size; ++y) {
        const unsigned char *row = modules + y * size;
        const unsigned char *below = row + size;
        for (int x = 0; x + 1 < size; ++x) {
            if (row[x] == row[x + 1] && row[x] == below[x] && row[x] == below[x + 1])
                result += sameColourBlockPenalty;
        }
    }
    const long dark = std::count(grid.begin(), grid.end(), 1);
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
