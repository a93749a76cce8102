#ifndef WEBLINK_H
#define WEBLINK_H

#include <QUrl>

class QWidget;

// Links that come from a server or a settings file reach the browser only as web pages:
// a file: link or a program path would otherwise be opened by whatever handles it.
bool isWebLink(const QUrl &url);
// Opens an http or https link in the system browser; refuses (and logs) any other. When no browser
// opens it, a box over parent says so and shows the address for copying.
bool openWebLink(const QUrl &url, QWidget *parent);

#endif // WEBLINK_H
