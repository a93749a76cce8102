#ifndef PRINTSERVERCONTACTS_H
#define PRINTSERVERCONTACTS_H

#include <QString>

#include <atomic>
#include <thread>

// A print server address on 127.0.0.1 that counts the connections made to it and turns every
// request down at once, from a thread of its own: a client asking it anything waits for nothing.
class PrintServerContacts
{
public:
    PrintServerContacts();
    ~PrintServerContacts();

    // Listens, and makes it the print server of this process (CUPS_SERVER); call before anything
    // in the process talks to a print server.
    bool start();
    int count() const;

private:
    void serve();
    void answerNotFound(int client);

    int listener = -1;
    std::thread worker;
    std::atomic<bool> stopping{false};
    std::atomic<int> accepted{0};
};

#endif // PRINTSERVERCONTACTS_H
