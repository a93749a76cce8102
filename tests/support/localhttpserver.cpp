/*
 * Runs on the test's own event loop. Each accepted socket is parented to the QTcpServer, and its
 * bytes are gathered until the blank line that ends the headers. The request-line path then picks
 * a registered reply. answer writes the status line and headers, then the body as its mode asks:
 * endless bodies are fed by sendMore from bytesWritten, trickled ones by a timer. The disconnected
 * handler forgets the socket and notes whether an endless body was cut short.
 */
#include "localhttpserver.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

namespace {
// Caps each endless reply at 256 MiB, so a client that keeps reading still sees the body end.
const qint64 endlessCap = 256 * 1024 * 1024;
const int endlessChunk = 64 * 1024;

QByteArray reason(int status)
{
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}
}

LocalHttpServer::LocalHttpServer(QObject *parent) : QObject(parent)
{
    connect(&server, &QTcpServer::newConnection, this, &LocalHttpServer::onNewConnection);
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

bool LocalHttpServer::start()
{
    // Port 0 lets the system choose; calling start on a server already listening keeps its port.
    return server.isListening() || server.listen(QHostAddress::LocalHost, 0);
}

void LocalHttpServer::stop()
{
    server.close();
    // Accepted sockets are children of the server, so this reaches every connection; abort drops
    // any unsent data.
    for (QTcpSocket *socket : server.findChildren<QTcpSocket *>())
        socket->abort();
    pendingRequests.clear();
    endlessSockets.clear();
}

QString LocalHttpServer::base() const
{
    return server.isListening() ? QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()) : QString();
}

void LocalHttpServer::serve(const QString &path, const Reply &reply)
{
    replies.insert(path, reply);
}

void LocalHttpServer::serve(const QString &path, const QByteArray &body, Mode mode)
{
    Reply reply;
    reply.body = body;
    reply.mode = mode;
    serve(path, reply);
}

void LocalHttpServer::redirect(const QString &path, const QString &location, int status)
{
    Reply reply;
    reply.status = status;
    reply.headers.append({"Location", location.toUtf8()});
    serve(path, reply);
}

void LocalHttpServer::clear()
{
    replies.clear();
    seen.clear();
    endlessAborted = false;
    endlessSent = 0;
}

QStringList LocalHttpServer::requests() const
{
    return seen;
}

int LocalHttpServer::openConnections() const
{
    int open = 0;
    for (const QTcpSocket *socket : server.findChildren<QTcpSocket *>())
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return open;
}

bool LocalHttpServer::clientAbortedEndless() const
{
    return endlessAborted;
}

qint64 LocalHttpServer::endlessBytesSent() const
{
    return endlessSent;
}

void LocalHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = server.nextPendingConnection()) {
        socket->setParent(&server);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Below the cap, the close came from the client; at the cap, sendMore closed it
            // itself.
            if (endlessSockets.contains(socket) && endlessSockets.value(socket) < endlessCap)
                endlessAborted = true;
            endlessSockets.remove(socket);
            pendingRequests.remove(socket);
            socket->deleteLater();
        });
    }
}

void LocalHttpServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &request = pendingRequests[socket];
    request += socket->readAll();
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    // The path is the second word of the request line: "GET /a%20b HTTP/1.1" gives "/a%20b", still
    // encoded; a line of one word gives an empty path.
    const QList<QByteArray> firstLine = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = QString::fromLatin1(firstLine.value(1));
    request.clear();
    seen << path;
    answer(socket, path);
}

void LocalHttpServer::answer(QTcpSocket *socket, const QString &path)
{
    Reply reply;
    if (replies.contains(path)) {
        reply = replies.value(path);
    } else {
        reply.status = 404;
        reply.body = "not here";
    }
    // Nothing is written and the socket stays open until the client closes it.
    if (reply.mode == Silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reason(reply.status) + "\r\n";
    head += "Connection: close\r\n";
    if (reply.mode == Whole || reply.mode == Trickle)
        head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    else if (reply.mode == Truncated)
        head += "Content-Length: " + QByteArray::number(reply.body.size() * 2 + 10) + "\r\n";
    for (const auto &header : reply.headers)
        head += header.first + ": " + header.second + "\r\n";
    socket->write(head + "\r\n");
    if (reply.mode == Endless) {
        // Each bytesWritten calls sendMore, which adds a chunk only while no more than one is
        // still queued, so the client's reading sets the pace.
        endlessSockets.insert(socket, 0);
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] { sendMore(socket); });
        sendMore(socket);
        return;
    }
    if (reply.mode == Trickle) {
        trickle(socket, reply.body);
        return;
    }
    socket->write(reply.body);
    if (reply.mode == Truncated) {
        // flush hands the body to the socket before abort, which would discard anything still
        // buffered.
        socket->flush();
        socket->abort();
        return;
    }
    socket->disconnectFromHost();
}

void LocalHttpServer::sendMore(QTcpSocket *socket)
{
    if (!endlessSockets.contains(socket) || socket->bytesToWrite() > endlessChunk)
        return;
    qint64 &sent = endlessSockets[socket];
    if (sent >= endlessCap) {
        socket->disconnectFromHost();
        return;
    }
    socket->write(QByteArray(endlessChunk, 'x'));
    sent += endlessChunk;
    // endlessSent holds the count of whichever endless socket wrote last.
    endlessSent = sent;
}

void LocalHttpServer::trickle(QTcpSocket *socket, const QByteArray &body)
{
    auto *timer = new QTimer(socket);
    // The lambda is not mutable, so the position lives in a shared int; a 3-byte body takes four
    // ticks, 800 ms, the last of them closing.
    auto sent = std::make_shared<int>(0);
    connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent] {
        if (*sent >= body.size()) {
            timer->stop();
            socket->disconnectFromHost();
            return;
        }
        socket->write(body.mid((*sent)++, 1));
    });
    timer->start(trickleIntervalMs);
}
