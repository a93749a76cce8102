/*
 * Builds the program's server addresses from the data settings, each key falling back to a
 * built-in address when absent or blank.
 */
#include "modules/network/serveraddresses.h"

#include "database/database.h"

#include <QSettings>

namespace ServerAddresses {
const char *const updateServerKey = "Servers/updateServer";
const char *const bannerServerKey = "Servers/bannerServer";
const char *const forumPageKey = "Servers/forumPage";
}

namespace {

QString setting(const char *key, const char *fallback)
{
    // Surrounding spaces are dropped, so a value of only spaces counts as unset.
    const QString value = Database::dataSettings()->value(QLatin1String(key)).toString().trimmed();
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// The fixed path on whatever server the setting names; a path given with the server is replaced.
QUrl onServer(const char *key, const char *fallback, const char *path)
{
    // The path is absolute, so resolving keeps the setting's scheme and host and replaces whatever
    // path it holds: a setting with "/news" after the host still yields the fixed file.
    return QUrl(setting(key, fallback), QUrl::TolerantMode).resolved(QUrl(QLatin1String(path)));
}

}

QUrl ServerAddresses::versionFileUrl()
{
    return onServer(updateServerKey, "http://update.vudadavaza.ru", "/po/last_version.xml");
}

QUrl ServerAddresses::bannerListUrl()
{
    return onServer(bannerServerKey, "https://vudadavaza.ru", "/docs/banners/banner.xml");
}

QUrl ServerAddresses::forumPageUrl()
{
    return QUrl(setting(forumPageKey, "https://forum.vudadavaza.ru/"), QUrl::TolerantMode);
}

QUrl ServerAddresses::makerSiteUrl()
{
    return QUrl(QStringLiteral("https://vudadavaza.ru/"));
}
