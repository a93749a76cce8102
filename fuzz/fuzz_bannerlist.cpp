// The banner server's list and pictures: whatever bytes the server sends.
#include "fuzzapplication.h"

#include "modules/banner/bannerlist.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApplication::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    const BannerList list = parseBannerList(bytes);
    // Whatever the bytes, the parsed list must stay in bounds: at most maximumBanners banners, a
    // height in 0..maximumHeight and a visible count that fits a byte. abort turns a breach into a
    // crash.
    if (list.banners.size() > BannerList::maximumBanners || list.maxHeight > BannerList::maximumHeight
        || list.maxHeight < 0 || list.visibleBannersCount > 255)
        abort();
    // A list that holds banners must also be marked ok.
    if (!list.banners.isEmpty() && !list.ok)
        abort();
    isBannerImage(bytes);
    return 0;
}
