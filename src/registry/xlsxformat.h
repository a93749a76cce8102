#ifndef XLSXFORMAT_H
#define XLSXFORMAT_H

#include <QString>

namespace QXlsx {

// The look of a cell as the exports set it: border, wrapping, alignment, number format.
// A plain value; a Document turns it into the workbook's own format when a cell uses it.
class Format
{
public:
    enum BorderStyle { BorderNone, BorderThin };
    enum HorizontalAlignment { AlignHGeneral, AlignLeft, AlignHCenter, AlignRight };
    enum VerticalAlignment { AlignBottom, AlignTop, AlignVCenter };

    // True while nothing has been set.
    bool isEmpty() const;

    // The same style on all four sides.
    void setBorderStyle(BorderStyle style);
    void setTextWrap(bool wrap);
    void setHorizontalAlignment(HorizontalAlignment alignment);
    void setVerticalAlignment(VerticalAlignment alignment);
    // Excel's number format code, "@" for text.
    void setNumberFormat(const QString &format);

    BorderStyle borderStyle() const;
    bool textWrap() const;
    HorizontalAlignment horizontalAlignment() const;
    VerticalAlignment verticalAlignment() const;
    QString numberFormat() const;

    bool operator==(const Format &other) const;
    bool operator!=(const Format &other) const;

private:
    bool empty = true;
    BorderStyle border = BorderNone;
    bool wrap = false;
    HorizontalAlignment horizontal = AlignHGeneral;
    VerticalAlignment vertical = AlignBottom;
    QString numberFormatCode;
};

}

#endif // XLSXFORMAT_H
