#ifndef PROXYSETTINGS_H
#define PROXYSETTINGS_H

#include <QString>

// The key the proxy password is obscured with in the data settings file.
QString proxyPasswordKey();

// Each byte of the text in the local 8-bit code is mixed with every byte of the key; the result is
// written as lower-case hex, two digits a byte. Not encryption: it keeps the password from plain sight.
QString obscurePassword(const QString &text, const QString &key);
// The inverse of obscurePassword, up to the first zero byte.
QString revealPassword(const QString &stored, const QString &key);

// The proxy of the data settings file becomes the proxy of every network request: SOCKS5 when
// "Proxy/enabled" holds, none otherwise (never the system's).
void applyProxySettings();

#endif // PROXYSETTINGS_H
