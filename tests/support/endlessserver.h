#ifndef ENDLESSSERVER_H
#define ENDLESSSERVER_H

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <thread>

// A server on 127.0.0.1 that answers one request with a body without end, sent from a thread of
// its own as fast as the client takes it: the client, not the test's event loop, sets the pace.
class EndlessServer
{
public:
    EndlessServer();
    ~EndlessServer();

    bool start();
    // "http://127.0.0.1:<port>"
    QString base() const;
    // True once the client closed the connection; the bytes it had been sent by then.
    bool clientGone() const;
    qint64 bytesSent() const;

private:
    void serve();

    int listener = -1;
    quint16 port = 0;
    std::thread worker;
    std::atomic<bool> gone{false};
    std::atomic<bool> stopping{false};
    std::atomic<qint64> sent{0};
};

#endif // ENDLESSSERVER_H
