#ifndef LOCALHTTPSERVER_H
#define LOCALHTTPSERVER_H

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTcpServer>

class QTcpSocket;

// A small HTTP server on 127.0.0.1, started and stopped by the test, that answers each path
// as the test says: a whole file, a redirect, a file cut short, a body without end, a body
// sent a byte at a time, or silence. Every other path gets 404. Each reply closes its connection.
class LocalHttpServer : public QObject
{
    Q_OBJECT
public:
    enum Mode {
        Whole,      // status, Content-Length and the body
        Truncated,  // declares more bytes than it sends, then closes
        NoLength,   // the body without Content-Length, ended by closing
        Endless,    // sends without Content-Length until the client goes away (or 256 MB)
        Silent,     // accepts the request and never answers
        Trickle     // declares the whole body, then sends one byte every trickleIntervalMs
    };
    static constexpr int trickleIntervalMs = 200;
    struct Reply
    {
        int status = 200;
        QByteArray body;
        Mode mode = Whole;
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    bool start();
    void stop();
    // "http://127.0.0.1:<port>", or empty when stopped.
    QString base() const;

    // Paths as sent on the request line, percent-encoding included.
    void serve(const QString &path, const Reply &reply);
    void serve(const QString &path, const QByteArray &body, Mode mode = Whole);
    void redirect(const QString &path, const QString &location, int status = 301);
    void clear();

    QStringList requests() const;
    // Connections the server still holds open: a silent or trickling reply stays open until the
    // client gives it up.
    int openConnections() const;
    // Endless bodies: true once the client closed the connection before the body ran out.
    bool clientAbortedEndless() const;
    qint64 endlessBytesSent() const;

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const QString &path);
    void sendMore(QTcpSocket *socket);
    void trickle(QTcpSocket *socket, const QByteArray &body);

    QTcpServer server;
    QHash<QString, Reply> replies;
    QStringList seen;
    QHash<QTcpSocket *, QByteArray> pendingRequests;
    QHash<QTcpSocket *, qint64> endlessSockets;
    bool endlessAborted = false;
    qint64 endlessSent = 0;
};

#endif // LOCALHTTPSERVER_H
