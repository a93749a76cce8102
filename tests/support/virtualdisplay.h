#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

#include <QProcess>
#include <QString>

// An Xvfb server of the test's own, so a child run of the program shows real
// windows that xdotool can answer (an offscreen box cannot be reached from outside).
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();

    static bool toolsAvailable();
    bool start();
    QString display() const;

    // Waits for a visible window of the process and presses a key in it.
    bool pressKeyInWindowOf(qint64 pid, const QString &key, int timeoutMs = 15000);
    // Presses the key in every visible window of the process (a splash screen may sit above a
    // message box) until the process ends; false when it has not ended in time.
    bool pressKeyUntilEnded(QProcess &process, const QString &key, int timeoutMs = 15000);
    // Runs xdotool on this display; its output, empty when it failed or took too long.
    QString xdotool(const QStringList &arguments);
    // Writes a PNG of the whole screen.
    bool screenshot(const QString &pngPath);

private:
    QString runTool(const QString &program, const QStringList &arguments, int timeoutMs = 5000);

    QProcess server;
    int number = -1;
};

#endif // VIRTUALDISPLAY_H
