#ifndef PREPAREDROWS_H
#define PREPAREDROWS_H

#include <string>
#include <string_view>
#include <vector>

// A batch of an export's records, read and waiting to be written: each record a run of cells,
// a cell a UTF-8 text and a number (a formula's result). The buffers are kept when the batch is
// cleared, so a batch that goes round and round allocates nothing after its first rounds.
class PreparedRows
{
public:
    void clear();
    // Starts the next record.
    void addRow();
    // Appends to the cell being made; endCell() closes it.
    void append(std::string_view text);
    void endCell(double number = 0);

    int rowCount() const;
    // Of a cell of a record, counting both from 0.
    std::string_view text(int row, int cell) const;
    double number(int row, int cell) const;

private:
    struct Cell
    {
        size_t end;
        double number;
    };
    size_t cellIndex(int row, int cell) const;

    std::string texts;
    std::vector<Cell> cells;
    std::vector<size_t> rowStarts;
};

#endif // PREPAREDROWS_H
