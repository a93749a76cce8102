#include "modules/DocumentsTableAbstract/columnsearch.h"

#include "modules/DocumentsTableAbstract/documentrowsmodel.h"
#include "modules/DocumentsTableAbstract/searchtext.h"

#include <algorithm>

bool ColumnSearch::isBuilt() const
{
    return !rowStarts.isEmpty();
}

void ColumnSearch::clear()
{
    text.clear();
    rowStarts.clear();
}

// One pass over the stored values: each is folded straight from its UTF-8 into the text.
void ColumnSearch::build(const DocumentRowsModel &model, int column)
{
    const int rows = model.rowCount();
    rowStarts.clear();
    rowStarts.reserve(rows + 1);
    int capacity = rows;
    for (int row = 0; row < rows; ++row)
        capacity += model.storedUtf8(row, column).size();
    text.resize(capacity);
    auto *out = reinterpret_cast<ushort *>(text.data());
    int length = 0;
    for (int row = 0; row < rows; ++row) {
        rowStarts << length;
        const QByteArray value = model.storedUtf8(row, column);
        const int written = foldUtf8ForSearch(value.constData(), value.size(), out + length);
        if (written >= 0) {
            length += written;
        } else {
            QString folded = foldForSearch(QString::fromUtf8(value.constData(), value.size()));
            folded.replace(QChar(0), QLatin1Char(' '));
            if (length + folded.size() + rows - row > text.size()) {
                text.resize(length + folded.size() + rows - row);
                out = reinterpret_cast<ushort *>(text.data());
            }
            std::copy(folded.utf16(), folded.utf16() + folded.size(), out + length);
            length += folded.size();
        }
        out[length++] = 0;
    }
    rowStarts << length;
    text.resize(length);
}

void ColumnSearch::keepRowsContaining(const QString &folded, QVector<bool> &rowsKept) const
{
    const int rows = qMin(rowStarts.size() - 1, rowsKept.size());
    if (folded.isEmpty() || rows < 0)
        return;
    QVector<bool> found(rows, false);
    int row = 0;
    int position = 0;
    while ((position = text.indexOf(folded, position)) >= 0) {
        // Hits come in order: the row is found by walking on from the last one.
        while (row < rows && rowStarts.at(row + 1) <= position)
            ++row;
        if (row >= rows)
            break;
        found[row] = true;
        position = rowStarts.at(row + 1);
    }
    for (row = 0; row < rows; ++row)
        rowsKept[row] = rowsKept.at(row) && found.at(row);
}
