#ifndef LOOPBACKLISTENER_H
#define LOOPBACKLISTENER_H

#include <QtGlobal>

// A listening TCP socket on 127.0.0.1 at a port the system picks; -1 when it cannot be made.
// The port it got goes to *port.
int listenOnLoopback(int backlog, quint16 *port);

#endif // LOOPBACKLISTENER_H
