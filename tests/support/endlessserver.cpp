/*
 * Serves a single client from a worker thread on a raw loopback socket. It makes one accept and
 * one recv of the request, sends a header, then sends 64 KiB chunks of 'x' until a send fails or
 * the destructor sets stopping. The counters are atomic because the test reads them while the
 * worker writes.
 */
#include "endlessserver.h"

#include "loopbacklistener.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <vector>

EndlessServer::EndlessServer() = default;

EndlessServer::~EndlessServer()
{
    stopping = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        ::close(listener);
}

bool EndlessServer::start()
{
    listener = listenOnLoopback(1, &port);
    if (listener < 0)
        return false;
    worker = std::thread([this] { serve(); });
    return true;
}

QString EndlessServer::base() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

bool EndlessServer::clientGone() const
{
    return gone;
}

qint64 EndlessServer::bytesSent() const
{
    return sent;
}

void EndlessServer::serve()
{
    pollfd waiting{listener, POLLIN, 0};
    // Polling in 100 ms steps instead of blocking in accept lets the destructor stop a thread that
    // no client reached.
    while (!stopping && ::poll(&waiting, 1, 100) == 0) {
    }
    if (stopping)
        return;
    const int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return;
    std::vector<char> request(4096);
    if (::recv(client, request.data(), request.size(), 0) > 0) {
        const char head[] = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n";
        const std::vector<char> chunk(64 * 1024, 'x');
        bool open = ::send(client, head, std::strlen(head), MSG_NOSIGNAL) > 0;
        while (open && !stopping) {
            const ssize_t written = ::send(client, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            open = written > 0;
            if (open)
                sent += written;
        }
        // An end forced by stopping is not the client's doing, so gone stays false then.
        gone = !stopping;
    }
    ::close(client);
}
