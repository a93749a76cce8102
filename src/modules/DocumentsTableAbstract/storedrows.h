#ifndef STOREDROWS_H
#define STOREDROWS_H

#include <QByteArray>
#include <QVariant>

#include <memory>
#include <string_view>
#include <vector>

// The rows of one table as one read left them: numbers as numbers, texts as SQLite's own UTF-8
// in one buffer. Never changed once read, so a worker thread may fold them while the list goes on.
class StoredRows
{
public:
    int rowCount() const;
    int columnCount() const;
    QVariant value(int row, int column) const;
    // One value as UTF-8: a view of the stored text, or of `scratch` holding a number as text.
    std::string_view utf8(int row, int column, QByteArray &scratch) const;
    // The bytes of a stored text, 0 for a number or a null.
    int textLength(int row, int column) const;
    // The stored text itself, empty for a number or a null.
    std::string_view storedText(int row, int column) const;
    bool holdsNumber(int row, int column) const;

    // Filling, by the reader only. A read holds about as much as the `last` one (which may be this).
    void startReading(int columns, const StoredRows &last);
    // Column by column, row by row; `statement` is an sqlite3_stmt standing on a row.
    void appendRow(void *statement);
    void clear();

private:
    struct Cell
    {
        // The value of a number, the place of a text in the buffer.
        union {
            qint64 integer;
            double real;
            qint64 offset;
        };
        int length = 0;
        int type = 0;
    };

    const Cell &cellAt(int row, int column) const;
    Cell *rowToFill();

    // Row by row, column by column, in blocks of `rowsPerBlock` rows: a growing list never copies
    // the cells it already holds, and a new read fills the blocks of the last one again.
    static const int rowsPerBlock = 1024;
    std::vector<std::unique_ptr<Cell[]>> blocks;
    QByteArray text;
    int rows = 0;
    int columns = 0;
};

#endif // STOREDROWS_H
