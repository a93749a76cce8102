// Takes the single-instance lock the way the program does, for tests that need it held by
// another process or another account. Prints "locked <pid>" and holds the lock until standard
// input closes; with --fork it first forks a child that outlives it without running anything.
// Refused, it answers the program's own box and prints "refused: <box text>".
#include "core/singleinstance.h"
#include "modalanswerer.h"

#include <QApplication>

#include <cstdio>
#include <unistd.h>

namespace {

void holdUntilInputCloses()
{
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
}

}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: lockholder <data folder> [--fork]\n");
        return 2;
    }
    SingleInstance instance(arguments.at(1));
    if (!instance.tryLock()) {
        ModalAnswerer answerer;
        answerer.expectBox(QString(), QString());
        SingleInstance::showAlreadyRunning();
        const QString text = answerer.seen().isEmpty() ? QString() : answerer.seen().first().text;
        std::printf("refused: %s\n", text.toUtf8().constData());
        return 1;
    }
    if (arguments.contains(QStringLiteral("--fork"))) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::sleep(60);
            ::_exit(0);
        }
        std::printf("child %lld\n", static_cast<long long>(child));
    }
    std::printf("locked %lld\n", static_cast<long long>(::getpid()));
    std::fflush(stdout);
    holdUntilInputCloses();
    return 0;
}
