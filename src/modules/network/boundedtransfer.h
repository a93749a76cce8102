#ifndef BOUNDEDTRANSFER_H
#define BOUNDEDTRANSFER_H

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QtGlobal>

class QNetworkReply;

// Whatever a server sends is taken with limits: redirects only between web addresses, no
// compressed bodies, a transfer given up when the server falls silent or takes too long as a
// whole, and a body read as it arrives and aborted as soon as it announces or brings more
// than its size limit.
namespace BoundedTransfer {
constexpr int defaultTimeoutMs = 15000;
constexpr int defaultTotalTimeMs = 60000;

// How long a server may stay silent; tests shorten it.
void setTimeout(int milliseconds);
int timeout();
// How long a whole transfer may take, however steadily the bytes come; tests shorten it.
void setTotalTime(int milliseconds);
int totalTime();

QNetworkRequest request(const QUrl &url);
// Reads the reply as it arrives and aborts it once it declares or delivers more than maxBytes
// or outlasts totalTime().
void limit(QNetworkReply *reply, qint64 maxBytes);
// The whole body of a finished reply; false (with the reason, for the log) for an error,
// an aborted, refused or incomplete reply.
bool take(QNetworkReply *reply, QByteArray *body, QString *failure);
}

#endif // BOUNDEDTRANSFER_H
