#include "modules/DocumentsTableAbstract/searchtext.h"

#include <array>

namespace {

const ushort smallYo = 0x0451;
const ushort smallIe = 0x0435;

// A unit as up to three bytes, the first in the low byte, and their number in the top one.
quint32 encodedUnit(ushort unit)
{
    if (unit < 0x80)
        return unit | 1u << 24;
    if (unit < 0x800)
        return (0xC0u | unit >> 6) | (0x80u | (unit & 0x3F)) << 8 | 2u << 24;
    return (0xE0u | unit >> 12) | (0x80u | (unit >> 6 & 0x3F)) << 8 | (0x80u | (unit & 0x3F)) << 16 | 3u << 24;
}

inline char *writeEncoded(quint32 encoded, char *out)
{
    out[0] = char(encoded);
    out[1] = char(encoded >> 8);
    out[2] = char(encoded >> 16);
    return out + (encoded >> 24);
}

// The characters of one and two UTF-8 bytes as foldForSearch turns them into search bytes, a NUL
// as a blank, by code point: the bytes, the first in the low byte, where their number is that of
// the stored ones; 0 where it is not.
class FoldTable
{
public:
    FoldTable()
    {
        for (ushort c = 0; c < entries.size(); ++c) {
            const QString folded = c == 0 ? QStringLiteral(" ") : foldForSearch(QString(QChar(c)));
            const quint32 encoded = folded.size() == 1 ? encodedUnit(folded.at(0).unicode()) : 0;
            entries[c] = encoded >> 24 == (c < 0x80 ? 1u : 2u) ? ushort(encoded) : 0;
        }
    }

    ushort at(unsigned c) const { return entries[c]; }

private:
    std::array<ushort, 0x800> entries;
};

const FoldTable &foldTable()
{
    static const FoldTable table;
    return table;
}

}

QString foldForSearch(const QString &text)
{
    QString folded = text.toCaseFolded();
    folded.replace(QChar(smallYo), QChar(smallIe));
    return folded;
}

int writeSearchBytes(const QString &folded, char *out)
{
    char *end = out;
    for (const QChar c : folded)
        end = writeEncoded(encodedUnit(c.unicode()), end);
    return int(end - out);
}

QByteArray searchBytes(const QString &folded)
{
    QByteArray bytes(folded.size() * 3, Qt::Uninitialized);
    bytes.resize(writeSearchBytes(folded, bytes.data()));
    return bytes;
}

int foldUtf8ForSearch(std::string_view utf8, char *out)
{
    const FoldTable &table = foldTable();
    const auto *in = reinterpret_cast<const unsigned char *>(utf8.data());
    const int size = int(utf8.size());
    // Out keeps step with in: where the next byte goes never waits for a table lookup.
    for (int at = 0; at < size;) {
        const unsigned lead = in[at];
        if (lead < 0x80) {
            const ushort folded = table.at(lead);
            if (!folded)
                return -1;
            out[at++] = char(folded);
        } else if (lead >= 0xC2 && lead < 0xE0 && at + 1 < size && (in[at + 1] & 0xC0) == 0x80) {
            const ushort folded = table.at((lead & 0x1F) << 6 | (in[at + 1] & 0x3F));
            if (!folded)
                return -1;
            out[at] = char(folded);
            out[at + 1] = char(folded >> 8);
            at += 2;
        } else {
            // Longer sequences and broken bytes are rare in names: the general decoder takes them.
            return -1;
        }
    }
    return size;
}
