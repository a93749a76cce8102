#include "modules/DocumentsTableAbstract/listsearch.h"

#include "modules/DocumentsTableAbstract/searchtext.h"

#include <QByteArray>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <system_error>

namespace {

// Small enough that a search arriving early shares the work left with the workers, large enough
// that claiming a block costs nothing beside folding it.
const int rowsPerBlock = 4096;

}

struct ListSearch::Block
{
    int firstRow = 0;
    int rows = 0;
    QByteArray bytes;
    // Where each row's bytes begin, and one past the last row's NUL.
    std::vector<int> rowStarts;
};

// The work shared by the workers and a search that cannot wait. Block n of column c is task
// c * blocksPerColumn + n; tasks are claimed in that order, one at a time, each folded apart and
// then put in its place by whoever finishes it first.
struct ListSearch::Folding
{
    Folding(std::shared_ptr<const StoredRows> source, const QVector<int> &sourceColumns)
        : rows(std::move(source)), columns(sourceColumns), rowCount(rows->rowCount()),
          blocksPerColumn((rowCount + rowsPerBlock - 1) / rowsPerBlock),
          blocks(size_t(columns.size() * blocksPerColumn)), folded(blocks.size(), false)
    {
    }

    int taskCount() const { return int(blocks.size()); }

    // Folds tasks until none below `end` is left unclaimed or the folding is cancelled.
    void run(int end)
    {
        for (int task = nextTask; !cancelled && task < end;) {
            if (!nextTask.compare_exchange_weak(task, task + 1))
                continue;
            place(task, fold(task));
            task = nextTask;
        }
    }

    // The blocks of column `index`, every one folded. Blocks a worker still holds are folded
    // here again rather than waited for: the system may have set that worker aside for a while.
    const Block *foldedColumn(int index)
    {
        const int first = index * blocksPerColumn;
        const int end = first + blocksPerColumn;
        run(end);
        for (int task = first; task < end; ++task)
            if (!isFolded(task))
                place(task, fold(task));
        return blocks.data() + size_t(first);
    }

    bool isFolded(int task)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return folded[size_t(task)];
    }

    void place(int task, Block &&block)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        if (!folded[size_t(task)]) {
            blocks[size_t(task)] = std::move(block);
            folded[size_t(task)] = true;
        }
    }

    Block fold(int task) const
    {
        Block block;
        const int column = columns.at(task / blocksPerColumn);
        block.firstRow = task % blocksPerColumn * rowsPerBlock;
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
            length += foldValue(rows->utf8(row, column, scratch), block.bytes, length);
            block.bytes.data()[length++] = 0;
        }
        block.rowStarts.push_back(length);
        block.bytes.resize(length);
        return block;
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

    const std::shared_ptr<const StoredRows> rows;
    const QVector<int> columns;
    const int rowCount;
    const int blocksPerColumn;
    std::atomic<int> nextTask{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    // Guarded by the mutex until a block is in place; it does not change afterwards.
    std::vector<Block> blocks;
    std::vector<bool> folded;
};

ListSearch::~ListSearch()
{
    clear();
}

void ListSearch::start(std::shared_ptr<const StoredRows> rows, const QVector<int> &columns)
{
    clear();
    folding = std::make_shared<Folding>(std::move(rows), columns);
    // A few cores fold the names of 200,000 records in a few milliseconds, before a user can type.
    const int count = qMin(qBound(1, QThread::idealThreadCount() - 1, 3), folding->taskCount());
    try {
        while (int(workers.size()) < count)
            workers.emplace_back([work = folding] { work->run(work->taskCount()); });
    } catch (const std::system_error &) {
        // With fewer threads the first search folds what they leave.
    }
}

bool ListSearch::isStarted() const
{
    return folding != nullptr;
}

void ListSearch::clear()
{
    if (folding)
        folding->cancelled = true;
    for (std::thread &worker : workers)
        worker.join();
    workers.clear();
    folding.reset();
}

void ListSearch::keepRowsContaining(int column, const QString &folded, QVector<bool> &rowsKept)
{
    const int index = folding ? folding->columns.indexOf(column) : -1;
    if (folded.isEmpty() || index < 0)
        return;
    const Block *blocks = folding->foldedColumn(index);
    const QByteArray needle = searchBytes(folded);
    const int indexed = qMin(folding->rowCount, rowsKept.size());
    QVector<bool> found(indexed, false);
    for (int i = 0; i < folding->blocksPerColumn; ++i) {
        const int rows = qMin(blocks[i].rows, indexed - blocks[i].firstRow);
        if (rows > 0)
            markRowsContaining(blocks[i], rows, needle, found.data() + blocks[i].firstRow);
    }
    for (int row = 0; row < indexed; ++row)
        rowsKept[row] = rowsKept.at(row) && found.at(row);
}

// The needle's last byte is never the lead byte of a letter, so it is rarer than its first:
// each place it stands is found with memchr and the bytes before it compared.
void ListSearch::markRowsContaining(const Block &block, int rows, const QByteArray &needle, bool *found)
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
