#include "modules/DocumentsTableAbstract/searchtext.h"

namespace {

const ushort smallYo = 0x0451;
const ushort smallIe = 0x0435;

// Folds the letters the records are written in without a table lookup per character:
// Latin and Cyrillic capitals to small letters, Ё to Е. Anything else goes through Qt.
inline ushort foldedCharacter(ushort c)
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? ushort(c + 0x20) : c;
    if (c >= 0x0410 && c <= 0x042F)
        return ushort(c + 0x20);
    if (c >= 0x0430 && c <= 0x044F)
        return c;
    if (c == smallYo || c == 0x0401)
        return smallIe;
    if (c >= 0x0400 && c <= 0x040F)
        return ushort(c + 0x50);
    return QChar(c).toCaseFolded().unicode();
}

}

QString foldForSearch(const QString &text)
{
    QString folded = text.toCaseFolded();
    folded.replace(QChar(smallYo), QChar(smallIe));
    return folded;
}

int foldUtf8ForSearch(const char *bytes, int size, ushort *out)
{
    int length = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(bytes);
    const unsigned char *end = in + size;
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            out[length++] = lead ? foldedCharacter(lead) : ushort(' ');
            ++in;
        } else if ((lead & 0xE0) == 0xC0 && lead >= 0xC2 && in + 1 < end && (in[1] & 0xC0) == 0x80) {
            out[length++] = foldedCharacter(ushort(((lead & 0x1F) << 6) | (in[1] & 0x3F)));
            in += 2;
        } else {
            // Longer sequences and broken bytes are rare in names: the general decoder takes them.
            return -1;
        }
    }
    return length;
}
