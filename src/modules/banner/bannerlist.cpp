/*
 * Reads the server's XML banner list into entries within fixed limits and checks banner pictures
 * before anything decodes them. parseBannerList expects a `banners` root with `banner`,
 * `maxHeight` and `visibleBannersCount` children. It keeps a banner only if its show time is a
 * number and both of its links pass isWebLink, up to maximumBanners entries. Any XML error empties
 * the list and leaves ok false. bannerImageFormat accepts only GIF, PNG and JPEG within 4096 px
 * per side and 4096 × 1024 pixels in all. For a GIF it also walks the blocks to find the whole
 * canvas. isBannerImage runs the same check on bytes in memory.
 */
#include "modules/banner/bannerlist.h"

#include "modules/network/weblink.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

const int maximumImageSide = 4096;
// 4,194,304 pixels, such as 2048 × 2048 or 4096 × 1024.
const qint64 maximumImagePixels = 4096 * 1024;

bool isAllowedSize(const QSize &size)
{
    // isEmpty refuses a zero or negative side, and the product is taken in qint64 so it cannot
    // overflow.
    return size.isValid() && !size.isEmpty() && size.width() <= maximumImageSide && size.height() <= maximumImageSide
           && qint64(size.width()) * size.height() <= maximumImagePixels;
}

// Walks a GIF's blocks by their lengths alone, the way a decoder would meet them.
class GifWalk
{
public:
    explicit GifWalk(const QByteArray &bytes) : bytes(bytes) {}

    // The canvas a decoder paints on: the logical screen, widened by any frame that reaches
    // beyond it. Invalid when the blocks do not make a GIF with at least one frame.
    QSize canvas()
    {
        // Thirteen bytes are the six-byte signature plus the logical screen descriptor.
        if (bytes.size() < 13 || !(bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")))
            return QSize();
        // The screen's width and height are 16-bit little-endian values at offsets 6 and 8; byte
        // 10 holds the global colour table flags.
        int width = number(6);
        int height = number(8);
        position = 13;
        skipColourTable(byteAt(10));
        int frames = 0;
        while (position < bytes.size()) {
            const int block = byteAt(position++);
            if (block == trailer)
                break;
            // An extension has a label byte, then sub-blocks.
            if (block == extension) {
                ++position;
                skipSubBlocks();
            } else if (block == imageDescriptor && position + 9 <= bytes.size()) {
                width = qMax(width, number(position) + number(position + 4));
                height = qMax(height, number(position + 2) + number(position + 6));
                const int flags = byteAt(position + 8);
                position += 9;
                skipColourTable(flags);
                ++position;  // LZW minimum code size
                skipSubBlocks();
                ++frames;
            } else {
                // Any other block byte, or a descriptor cut short, makes the walk invalid.
                return QSize();
            }
        }
        // A walk that runs off the end without a trailer still counts the frames it met.
        return frames > 0 ? QSize(width, height) : QSize();
    }

private:
    static constexpr int extension = 0x21;
    static constexpr int imageDescriptor = 0x2c;
    static constexpr int trailer = 0x3b;

    // Reading past the end gives 0, so cut-short data never reads outside the array.
    int byteAt(int at) const { return at < bytes.size() ? quint8(bytes.at(at)) : 0; }
    int number(int at) const { return byteAt(at) | (byteAt(at + 1) << 8); }

    void skipColourTable(int flags)
    {
        if (flags & 0x80)
            position += 3 * (2 << (flags & 0x07));
    }

    void skipSubBlocks()
    {
        while (position < bytes.size()) {
            const int length = byteAt(position++);
            // A zero length ends the chain of sub-blocks.
            if (length == 0)
                return;
            position += length;
        }
    }

    // Holds a reference, so the walk must not outlive the bytes it is given.
    const QByteArray &bytes;
    int position = 0;
};

// Qt reports a GIF's first frame as its size, while decoding allocates the whole canvas.
bool isAllowedGif(QIODevice *device)
{
    // QImageReader has already read from the device, so it is rewound; a device that cannot seek
    // is refused.
    if (!device->seek(0))
        return false;
    const QByteArray bytes = device->readAll();
    return isAllowedSize(GifWalk(bytes).canvas());
}

QString elementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

bool readBanner(QXmlStreamReader &xml, BannerEntry *entry)
{
    // True when no showTime element is present; when there are several, the last one decides.
    bool timeIsNumber = true;
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        if (name == QLatin1String("imgUrl")) {
            entry->imgUrl = elementText(xml);
        } else if (name == QLatin1String("linkUrl")) {
            entry->linkUrl = elementText(xml);
        } else if (name == QLatin1String("showTime")) {
            // toShort fails outside -32768 to 32767, which drops the banner.
            entry->showTime = elementText(xml).toShort(&timeIsNumber);
        } else {
            xml.skipCurrentElement();
        }
    }
    return timeIsNumber && isWebLink(QUrl(entry->imgUrl, QUrl::TolerantMode))
           && isWebLink(QUrl(entry->linkUrl, QUrl::TolerantMode));
}

void readNumber(QXmlStreamReader &xml, int *target, int minimum, int maximum, bool wrap)
{
    bool isNumber = false;
    const int value = elementText(xml).toInt(&isNumber);
    if (!isNumber)
        return;
    // With wrap only the low byte is kept (300 gives 44, -1 gives 255); without it, a value below
    // the minimum is ignored and one above the maximum is capped.
    if (wrap)
        *target = int(quint8(value));
    else if (value >= minimum)
        *target = qMin(value, maximum);
}

}

