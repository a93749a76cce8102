#include "celltext.h"

namespace {

constexpr uint replacement = 0xFFFD;

bool isXmlCharacter(uint code)
{
    if (code < 0x20)
        return code == 0x09 || code == 0x0A || code == 0x0D;
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    return code != 0xFFFE && code != 0xFFFF;
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Of valid UTF-8: a unit for every character, two for those beyond the first plane.
int utf16Length(const std::string &text)
{
    int units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += isContinuation(byte) ? 0 : (byte >= 0xF0 ? 2 : 1);
    }
    return units;
}

// The character that starts at text[at], and how many bytes it takes. A sequence that is not
// UTF-8 gives the replacement character for its longest valid beginning (at least one byte),
// as the toolkit's own decoder does, so a value reads the same in every column.
uint decode(std::string_view text, size_t at, size_t *taken)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    size_t needed;
    uint code;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        needed = 1;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        needed = 2;
        code = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0;
        if (lead == 0xED)
            secondHigh = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        needed = 3;
        code = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90;
        if (lead == 0xF4)
            secondHigh = 0x8F;
    } else {
        *taken = 1;
        return replacement;
    }
    size_t i = 1;
    for (; i <= needed && at + i < text.size(); ++i) {
        const unsigned char next = byte(i);
        if (!isContinuation(next) || (i == 1 && (next < secondLow || next > secondHigh)))
            break;
        code = (code << 6) | (next & 0x3F);
    }
    *taken = i;
    return i == needed + 1 ? code : replacement;
}

}

// Most texts need no change: they are taken over whole.
const char *CellText::fromUtf8(std::string_view text)
{
    buffer.clear();
    size_t at = 0;
    while (at < text.size()) {
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x20 && byte < 0x80) {
            ++at;
            continue;
        }
        // Two bytes carry the Cyrillic letters; every character they can carry is allowed.
        if (byte >= 0xC2 && byte <= 0xDF && at + 1 < text.size()
            && isContinuation(static_cast<unsigned char>(text[at + 1]))) {
            at += 2;
            continue;
        }
        size_t taken = 1;
        const uint code = byte < 0x80 ? byte : decode(text, at, &taken);
        if (!isXmlCharacter(code) || code == replacement)
            break;
        at += taken;
    }
    buffer.append(text.data(), at);
    while (at < text.size()) {
        size_t taken = 1;
        const unsigned char byte = static_cast<unsigned char>(text[at]);
        append(byte < 0x80 ? byte : decode(text, at, &taken));
        at += taken;
    }
    return buffer.c_str();
}

const char *CellText::fromUtf16(const QString &text)
{
    buffer.clear();
    const int size = text.size();
    const QChar *characters = text.constData();
    for (int i = 0; i < size; ++i) {
        uint code = characters[i].unicode();
        if (code >= 0x20 && code < 0x80) {
            buffer += char(code);
            continue;
        }
        if (QChar::isHighSurrogate(code) && i + 1 < size && characters[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(characters[i], characters[i + 1]);
            ++i;
        }
        append(code);
    }
    return buffer.c_str();
}

int CellText::length() const
{
    return utf16Length(buffer);
}

// Only a text longer than the limit in bytes can be longer in characters: most are not counted.
bool CellText::isTooLong() const
{
    return buffer.size() > size_t(maxLength) && length() > maxLength;
}

void CellText::append(uint code)
{
    if (!isXmlCharacter(code))
        code = replacement;
    if (code < 0x80) {
        buffer += char(code);
    } else if (code < 0x800) {
        buffer += char(0xC0 | (code >> 6));
        buffer += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        buffer += char(0xE0 | (code >> 12));
        buffer += char(0x80 | ((code >> 6) & 0x3F));
        buffer += char(0x80 | (code & 0x3F));
    } else {
        buffer += char(0xF0 | (code >> 18));
        buffer += char(0x80 | ((code >> 12) & 0x3F));
        buffer += char(0x80 | ((code >> 6) & 0x3F));
        buffer += char(0x80 | (code & 0x3F));
    }
}
