#include "printservercontacts.h"

#include "loopbacklistener.h"

#include <QtGlobal>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

PrintServerContacts::PrintServerContacts() = default;

PrintServerContacts::~PrintServerContacts()
{
    stopping = true;
    if (worker.joinable())
        worker.join();
    if (listener >= 0)
        ::close(listener);
}

bool PrintServerContacts::start()
{
    quint16 port = 0;
    listener = listenOnLoopback(16, &port);
    if (listener < 0)
        return false;
    qputenv("CUPS_SERVER", QByteArray("127.0.0.1:") + QByteArray::number(port));
    worker = std::thread([this] { serve(); });
    return true;
}

int PrintServerContacts::count() const
{
    return accepted;
}

void PrintServerContacts::serve()
{
    pollfd waiting{listener, POLLIN, 0};
    while (!stopping) {
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int client = ::accept(listener, nullptr, nullptr);
        if (client < 0)
            continue;
        ++accepted;
        answerNotFound(client);
    }
}

// A plain refusal, after which the client has nothing to try again; the request is read to its end
// first, so closing does not reset the connection under the client.
void PrintServerContacts::answerNotFound(int client)
{
    const char answer[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    ::send(client, answer, sizeof answer - 1, MSG_NOSIGNAL);
    ::shutdown(client, SHUT_WR);
    char request[4096];
    pollfd reading{client, POLLIN, 0};
    while (!stopping && ::poll(&reading, 1, 2000) > 0 && ::recv(client, request, sizeof request, 0) > 0) {
    }
    ::close(client);
}
