/*
 * All cells' texts are kept in one string, and each cell records only where its text ends, so a
 * cell's text runs from the previous cell's end to its own. A row is kept as the index of its
 * first cell.
 */
#include "preparedrows.h"

void PreparedRows::clear()
{
    texts.clear();
    cells.clear();
    rowStarts.clear();
}

void PreparedRows::addRow()
{
    rowStarts.push_back(cells.size());
}

void PreparedRows::append(std::string_view text)
{
    texts.append(text.data(), text.size());
}

void PreparedRows::endCell(double number)
{
    cells.push_back({texts.size(), number});
}

int PreparedRows::rowCount() const
{
    return int(rowStarts.size());
}

std::string_view PreparedRows::text(int row, int cell) const
{
    const size_t index = cellIndex(row, cell);
    // Cells "ab", "" and "c" have ends 2, 2 and 3, so the second one is substr(2, 0), which is
    // empty.
    const size_t begin = index == 0 ? 0 : cells[index - 1].end;
    return std::string_view(texts).substr(begin, cells[index].end - begin);
}

double PreparedRows::number(int row, int cell) const
{
    return cells[cellIndex(row, cell)].number;
}

size_t PreparedRows::cellIndex(int row, int cell) const
{
    return rowStarts[size_t(row)] + size_t(cell);
}
