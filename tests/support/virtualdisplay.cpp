/*
 * Starts and stops a private Xvfb server and runs xdotool and import against it, each as a child
 * process whose DISPLAY is set to this server. start() has to succeed before the other calls,
 * because number stays -1 until then and display() builds the DISPLAY value from it.
 */
#include "virtualdisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

VirtualDisplay::VirtualDisplay() = default;

VirtualDisplay::~VirtualDisplay()
{
    // The server is terminated first and killed only if it has not exited after three seconds.
    if (server.state() != QProcess::NotRunning) {
        server.terminate();
        if (!server.waitForFinished(3000))
            server.kill();
        server.waitForFinished(3000);
    }
}

bool VirtualDisplay::toolsAvailable()
{
    return !QStandardPaths::findExecutable("Xvfb").isEmpty()
           && !QStandardPaths::findExecutable("xdotool").isEmpty();
}

bool VirtualDisplay::start()
{
    // Starting at 90 plus the process id modulo 300 spreads parallel tests apart: process id 1234
    // starts at :124.
    for (int candidate = 90 + int(QCoreApplication::applicationPid() % 300); candidate < 1000; ++candidate) {
        // A lock file means another server holds that display number.
        if (QFile::exists(QString("/tmp/.X%1-lock").arg(candidate)))
            continue;
        server.start("Xvfb", {QString(":%1").arg(candidate), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"});
        // If Xvfb fails to start, the search ends here instead of trying the next number.
        if (!server.waitForStarted(3000))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 5000 && server.state() == QProcess::Running) {
            // The server is ready once its socket file exists. That file is checked every 50 ms
            // for up to five seconds, and a server that exits or never gets there is killed before
            // the next number is tried.
            if (QFile::exists(QString("/tmp/.X11-unix/X%1").arg(candidate))) {
                number = candidate;
                return true;
            }
            QThread::msleep(50);
        }
        server.kill();
        server.waitForFinished(1000);
    }
    return false;
}

QString VirtualDisplay::display() const
{
    return QString(":%1").arg(number);
}

QString VirtualDisplay::runTool(const QString &program, const QStringList &arguments, int timeoutMs)
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display());
    tool.setProcessEnvironment(env);
    tool.start(program, arguments);
    // A tool that hangs is killed and counts as giving no output.
    if (!tool.waitForFinished(timeoutMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(tool.readAllStandardOutput()).trimmed();
}

bool VirtualDisplay::pressKeyInWindowOf(qint64 pid, const QString &key, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString windows = runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid)});
        const QString window = windows.split('\n', Qt::SkipEmptyParts).value(0);
        if (!window.isEmpty()) {
            QThread::msleep(300);
            runTool("xdotool", {"windowfocus", "--sync", window});
            runTool("xdotool", {"key", key});
            // The method reports true once the keys were sent; xdotool's own result is not
            // checked.
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

bool VirtualDisplay::pressKeyUntilEnded(QProcess &process, const QString &key, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        const QString windows =
            runTool("xdotool", {"search", "--onlyvisible", "--pid", QString::number(process.processId())});
        for (const QString &window : windows.split('\n', Qt::SkipEmptyParts)) {
            runTool("xdotool", {"windowfocus", "--sync", window});
            runTool("xdotool", {"key", key});
        }
        // Each round sends the key to every window and then gives the process 300 ms to end.
        if (process.waitForFinished(300))
            return true;
    }
    return false;
}

QString VirtualDisplay::xdotool(const QStringList &arguments)
{
    return runTool("xdotool", arguments);
}

bool VirtualDisplay::screenshot(const QString &pngPath)
{
    runTool("import", {"-window", "root", pngPath}, 15000);
    return QFile::exists(pngPath);
}
