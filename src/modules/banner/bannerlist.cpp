#include "modules/banner/bannerlist.h"

#include "modules/network/weblink.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

const int maximumImageSide = 4096;
const qint64 maximumImagePixels = 4096 * 1024;

QString elementText(QXmlStreamReader &xml)
{
    return xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
}

bool readBanner(QXmlStreamReader &xml, BannerEntry *entry)
{
    bool timeIsNumber = true;
    while (xml.readNextStartElement()) {
        const QStringRef name = xml.name();
        if (name == QLatin1String("imgUrl")) {
            entry->imgUrl = elementText(xml);
        } else if (name == QLatin1String("linkUrl")) {
            entry->linkUrl = elementText(xml);
        } else if (name == QLatin1String("showTime")) {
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
    if (xml.readNextStartElement() && xml.name() == QLatin1String("banners")) {
        while (xml.readNextStartElement()) {
            const QStringRef name = xml.name();
            BannerEntry entry;
            if (name == QLatin1String("banner")) {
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
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError()) {
        list.problem = QStringLiteral("cant set content: ") + xml.errorString();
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
    return QSize(image.width() * maxHeight / image.height(), maxHeight);
}

QByteArray bannerImageFormat(QIODevice *device, QSize *size)
{
    QImageReader reader(device);
    const QByteArray format = reader.format();
    if (format != "gif" && format != "png" && format != "jpeg")
        return QByteArray();
    const QSize header = reader.size();
    const bool allowed = header.isValid() && !header.isEmpty() && header.width() <= maximumImageSide
                         && header.height() <= maximumImageSide
                         && qint64(header.width()) * header.height() <= maximumImagePixels;
    if (size)
        *size = header;
    return allowed ? format : QByteArray();
}

bool isBannerImage(const QByteArray &data)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return !bannerImageFormat(&buffer).isEmpty();
}
