#ifndef BANNERLIST_H
#define BANNERLIST_H

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QVector>

class QIODevice;

// The banner server's list, read from bytes alone: whatever the server sends.
struct BannerEntry
{
    QString imgUrl;
    QString linkUrl;
    int showTime = 10;  // seconds; 0 or less: shown for good
};

struct BannerList
{
    static constexpr int maximumBanners = 20;
    static constexpr int maximumHeight = 300;

    bool ok = false;
    QString problem;  // why the bytes are no banner list, for the log
    QVector<BannerEntry> banners;
    int maxHeight = 0;             // 0: not given
    int visibleBannersCount = -1;  // -1: not given
};

// Root "banners" holding "banner" records (imgUrl, linkUrl, showTime), "maxHeight" and
// "visibleBannersCount". A record is kept only with web addresses for both image and link and
// a whole number of seconds; at most maximumBanners of them. maxHeight is taken above 0, at most
// maximumHeight; visibleBannersCount modulo 256.
BannerList parseBannerList(const QByteArray &data);

// An image higher than maxHeight is scaled down to it, keeping its proportions.
QSize bannerDisplaySize(const QSize &image, int maxHeight);

// The picture format of a GIF, PNG or JPEG file whose header gives an allowed size, else empty;
// for a GIF the logical screen and every frame must fit as well. Nothing is decoded: a
// 30000 x 30000 picture, or a small first frame on a 16000 x 16000 screen, is refused from its bytes.
QByteArray bannerImageFormat(QIODevice *device, QSize *size = nullptr);
bool isBannerImage(const QByteArray &data);

#endif // BANNERLIST_H
