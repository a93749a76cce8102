/*
 * Rebuilds a value for print in one pass over its code points. The pass keeps line break marks
 * whole, drops the excess of long runs of roomless characters, and puts zero-width spaces into
 * long unbreakable runs.
 */
#include "printablevalue.h"

#include "textashtml.h"

namespace {

const QChar zeroWidthSpace(0x200B);

bool takesNoRoom(uint codePoint)
{
    switch (QChar::category(codePoint)) {
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

bool mayBreakAfter(uint codePoint)
{
    switch (codePoint) {
    case 0x00A0:
    case 0x2007:
    case 0x202F:
        return false;   // no-break spaces
    default:
        return QChar::isSpace(codePoint) || codePoint == zeroWidthSpace.unicode();
    }
}

// Code units of the character at i: 2 for a whole surrogate pair.
int unitsAt(const QString &text, int i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

uint codePointAt(const QString &text, int i, int units)
{
    return units == 2 ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1)) : text.at(i).unicode();
}

}

QString printableValue(const QString &value)
{
    QString result;
    // Room for one inserted zero-width space per maxUnbrokenRun units: 1000 units reserve 1005.
    result.reserve(value.size() + value.size() / maxUnbrokenRun);
    int roomless = 0;
    int unbroken = 0;
    for (int i = 0, units = 0; i < value.size(); i += units) {
        // Kept whole: a line break it marks stays one.
        units = lineBreakMarkAt(value, i);
        if (units > 0) {
            result += value.midRef(i, units);
            roomless = 0;
            unbroken = 0;
            continue;
        }
        units = unitsAt(value, i);
        const uint codePoint = codePointAt(value, i, units);
        const bool noRoom = takesNoRoom(codePoint);
        roomless = noRoom ? roomless + 1 : 0;
        // The seventeenth and later roomless characters in a row are skipped; any character with
        // room resets the count.
        if (roomless > maxRoomlessRun)
            continue;
        // Never between a letter and its marks.
        if (!noRoom && unbroken >= maxUnbrokenRun) {
            result += zeroWidthSpace;
            unbroken = 0;
        }
        // Any space resets the run, and the inserted zero-width space is not counted. A run of 450
        // letters gets a break before the 201st and the 401st.
        unbroken = mayBreakAfter(codePoint) ? 0 : unbroken + 1;
        result.append(value.constData() + i, units);
    }
    return result;
}
