#ifndef BOUNDEDTRANSFER_H
#define BOUNDEDTRANSFER_H

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QtGlobal>

class QNetworkReply;

// Whatever a server sends is taken with limits: redirects only between web addresses, no
// compressed bodies, a transfer given up when the server falls silent, and a reply aborted
// as soon as it announces or brings more than its size limit.
namespace BoundedTransfer {
constexpr int defaultTimeoutMs = 15000;

// How long a server may stay silent; tests shorten it.
void setTimeout(int milliseconds);
int timeout();

QNetworkRequest request(const QUrl &url);
// Aborts the reply once it declares or delivers more than maxBytes.
void limit(QNetworkReply *reply, qint64 maxBytes);
// The whole body of a finished reply; false (with the reason, for the log) for an error,
// an aborted, refused, incomplete or empty reply.
bool take(QNetworkReply *reply, QByteArray *body, QString *failure);
}

#endif // BOUNDEDTRANSFER_H
