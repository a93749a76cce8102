#ifndef MODALWATCHDOG_H
#define MODALWATCHDOG_H

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

// Rejects a modal dialog that nobody answered within a few seconds, so a test
// that meets an unexpected box fails instead of waiting for ever.
class ModalWatchdog : public QObject
{
    Q_OBJECT
public:
    explicit ModalWatchdog(int patienceMs = 3000, QObject *parent = nullptr);

    // "<class> '<title>': <text>" of every dialog it had to reject.
    QStringList rejected() const;

private slots:
    void poll();

private:
    QTimer timer;
    QPointer<QWidget> watched;
    int pollsSeen = 0;
    int pollsAllowed = 0;
    QStringList rejectedDialogs;
};

#endif // MODALWATCHDOG_H
