/*
 * Cells sit row by row in blocks of rowsPerBlock rows, each a number or an offset and length into
 * one text buffer. A read is startReading, then appendRow for each statement row. The getters
 * reach cells through cellAt and hand texts out as views of the buffer.
 */
#include "modules/DocumentsTableAbstract/storedrows.h"

#include <sqlite3.h>

int StoredRows::rowCount() const
{
    return rows;
}

int StoredRows::columnCount() const
{
    return columns;
}

const StoredRows::Cell &StoredRows::cellAt(int row, int column) const
{
    // Row 2500 of three columns, column 1: block 2500 / 1024 = 2, cell 452 * 3 + 1 = 1357. No
    // bound is checked.
    return blocks[size_t(row / rowsPerBlock)][size_t(row % rowsPerBlock) * size_t(columns) + size_t(column)];
}

StoredRows::Cell *StoredRows::rowToFill()
{
    const size_t block = size_t(rows / rowsPerBlock);
    // Allocated only past the blocks held; blocks kept from the last read are written over.
    if (block == blocks.size())
        blocks.emplace_back(new Cell[size_t(rowsPerBlock) * size_t(columns)]);
    return &blocks[block][size_t(rows % rowsPerBlock) * size_t(columns)];
}

QVariant StoredRows::value(int row, int column) const
{
    const Cell &cell = cellAt(row, column);
    switch (cell.type) {
    case SQLITE_INTEGER:
        return QVariant(cell.integer);
    case SQLITE_FLOAT:
        return QVariant(cell.real);
    case SQLITE_NULL:
        // As the Qt driver gives it: a null text, shown and sorted as empty.
        return QVariant(QVariant::String);
    default:
        return QVariant(QString::fromUtf8(text.constData() + cell.offset, cell.length));
    }
}

std::string_view StoredRows::utf8(int row, int column, QByteArray &scratch) const
{
    const Cell &cell = cellAt(row, column);
    if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB)
        return std::string_view(text.constData() + cell.offset, size_t(cell.length));
    // A number or null is turned to text through value(); the view then lives only while scratch
    // does.
    scratch = value(row, column).toString().toUtf8();
    return std::string_view(scratch.constData(), size_t(scratch.size()));
}

int StoredRows::textLength(int row, int column) const
{
    const Cell &cell = cellAt(row, column);
    return cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB ? cell.length : 0;
}

std::string_view StoredRows::storedText(int row, int column) const
{
    const Cell &cell = cellAt(row, column);
    if (cell.type == SQLITE_TEXT || cell.type == SQLITE_BLOB)
        return std::string_view(text.constData() + cell.offset, size_t(cell.length));
    return std::string_view();
}

bool StoredRows::holdsNumber(int row, int column) const
{
    const int type = cellAt(row, column).type;
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

void StoredRows::startReading(int columnCount, const StoredRows &last)
{
    // Read before text is cleared, as last may be this object.
    const int lastText = last.text.size();
    const size_t blocksToKeep = size_t((last.rows + last.rows / 8) / rowsPerBlock + 1);
    // Blocks hold whole rows, so a new width drops them; otherwise blocks for an eighth more rows
    // than last time stay: 2000 rows keep 2250 / 1024 + 1 = 3.
    if (columnCount != columns)
        blocks.clear();
    else if (blocks.size() > blocksToKeep)
        blocks.resize(blocksToKeep);
    text.clear();
    text.reserve(lastText + lastText / 8);
    rows = 0;
    columns = columnCount;
}

void StoredRows::appendRow(void *statementHandle)
{
    auto *statement = static_cast<sqlite3_stmt *>(statementHandle);
    Cell *row = rowToFill();
    for (int column = 0; column < columns; ++column) {
        Cell &cell = row[column];
        // Reset as a kept block holds the last read's cell; numbers and nulls keep length 0.
        cell.length = 0;
        cell.type = sqlite3_column_type(statement, column);
        if (cell.type == SQLITE_INTEGER) {
            cell.integer = sqlite3_column_int64(statement, column);
        } else if (cell.type == SQLITE_FLOAT) {
            cell.real = sqlite3_column_double(statement, column);
        } else if (cell.type != SQLITE_NULL) {
            const auto *value = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
            cell.offset = text.size();
            cell.length = sqlite3_column_bytes(statement, column);
            // Copied, as SQLite's pointer lasts only until the statement moves on; the offset is
            // the buffer's size before the append.
            text.append(value, cell.length);
        }
    }
    ++rows;
}

void StoredRows::clear()
{
    blocks.clear();
    text.clear();
    rows = 0;
}
