#include "modules/network/weblink.h"

#include "core/logging.h"

#include <QDesktopServices>

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
           && !url.host().isEmpty();
}

bool openWebLink(const QUrl &url)
{
    if (!isWebLink(url)) {
        zvDebug() << "link refused, not a web page: " << url.toString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}
