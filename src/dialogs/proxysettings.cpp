/*
 * Keeps the proxy password out of plain sight in the data settings and turns the stored proxy
 * settings into the application-wide QNetworkProxy.
 */
#include "dialogs/proxysettings.h"

#include "database/database.h"

#include <QByteArray>
#include <QNetworkProxy>
#include <QSettings>

namespace {

QByteArray mixWithKey(QByteArray bytes, const QByteArray &key)
{
    for (int i = 0; i < bytes.size(); ++i)
        for (int j = 0; j < key.size(); ++j)
            bytes[i] = char(uchar(bytes[i]) ^ ((i * j + uchar(key[j])) % 256));
    return bytes;
}

}

QString proxyPasswordKey()
{
    return QStringLiteral("hinterland7");
}

QString obscurePassword(const QString &text, const QString &key)
{
    return QString::fromLatin1(mixWithKey(text.toLocal8Bit(), key.toLocal8Bit()).toHex());
}

QString revealPassword(const QString &stored, const QString &key)
{
    const QByteArray bytes = mixWithKey(QByteArray::fromHex(stored.toLocal8Bit()), key.toLocal8Bit());
    // constData makes the decoded text stop at its first zero byte.
    return QString::fromLocal8Bit(bytes.constData());
}

void applyProxySettings()
{
    QSettings *settings = Database::dataSettings();
    QNetworkProxy proxy;
    if (settings->value(QStringLiteral("Proxy/enabled"), false).toBool()) {
        proxy.setType(QNetworkProxy::Socks5Proxy);
        proxy.setHostName(settings->value(QStringLiteral("Proxy/hostName")).toString());
        // A port beyond 16 bits (older versions let one be typed) is no port: it is not cut down to another.
        const uint port = settings->value(QStringLiteral("Proxy/port")).toUInt();
        // A stored 70000 gives port 0, not the 4464 a cast to quint16 would give.
        proxy.setPort(port <= 65535 ? quint16(port) : 0);
        const QString user = settings->value(QStringLiteral("Proxy/user")).toString();
        // The password is set only when a user name is stored.
        if (!user.isEmpty()) {
            proxy.setUser(user);
            proxy.setPassword(revealPassword(settings->value(QStringLiteral("Proxy/password")).toString(),
                                             proxyPasswordKey()));
        }
    } else {
        proxy.setType(QNetworkProxy::NoProxy);
    }
    QNetworkProxy::setApplicationProxy(proxy);
}
