/*
 * A 20 ms timer polls the application's active modal widget and tries the first pending
 * expectation on it. A match is removed from the list and recorded in seenBoxes. Its answer is
 * queued, because the modal may be inside its own exec loop when the timer fires. Answered widgets
 * stay in answeredOpen, with an event filter that drops them on hide, so a box still showing
 * before its answer runs is neither answered twice nor reported. A modal that fits nothing is
 * logged once; if it is a QDialog still up after patienceMs, it is rejected.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {
// How long an unexpected QDialog may stand before poll rejects it; modal widgets that are not
// dialogs are only recorded.
const int patienceMs = 3000;
}

ModalAnswerer::ModalAnswerer(QObject *parent)
    : QObject(parent)
{
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

void ModalAnswerer::expectBox(const QString &titlePart, const QString &textPart,
                              QDialogButtonBox::StandardButton button)
{
    expectations.append({Box, titlePart, textPart, button, QString()});
}

void ModalAnswerer::expectBoxButton(const QString &titlePart, const QString &textPart, const QString &buttonText)
{
    expectations.append({BoxByText, titlePart, textPart, QDialogButtonBox::NoButton, buttonText});
}

void ModalAnswerer::expectFileDialog(const QString &path)
{
    expectations.append({FileDialog, QString(), QString(), QDialogButtonBox::NoButton, path});
}

void ModalAnswerer::expectAnyAndReject(const char *className)
{
    expectations.append({RejectAny, QString(), QString(), QDialogButtonBox::NoButton, QLatin1String(className)});
}

bool ModalAnswerer::allAnswered() const
{
    return expectations.isEmpty();
}

int ModalAnswerer::pending() const
{
    return expectations.size();
}

const QList<ModalAnswerer::Seen> &ModalAnswerer::seen() const
{
    return seenBoxes;
}

QStringList ModalAnswerer::seenTexts() const
{
    QStringList texts;
    for (const Seen &box : seenBoxes)
        texts << box.text;
    return texts;
}

QStringList ModalAnswerer::unexpected() const
{
    return unexpectedWidgets;
}

void ModalAnswerer::tolerate(const char *className)
{
    tolerated << QByteArray(className);
}

void ModalAnswerer::poll()
{
    QWidget *modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || answeredOpen.contains(modal))
        return;
    // Matched by inherits, so tolerating a class also leaves its subclasses alone.
    for (const QByteArray &className : qAsConst(tolerated))
        if (modal->inherits(className.constData()))
            return;
    // Only the head is tried: a box that fits the second expectation while the first still waits
    // is counted as unexpected.
    if (!expectations.isEmpty() && answer(modal, expectations.first())) {
        expectations.removeFirst();
        noteAnswered(modal);
        return;
    }
    // The first poll on a new unmatched modal records it and starts the clock; later polls on the
    // same widget reach the patience check.
    if (modal != lastUnexpected) {
        noteUnexpected(modal);
        return;
    }
    auto *dialog = qobject_cast<QDialog *>(modal);
    if (dialog && unexpectedFor.hasExpired(patienceMs)) {
        // Marked as answered so that the polls before the queued reject runs leave it alone.
        noteAnswered(modal);
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
    }
}

void ModalAnswerer::noteAnswered(QWidget *modal)
{
    answeredOpen << modal;
    modal->installEventFilter(this);
}

bool ModalAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide) {
        // Hide, not destruction, ends the entry, so a box that is hidden and kept can be answered
        // when it opens again.
        answeredOpen.removeAll(static_cast<QWidget *>(watched));
        watched->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void ModalAnswerer::noteUnexpected(QWidget *modal)
{
    lastUnexpected = modal;
    unexpectedFor.start();
    QString text;
    if (auto *box = qobject_cast<QMessageBox *>(modal))
        text = box->text();
    unexpectedWidgets << QStringLiteral("%1 '%2': %3")
                             .arg(QString::fromLatin1(modal->metaObject()->className()), modal->windowTitle(), text);
}

bool ModalAnswerer::answer(QWidget *modal, const Expectation &expectation)
{
    if (expectation.kind == RejectAny) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        // The default class name is "QDialog", so a default expectation rejects any modal dialog.
        if (dialog && modal->inherits(qPrintable(expectation.value))) {
            seenBoxes.append({modal->windowTitle(), QString()});
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            return true;
        }
        return false;
    }
    if (expectation.kind == FileDialog) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog)
            return false;
        seenBoxes.append({dialog->windowTitle(), expectation.value});
        if (expectation.value.isEmpty()) {
            QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        } else {
            dialog->selectFile(expectation.value);
            if (auto *edit = dialog->findChild<QLineEdit *>())
                edit->setText(expectation.value);
            QMetaObject::invokeMethod(static_cast<QDialog *>(dialog), &QDialog::accept, Qt::QueuedConnection);
        }
        return true;
    }
    auto *box = qobject_cast<QMessageBox *>(modal);
    if (!box)
        return false;
    // An empty part matches every title or text, as contains of an empty string is true.
    if (!box->windowTitle().contains(expectation.titlePart) || !box->text().contains(expectation.textPart))
        return false;
    QAbstractButton *target = nullptr;
    const QList<QAbstractButton *> buttons = box->buttons();
    for (QAbstractButton *candidate : buttons) {
        // Standard buttons compare as ints because QMessageBox and QDialogButtonBox keep separate
        // enums with the same values; if several buttons match, the last one is pressed.
        if (expectation.kind == BoxByText ? candidate->text() == expectation.value
                                          : int(box->standardButton(candidate)) == int(expectation.button))
            target = candidate;
    }
    if (!target)
        return false;
    seenBoxes.append({box->windowTitle(), box->text()});
    // Queued, so a box that opens from this click finds the poll timer free again.
    QMetaObject::invokeMethod(target, &QAbstractButton::click, Qt::QueuedConnection);
    return true;
}
