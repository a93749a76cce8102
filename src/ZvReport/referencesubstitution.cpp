/*
 * Fills template references such as "$V{name}" from per-kind callbacks and copies the text between
 * them unchanged. nextReference finds where the next reference of any kind begins.
 * substituteReferences pairs that start with the first '}' after the previous reference, asks the
 * kind for the value, and appends the value cut to both the per-value room and the remaining total
 * room.
 */
#include "referencesubstitution.h"

#include "printablevalue.h"
#include "textashtml.h"

#include "core/logging.h"

namespace {
// The first reference of any kind from `from` on, and its kind; -1 when there is none.
int nextReference(const QString &text, int from, const QVector<ReferenceKind> &kinds, const ReferenceKind **kind)
{
    // Only '$' positions are tried, and the first kind in the list whose opener matches there
    // wins, so an opener that is a prefix of a later kind's opener hides that kind.
    for (int start = text.indexOf(QLatin1Char('$'), from); start >= 0; start = text.indexOf(QLatin1Char('$'), start + 1)) {
        for (const ReferenceKind &candidate : kinds) {
            if (text.midRef(start).startsWith(candidate.opener)) {
                *kind = &candidate;
                return start;
            }
        }
    }
    return -1;
}
}

bool substituteReferences(const QString &text, const QVector<ReferenceKind> &kinds, FilledValues form,
                          int maxValueCharacters, QString &result)
{
    result.clear();
    int valueRoom = maxValueCharacters;
    bool cut = false;
    int from = 0;
    for (;;) {
        const ReferenceKind *kind = nullptr;
        const int start = nextReference(text, from, kinds, &kind);
        if (start < 0)
            break;
        // The search starts at the end of the previous reference, not at start. With "a}$V{x}",
        // close is 1, which is below 2 + 3, so the whole text goes out unfilled and the function
        // returns false.
        const int close = text.indexOf(QLatin1Char('}'), from);
        if (close < start + kind->opener.size()) {
            result += text.midRef(from);
            return false;
        }
        const QString value = kind->valueOf(text.mid(start + kind->opener.size(), close - start - kind->opener.size()));
        // With maxValueCharacters 10 and two 8-letter values, the first gets room 10 and goes in
        // whole, leaving 2, so the second is cut to 2 letters.
        const int room = qMin(valueRoom, maxFilledCharactersPerValue);
        // Only the first value cut in a text is logged.
        if (value.size() > room && !cut)
            zvWarning() << "Filled text cut at " << room << " characters of a value in " << text.left(80);
        result += text.midRef(from, start - from);
        // Cut before escaping: a cut escaped value could end inside its own markup.
        if (form == FilledValues::AsRichText)
            result += textAsHtml(printableValue(value.left(room)));
        else if (form == FilledValues::AsText)
            result += printableValue(value.left(room));
        else
            result += value.leftRef(room);
        cut = cut || value.size() > room;
        valueRoom -= qMin(room, value.size());
        from = close + 1;
    }
    result += text.midRef(from);
    return true;
}
