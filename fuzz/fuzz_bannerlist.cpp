// The banner server's list: whatever bytes the server sends.
#include "modules/banner/bannerlist.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const BannerList list = parseBannerList(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (list.banners.size() > BannerList::maximumBanners || list.maxHeight > BannerList::maximumHeight
        || list.maxHeight < 0 || list.visibleBannersCount > 255)
        abort();
    if (!list.banners.isEmpty() && !list.ok)
        abort();
    return 0;
}
