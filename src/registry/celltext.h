#ifndef CELLTEXT_H
#define CELLTEXT_H

#include <QString>

#include <string>
#include <string_view>

// The text of one cell as the workbook may hold it: UTF-8 made only of characters that XML 1.0
// allows. Control characters other than tab and line breaks, U+FFFE, U+FFFF, lone surrogates and
// bytes that are not UTF-8 each become U+FFFD, so a stored NUL no longer ends the cell early and
// a spreadsheet program can read every row. The buffer is kept from cell to cell: one allocation
// per cell would show in a large sheet.
class CellText
{
public:
    // A spreadsheet cell holds at most this many characters, counted in UTF-16 units.
    static constexpr int maxLength = 32767;

    // Both return the text, NUL-terminated, valid until the next call.
    const char *fromUtf8(std::string_view text);
    const char *fromUtf16(const QString &text);
    // Of the last text, in UTF-16 units.
    int length() const;
    bool isTooLong() const;

private:
    void append(uint code);

    std::string buffer;
};

#endif // CELLTEXT_H
