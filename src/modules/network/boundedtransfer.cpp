/*
 * Bounds every download in two steps: request() builds a request that refuses weaker redirects and
 * compressed bodies and carries the silence timeout, and limit() hangs a ReplyGuard on the reply.
 * The guard gathers the body as it arrives and aborts on too many bytes or too much time; take()
 * then turns each way of failing into a reason for the log.
 */
#include "modules/network/boundedtransfer.h"

#include <QNetworkReply>
#include <QTimer>
#include <QVariant>

namespace {
// Read by request() and by each new guard, so a change reaches only transfers started afterwards.
int currentTimeout = BoundedTransfer::defaultTimeoutMs;
int currentTotalTime = BoundedTransfer::defaultTotalTimeMs;
// What Qt may hold for us between two reads: the rest stays with the server.
const qint64 readAhead = 64 * 1024;
const char *const guardName = "zvReplyGuard";

// Rides on the reply: collects its body and ends the transfer when it goes beyond its limits.
class ReplyGuard : public QObject
{
public:
    ReplyGuard(QNetworkReply *reply, qint64 maxBytes) : QObject(reply), reply(reply), maxBytes(maxBytes)
    {
        setObjectName(QLatin1String(guardName));
        reply->setReadBufferSize(readAhead);
        connect(reply, &QNetworkReply::metaDataChanged, this, &ReplyGuard::checkDeclaredSize);
        connect(reply, &QNetworkReply::readyRead, this, &ReplyGuard::drain);
        clock.setSingleShot(true);
        // The whole-transfer clock starts with the guard; as the reply's child, the guard is
        // deleted along with the reply.
        connect(&clock, &QTimer::timeout, this, [this] { stop(&outlasted); });
        clock.start(currentTotalTime);
    }

    void drain()
    {
        if (tooLarge || outlasted)
            return;
        while (reply->bytesAvailable() > 0) {
            // Checked before reading: with maxBytes 262144, 200000 bytes kept and 70000 waiting,
            // the sum 270000 aborts the reply without copying the extra bytes.
            if (body.size() + reply->bytesAvailable() > maxBytes) {
                stop(&tooLarge);
                return;
            }
            body += reply->read(readAhead);
        }
    }

    QNetworkReply *reply;
    qint64 maxBytes;
    QByteArray body;
    bool tooLarge = false;
    bool outlasted = false;

private:
    void checkDeclaredSize()
    {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (declared.isValid() && declared.toLongLong() > maxBytes)
            stop(&tooLarge);
    }

    void stop(bool *reason)
    {
        // The first reason wins and a second stop never aborts again; the partial body is dropped
        // so that take() can never hand it out.
        if (tooLarge || outlasted)
            return;
        *reason = true;
        clock.stop();
        body.clear();
        reply->abort();
    }

    QTimer clock;
};

ReplyGuard *guardOf(QNetworkReply *reply)
{
    // The guard has no meta-object of its own: found by its name, the one child so called.
    return static_cast<ReplyGuard *>(
        reply->findChild<QObject *>(QLatin1String(guardName), Qt::FindDirectChildrenOnly));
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

void BoundedTransfer::setTotalTime(int milliseconds)
{
    currentTotalTime = milliseconds;
}

int BoundedTransfer::totalTime()
{
    return currentTotalTime;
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
    new ReplyGuard(reply, maxBytes);
}

bool BoundedTransfer::take(QNetworkReply *reply, QByteArray *body, QString *failure)
{
    // Each check below either fills failure and returns false, leaving *body as it was, or copies
    // the whole body out at the end.
    ReplyGuard *guard = guardOf(reply);
    if (!guard) {
        *failure = QStringLiteral("transfer without limits");
        return false;
    }
    // The finished reply may still hold bytes that no readyRead brought to the guard; this
    // collects them under the same limit.
    guard->drain();
    // The guard's own reasons come before reply->error(), which after abort() only reports a
    // cancel, so the log names the limit that was hit.
    if (guard->tooLarge) {
        *failure = QStringLiteral("more than %1 bytes, transfer aborted").arg(guard->maxBytes);
        return false;
    }
    if (guard->outlasted) {
        *failure = QStringLiteral("longer than %1 ms, transfer aborted").arg(currentTotalTime);
        return false;
    }
    if (reply->error() != QNetworkReply::NoError) {
        *failure = reply->errorString();
        return false;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only 2xx passes, so an error page is no body; a reply without an HTTP status skips this
    // check.
    if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        *failure = QStringLiteral("HTTP status %1").arg(status.toInt());
        return false;
    }
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // Catches a cut-off body: a Content-Length of 1000 with 800 bytes received gives "800 of 1000
    // bytes received".
    if (declared.isValid() && declared.toLongLong() != guard->body.size()) {
        *failure = QStringLiteral("%1 of %2 bytes received").arg(guard->body.size()).arg(declared.toLongLong());
        return false;
    }
    *body = guard->body;
    return true;
}
