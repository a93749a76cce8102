/*
 * Format is a value type that holds a border, wrap, two alignments and a number format code, plus
 * a flag that says whether anything was set. Every setter clears the flag, even when it sets a
 * default value, so such a format is not empty and gets its own library format.
 */
#include "xlsxformat.h"

namespace QXlsx {

bool Format::isEmpty() const
{
    return empty;
}

void Format::setBorderStyle(BorderStyle style)
{
    border = style;
    empty = false;
}

void Format::setTextWrap(bool textWrap)
{
    wrap = textWrap;
    empty = false;
}

void Format::setHorizontalAlignment(HorizontalAlignment alignment)
{
    horizontal = alignment;
    empty = false;
}

void Format::setVerticalAlignment(VerticalAlignment alignment)
{
    vertical = alignment;
    empty = false;
}

void Format::setNumberFormat(const QString &format)
{
    numberFormatCode = format;
    empty = false;
}

Format::BorderStyle Format::borderStyle() const
{
    return border;
}

bool Format::textWrap() const
{
    return wrap;
}

Format::HorizontalAlignment Format::horizontalAlignment() const
{
    return horizontal;
}

Format::VerticalAlignment Format::verticalAlignment() const
{
    return vertical;
}

QString Format::numberFormat() const
{
    return numberFormatCode;
}

bool Format::operator==(const Format &other) const
{
    // The flag is compared too: a default Format and one given setTextWrap(false) differ only in
    // it, so they compare unequal.
    return empty == other.empty && border == other.border && wrap == other.wrap
           && horizontal == other.horizontal && vertical == other.vertical
           && numberFormatCode == other.numberFormatCode;
}

bool Format::operator!=(const Format &other) const
{
    return !(*this == other);
}

}