BannerList parseBannerList(const QByteArray &data)
{
    BannerList list;
    QXmlStreamReader xml(data);
    // A root other than `banners`, without an XML error, is refused as "not a correct file".
    if (xml.readNextStartElement() && xml.name() == QLatin1String("banners")) {
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            BannerEntry entry;
            if (name == QLatin1String("banner")) {
                // Banners beyond maximumBanners are read but not kept.
                if (readBanner(xml, &entry) && list.banners.size() < BannerList::maximumBanners)
                    list.banners.append(entry);
            } else if (name == QLatin1String("maxHeight")) {
                readNumber(xml, &list.maxHeight, 1, BannerList::maximumHeight, false);
            } else if (name == QLatin1String("visibleBannersCount")) {
                readNumber(xml, &list.visibleBannersCount, 0, 255, true);
            } else {
                xml.skipCurrentElement();
            }
        }
    } else if (!xml.hasError()) {
        list.problem = QStringLiteral("The file is not a correct file");
        return list;
    }
    // The rest of the data is read so that an error after the root still counts.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        list.problem = QStringLiteral("cant set content: ") + xml.errorString();
        // An error anywhere discards all banners, even ones read before it.
        list.banners.clear();
        return list;
    }
    list.ok = true;
    return list;
}

QSize bannerDisplaySize(const QSize &image, int maxHeight)
{
    if (image.height() <= maxHeight)
        return image;
    // Integer scaling to maxHeight: 600 × 200 at a height of 100 gives 300 × 100.
    return QSize(image.width() * maxHeight / image.height(), maxHeight);
}

QByteArray bannerImageFormat(QIODevice *device, QSize *size)
{
    QImageReader reader(device);
    const QByteArray format = reader.format();
    // The format comes from QImageReader's look at the content, not from the file name.
    if (format != "gif" && format != "png" && format != "jpeg")
        return QByteArray();
    const QSize header = reader.size();
    // The header size is reported even when the picture is refused afterwards.
    if (size)
        *size = header;
    if (!isAllowedSize(header) || (format == "gif" && !isAllowedGif(device)))
        return QByteArray();
    return format;
}

bool isBannerImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    // No size is asked for; only the verdict counts.
    return !bannerImageFormat(&buffer).isEmpty();
}
