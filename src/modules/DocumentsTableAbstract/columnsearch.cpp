#include "modules/DocumentsTableAbstract/columnsearch.h"

#include "modules/DocumentsTableAbstract/searchtext.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <vector>

namespace {

// Small enough that a search arriving early shares the work left with the worker, large enough
// that claiming a block costs nothing beside folding it.
const int rowsPerBlock = 4096;

}

struct ColumnSearch::Block
{
    int firstRow = 0;
    int rows = 0;
    QByteArray bytes;
    // Where each row's bytes begin, and one past the last row's NUL.
    std::vector<int> rowStarts;
};

// The work shared by the worker and a search that cannot wait: blocks are claimed one by one.
struct ColumnSearch::Folding
{
    Folding(std::shared_ptr<const StoredRows> source, int sourceColumn)
        : rows(std::move(source)), column(sourceColumn), rowCount(rows->rowCount()),
          blocks(size_t((rowCount + rowsPerBlock - 1) / rowsPerBlock))
    {
    }

    // Folds blocks until none is left unclaimed or the folding is cancelled.
    void run()
    {
        const int count = int(blocks.size());
        for (int block; !cancelled && (block = nextBlock++) < count;) {
            fold(block);
            const std::lock_guard<std::mutex> lock(mutex);
            if (++foldedBlocks == count)
                allFolded.notify_all();
        }
    }

    void waitUntilFolded()
    {
        std::unique_lock<std::mutex> lock(mutex);
        allFolded.wait(lock, [this] { return foldedBlocks == int(blocks.size()); });
    }

    void fold(int index)
    {
        Block &block = blocks[size_t(index)];
        block.firstRow = index * rowsPerBlock;
        block.rows = qMin(rowsPerBlock, rowCount - block.firstRow);
        const int endRow = block.firstRow + block.rows;
        block.rowStarts.reserve(size_t(block.rows) + 1);
        // Folded letters mostly keep their length: room for the texts and their NULs.
        int room = block.rows;
        for (int row = block.firstRow; row < endRow; ++row)
            room += rows->textLength(row, column);
        reserve(block.bytes, room);
        QByteArray scratch;
        int length = 0;
        for (int row = block.firstRow; row < endRow; ++row) {
            block.rowStarts.push_back(length);
            const std::string_view value = rows->utf8(row, column, scratch);
            length += foldValue(value, block.bytes, length);
            block.bytes.data()[length++] = 0;
        }
        block.rowStarts.push_back(length);
        block.bytes.resize(length);
    }

    // Writes the folded value at `at`, making room first; the number of bytes written.
    static int foldValue(std::string_view value, QByteArray &bytes, int at)
    {
        // Room for the row's NUL too.
        reserve(bytes, at + int(value.size()) + 1);
        const int written = foldUtf8ForSearch(value, bytes.data() + at);
        if (written >= 0)
            return written;
        QString folded = foldForSearch(QString::fromUtf8(value.data(), int(value.size())));
        folded.replace(QChar(0), QLatin1Char(' '));
        reserve(bytes, at + folded.size() * 3 + 1);
        return writeSearchBytes(folded, bytes.data() + at);
    }

    static void reserve(QByteArray &bytes, int size)
    {
        if (bytes.size() < size)
            bytes.resize(qMax(size, bytes.size() * 2));
    }

    std::shared_ptr<const StoredRows> rows;
    const int column;
    const int rowCount;
    std::vector<Block> blocks;
    std::atomic<int> nextBlock{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable allFolded;
    int foldedBlocks = 0;
};

ColumnSearch::~ColumnSearch()
{
    clear();
}

void ColumnSearch::start(std::shared_ptr<const StoredRows> rows, int column)
{
    clear();
    folding = std::make_shared<Folding>(std::move(rows), column);
    try {
        worker = std::thread([work = folding] { work->run(); });
    } catch (const std::system_error &) {
        // Without a thread the first search folds the column itself.
    }
}

bool ColumnSearch::isStarted() const
{
    return folding != nullptr;
}

void ColumnSearch::clear()
{
    if (folding)
        folding->cancelled = true;
    if (worker.joinable())
        worker.join();
    folding.reset();
    ready = false;
}

void ColumnSearch::finishFolding()
{
    if (ready)
        return;
    folding->run();
    folding->waitUntilFolded();
    // The stored rows are no longer needed: the model may reuse them on its next read.
    folding->rows.reset();
    ready = true;
}

void ColumnSearch::keepRowsContaining(const QString &folded, QVector<bool> &rowsKept)
{
    if (folded.isEmpty() || !folding)
        return;
    finishFolding();
    const QByteArray needle = searchBytes(folded);
    const int indexed = qMin(folding->rowCount, rowsKept.size());
    QVector<bool> found(indexed, false);
    for (const Block &block : folding->blocks) {
        const int rows = qMin(block.rows, indexed - block.firstRow);
        if (rows > 0)
            markRowsContaining(block, rows, needle, found.data() + block.firstRow);
    }
    for (int row = 0; row < indexed; ++row)
        rowsKept[row] = rowsKept.at(row) && found.at(row);
}

// The needle's last byte is never the lead byte of a letter, so it is rarer than its first:
// each place it stands is found with memchr and the bytes before it compared.
void ColumnSearch::markRowsContaining(const Block &block, int rows, const QByteArray &needle, bool *found)
{
    const char *bytes = block.bytes.constData();
    const int end = block.rowStarts[size_t(rows)];
    const int before = needle.size() - 1;
    const char last = needle.at(before);
    int row = 0;
    int position = before;
    while (position < end) {
        const auto *hit = static_cast<const char *>(std::memchr(bytes + position, last, size_t(end - position)));
        if (!hit)
            break;
        const int start = int(hit - bytes) - before;
        if (!std::equal(needle.constData(), needle.constData() + before, bytes + start)) {
            position = int(hit - bytes) + 1;
            continue;
        }
        // Hits come in order: the row is found by walking on from the last one.
        while (block.rowStarts[size_t(row) + 1] <= start)
            ++row;
        found[row] = true;
        position = block.rowStarts[size_t(++row)] + before;
    }
}
