/*
 * Checks that a saved workbook is a complete ZIP archive. It finds the end-of-directory record
 * near the file's end, reads the central directory into entries, and requires the three parts a
 * workbook needs. It then walks the parts in file order, requiring each one to start exactly where
 * the one before ended and the last one to end where the directory starts. Each part is read in
 * pieces, unpacked if deflated, and its size compared with the directory's; only its first and
 * last 512 bytes are kept, to see that its XML root closes at the very end. Any problem stops the
 * check and goes into *problem.
 */
#include "xlsxcheck.h"

#include <QByteArray>
#include <QFile>

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace XlsxCheck {

namespace {

// Record signatures and fixed record sizes of the ZIP format, in which every multi-byte field is
// little-endian.
constexpr quint32 endOfDirectorySignature = 0x06054b50;
constexpr quint32 directoryEntrySignature = 0x02014b50;
constexpr quint32 localHeaderSignature = 0x04034b50;
constexpr quint32 descriptorSignature = 0x08074b50;
constexpr int endOfDirectorySize = 22;
constexpr int directoryEntrySize = 46;
constexpr int localHeaderSize = 30;
// The end record's comment can be this long, which bounds how far before the file's end the record
// can start.
constexpr int maxCommentSize = 0xFFFF;
// Reads and inflates in pieces of this size, so a part of any size needs only fixed memory.
constexpr qint64 chunkSize = 256 * 1024;
// Enough of either end of a part to find its root element.
constexpr int edgeSize = 512;

// Reads size bytes starting at at, with the last byte highest: the bytes 0x34 and 0x12 give
// 0x1234. The caller must keep at + size within bytes.
quint32 little(const QByteArray &bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// One central directory record: the part's name, compression method, packed and unpacked sizes,
// and where its local header starts.
struct Entry
{
    QByteArray name;
    quint16 method = 0;
    quint32 packedSize = 0;
    quint32 size = 0;
    quint32 headerOffset = 0;
};

// The beginning and the end of an unpacked part, with its size.
class Unpacked
{
public:
    // head takes bytes until it holds 512 and then stops; tail keeps the last 512 bytes seen. A
    // 2000-byte part fed in one call keeps bytes 0 to 511 and 1488 to 1999.
    void add(const char *data, size_t size)
    {
        total += size;
        if (head.size() < edgeSize)
            head.append(data, int(qMin<size_t>(size, size_t(edgeSize - head.size()))));
        const size_t last = qMin<size_t>(size, size_t(edgeSize));
        tail.append(data + size - last, int(last));
        if (tail.size() > edgeSize)
            tail.remove(0, tail.size() - edgeSize);
    }

    // The first element that is not a declaration, processing instruction or comment is the root;
    // the part must close it at its very end.
    bool closesItsRoot() const
    {
        // Steps past each '<' followed by '?' or '!'. A head starting with an XML declaration
        // followed by <worksheet xmlns=...> gives the name worksheet, so the trimmed tail must end
        // with </worksheet>.
        int at = 0;
        while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size()
               && (head.at(at + 1) == '?' || head.at(at + 1) == '!'))
            ++at;
        if (at < 0)
            return false;
        int end = at + 1;
        while (end < head.size() && !strchr(" \t\r\n/>", head.at(end)))
            ++end;
        // A name still running at the end of head cannot be matched, so the part counts as cut
        // off.
        if (end == head.size())
            return false;
        const QByteArray closing = "</" + head.mid(at + 1, end - at - 1) + '>';
        return tail.trimmed().endsWith(closing);
    }

    // Every unpacked byte is counted here, to be compared with the directory's unpacked size.
    quint64 total = 0;

private:
    QByteArray head;
    QByteArray tail;
};

class Reader
{
public:
    explicit Reader(const QString &path) : file(path) {}

    bool check(QString *problem)
    {
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("книгу не прочитать: %1").arg(file.errorString()), problem);
        QList<Entry> entries;
        qint64 directoryOffset = 0;
        if (!readDirectory(&entries, &directoryOffset, problem))
            return false;
        // The name must match exactly, byte for byte.
        for (const char *needed : {"[Content_Types].xml", "xl/workbook.xml", "xl/worksheets/sheet1.xml"}) {
            bool found = false;
            for (const Entry &entry : entries)
                found = found || entry.name == needed;
            if (!found)
                return fail(QStringLiteral("в книге нет части «%1»").arg(QLatin1String(needed)), problem);
        }
        // Written one after the other: a write the disk refused leaves a gap that shows here.
        std::sort(entries.begin(), entries.end(),
                  [](const Entry &a, const Entry &b) { return a.headerOffset < b.headerOffset; });
        // The first part must start at offset 0, and each later part where the previous one ended.
        qint64 expectedOffset = 0;
        for (const Entry &entry : entries) {
            qint64 end = 0;
            if (!checkEntry(entry, expectedOffset, &end, problem))
                return false;
            expectedOffset = end;
        }
        // The last part must end exactly where the directory begins.
        if (expectedOffset != directoryOffset)
            return fail(QStringLiteral("книга записана с пропусками"), problem);
        return true;
    }

private:
    bool fail(const QString &text, QString *problem)
    {
        *problem = text;
        return false;
    }

    // A part whose sizes followed its data: 12 bytes, 16 with their own signature.
    qint64 descriptorSize(quint32 flags, qint64 at)
    {
        // Bit 3 of the local header's flags.
        constexpr quint32 hasDescriptor = 0x08;
        if (!(flags & hasDescriptor))
            return 0;
        const QByteArray signature = readAt(at, 4);
        // A descriptor that would lie past the file's end reads as empty and is taken as the
        // 12-byte form.
        return !signature.isEmpty() && little(signature, 0, 4) == descriptorSignature ? 16 : 12;
    }

    QByteArray readAt(qint64 offset, qint64 size)
    {
        // A read that is out of range or comes up short returns an empty array, which callers
        // treat as failure. Every read shares the one QFile's position.
        if (offset < 0 || size < 0 || offset + size > file.size() || !file.seek(offset))
            return QByteArray();
        const QByteArray bytes = file.read(size);
        return bytes.size() == size ? bytes : QByteArray();
    }

    bool readDirectory(QList<Entry> *entries, qint64 *directoryStart, QString *problem)
    {
        // The end record is 22 bytes plus a comment of at most 0xFFFF bytes, so it starts within
        // this many bytes of the end; a shorter file is read whole.
        const qint64 searched = qMin<qint64>(file.size(), endOfDirectorySize + maxCommentSize);
        const QByteArray end = readAt(file.size() - searched, searched);
        int at = end.size() - endOfDirectorySize;
        // Searches backwards from the last place a whole record fits, so the signature found
        // nearest the end is used. An empty read starts at -22 and fails at once.
        while (at >= 0 && little(end, at, 4) != endOfDirectorySignature)
            --at;
        if (at < 0)
            return fail(QStringLiteral("книга записана не до конца"), problem);
        // Fields of the end record at fixed offsets: the entry count, the directory size and the
        // directory offset.
        const int count = int(little(end, at + 10, 2));
        const quint32 directorySize = little(end, at + 12, 4);
        const quint32 directoryOffset = little(end, at + 16, 4);
        const qint64 endOffset = file.size() - searched + at;
        // The directory must end right where the end record starts; anything between them fails
        // the check.
        if (qint64(directoryOffset) + directorySize != endOffset)
            return fail(QStringLiteral("оглавление книги не на своём месте"), problem);
        *directoryStart = directoryOffset;
        const QByteArray directory = readAt(directoryOffset, directorySize);
        int position = 0;
        // Each entry has 46 fixed bytes followed by its name, extra field and comment, whose
        // lengths in the fixed part give the step to the next entry.
        for (int i = 0; i < count; ++i) {
            if (position + directoryEntrySize > directory.size()
                || little(directory, position, 4) != directoryEntrySignature)
                return fail(QStringLiteral("оглавление книги повреждено"), problem);
            Entry entry;
            entry.method = quint16(little(directory, position + 10, 2));
            entry.packedSize = little(directory, position + 20, 4);
            entry.size = little(directory, position + 24, 4);
            const int nameSize = int(little(directory, position + 28, 2));
            const int extraSize = int(little(directory, position + 30, 2));
            const int commentSize = int(little(directory, position + 32, 2));
            entry.headerOffset = little(directory, position + 42, 4);
            entry.name = directory.mid(position + directoryEntrySize, nameSize);
            position += directoryEntrySize + nameSize + extraSize + commentSize;
            // A local header plus packed data that would reach into the directory cannot be a
            // valid part.
            if (position > directory.size() || entry.name.size() != nameSize
                || qint64(entry.headerOffset) + localHeaderSize + entry.packedSize > directoryOffset)
                return fail(QStringLiteral("оглавление книги повреждено"), problem);
            entries->append(entry);
        }
        return true;
    }

    // The part that starts where the one before ended (at `from`); `end` is where it ends.
    bool checkEntry(const Entry &entry, qint64 from, qint64 *end, QString *problem)
    {
        const QString broken = QStringLiteral("часть «%1» книги повреждена").arg(QString::fromUtf8(entry.name));
        if (entry.headerOffset != from)
            return fail(QStringLiteral("книга записана с пропусками"), problem);
        const QByteArray header = readAt(entry.headerOffset, localHeaderSize);
        if (header.isEmpty() || little(header, 0, 4) != localHeaderSignature)
            return fail(broken, problem);
        // The data follows the local header's own name and extra field, whose lengths sit at
        // offsets 26 and 28 and can differ from the directory's. The part's end is the data's
        // start plus the directory's packed size plus any descriptor.
        const qint64 dataOffset = qint64(entry.headerOffset) + localHeaderSize + little(header, 26, 2)
                                  + little(header, 28, 2);
        *end = dataOffset + entry.packedSize + descriptorSize(little(header, 6, 2), dataOffset + entry.packedSize);
        // The local header must repeat the directory's name; the seek leaves the file at the data
        // for the readers below.
        if (readAt(entry.headerOffset + localHeaderSize, little(header, 26, 2)) != entry.name
            || !file.seek(dataOffset))
            return fail(broken, problem);
        Unpacked unpacked;
        // Every method other than deflate goes to copyStored(), which accepts only stored parts
        // (method 0).
        const bool read = entry.method == Z_DEFLATED ? inflate(entry, &unpacked) : copyStored(entry, &unpacked);
        if (!read || unpacked.total != entry.size)
            return fail(broken, problem);
        if (!unpacked.closesItsRoot())
            return fail(QStringLiteral("часть «%1» книги обрывается").arg(QString::fromUtf8(entry.name)), problem);
        return true;
    }

    bool copyStored(const Entry &entry, Unpacked *unpacked)
    {
        // Stored data must be exactly as long unpacked as packed.
        if (entry.method != 0 || entry.packedSize != entry.size)
            return false;
        for (qint64 left = entry.size; left > 0;) {
            const QByteArray piece = file.read(qMin(left, chunkSize));
            if (piece.isEmpty())
                return false;
            unpacked->add(piece.constData(), size_t(piece.size()));
            left -= piece.size();
        }
        return true;
    }

    bool inflate(const Entry &entry, Unpacked *unpacked)
    {
        z_stream stream;
        std::memset(&stream, 0, sizeof stream);
        // Negative window bits select raw deflate, since ZIP parts carry no zlib header or
        // trailer.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        QByteArray output(int(chunkSize), Qt::Uninitialized);
        int state = Z_OK;
        for (qint64 left = entry.packedSize; state == Z_OK && left > 0;) {
            const QByteArray piece = file.read(qMin(left, chunkSize));
            if (piece.isEmpty())
                break;
            left -= piece.size();
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.constData()));
            stream.avail_in = uInt(piece.size());
            // Drains output while inflate fills the whole buffer; spare room means it has used all
            // the input it can.
            do {
                stream.next_out = reinterpret_cast<Bytef *>(output.data());
                stream.avail_out = uInt(output.size());
                state = ::inflate(&stream, Z_NO_FLUSH);
                unpacked->add(output.constData(), size_t(output.size()) - stream.avail_out);
            } while (state == Z_OK && stream.avail_out == 0);
        }
        inflateEnd(&stream);
        // Only a stream that reached its end marker counts; input that runs out first leaves Z_OK,
        // and the check fails.
        return state == Z_STREAM_END;
    }

    QFile file;
};

}

// problem must point to a string; it is set only when false is returned, and the file is closed
// when the Reader goes out of scope.
bool isWhole(const QString &path, QString *problem)
{
    return Reader(path).check(problem);
}

}
