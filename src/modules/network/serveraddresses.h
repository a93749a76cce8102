#ifndef SERVERADDRESSES_H
#define SERVERADDRESSES_H

#include <QUrl>

// Where the program asks for updates and news, and the support forum it opens: keys of the data
// settings file, so a college can point them elsewhere; the maker's own addresses otherwise.
namespace ServerAddresses {
extern const char *const updateServerKey;  // scheme and host, e.g. "http://update.vudadavaza.ru"
extern const char *const bannerServerKey;  // scheme and host, e.g. "https://vudadavaza.ru"
extern const char *const forumPageKey;     // the whole address of the forum page

QUrl versionFileUrl();
QUrl bannerListUrl();
QUrl forumPageUrl();
// The maker's web site, the link of the built-in banner.
QUrl makerSiteUrl();
}

#endif // SERVERADDRESSES_H
