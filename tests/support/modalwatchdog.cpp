/*
 * Polls the active modal widget every 250 ms and counts consecutive polls that find the same one.
 * When the count reaches pollsAllowed, e.g. 12 for the default 3000 ms, a QDialog is recorded and
 * rejected.
 */
#include "modalwatchdog.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>

namespace {
const int pollInterval = 250;
}

ModalWatchdog::ModalWatchdog(int patienceMs, QObject *parent)
    : QObject(parent)
    , pollsAllowed(qMax(1, patienceMs / pollInterval))
{
    timer.setInterval(pollInterval);
    connect(&timer, &QTimer::timeout, this, &ModalWatchdog::poll);
    timer.start();
}

QStringList ModalWatchdog::rejected() const
{
    return rejectedDialogs;
}

void ModalWatchdog::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || modal != watched) {
        watched = modal;
        pollsSeen = 0;
        return;
    }
    if (++pollsSeen < pollsAllowed)
        return;
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (!dialog)
        return;
    const auto *box = qobject_cast<QMessageBox *>(modal);
    rejectedDialogs << QStringLiteral("%1 '%2': %3")
                           .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(),
                                box ? box->text() : QString());
    watched = nullptr;
    dialog->reject();
}
