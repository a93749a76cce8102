/*
 * Registers itself as the QDesktopServices handler for each listed scheme, so openUrl collects
 * every URL opened in them until destruction unregisters the schemes.
 */
#include "openedlinks.h"

#include <QDesktopServices>

namespace {
const char *const schemes[] = {"http", "https", "file", "ftp", "data", "javascript", "mailto", "qrc"};
}

OpenedLinks::OpenedLinks()
{
    for (const char *scheme : schemes)
        QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "openUrl");
}

OpenedLinks::~OpenedLinks()
{
    for (const char *scheme : schemes)
        QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
}

void OpenedLinks::openUrl(const QUrl &url)
{
    links.append(url);
}
