#include "modules/network/boundedtransfer.h"

#include <QNetworkReply>
#include <QVariant>

namespace {
int currentTimeout = BoundedTransfer::defaultTimeoutMs;
const char *const maxBytesProperty = "zvMaxBytes";
const char *const tooLargeProperty = "zvTooLarge";

void abortIfAbove(QNetworkReply *reply, qint64 bytes)
{
    if (bytes <= reply->property(maxBytesProperty).toLongLong() || reply->property(tooLargeProperty).toBool())
        return;
    reply->setProperty(tooLargeProperty, true);
    reply->abort();
}
}

void BoundedTransfer::setTimeout(int milliseconds)
{
    currentTimeout = milliseconds;
}

int BoundedTransfer::timeout()
{
    return currentTimeout;
}

QNetworkRequest BoundedTransfer::request(const QUrl &url)
{
    QNetworkRequest request(url);
    // Qt refuses redirects to other schemes itself; this also refuses https -> http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // A body is never inflated in memory beyond what the server actually sent.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(currentTimeout);
    return request;
}

void BoundedTransfer::limit(QNetworkReply *reply, qint64 maxBytes)
{
    reply->setProperty(maxBytesProperty, maxBytes);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid())
            abortIfAbove(reply, declared.toLongLong());
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply](qint64 received, qint64) { abortIfAbove(reply, received); });
}

bool BoundedTransfer::take(QNetworkReply *reply, QByteArray *body, QString *failure)
{
    const qint64 maxBytes = reply->property(maxBytesProperty).toLongLong();
    if (reply->property(tooLargeProperty).toBool()) {
        *failure = QStringLiteral("more than %1 bytes, transfer aborted").arg(maxBytes);
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        *failure = reply->errorString();
        return false;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        *failure = QStringLiteral("HTTP status %1").arg(status.toInt());
        return false;
    }
    *body = reply->readAll();
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() != body->size()) {
        *failure = QStringLiteral("%1 of %2 bytes received").arg(body->size()).arg(declared.toLongLong());
        return false;
    }
    if (maxBytes > 0 && body->size() > maxBytes) {
        *failure = QStringLiteral("more than %1 bytes").arg(maxBytes);
        return false;
    }
    if (body->isEmpty()) {
        *failure = QStringLiteral("empty reply");
        return false;
    }
    return true;
}
