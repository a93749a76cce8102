#ifndef MODALANSWERER_H
#define MODALANSWERER_H

#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers modal message boxes and file dialogs from a timer while the code
// under test runs its own nested event loop. Expectations are answered in order;
// answers are queued, so a box that opens from an answer is answered as well.
// A modal dialog that matches no expectation is rejected after a few seconds,
// so the test fails instead of waiting for ever.
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString title;
        QString text;
    };

    explicit ModalAnswerer(QObject *parent = nullptr);
    ~ModalAnswerer() override;

    // A QMessageBox whose title contains titlePart and text contains textPart
    // (either may be empty): press the button with that role.
    void expectBox(const QString &titlePart, const QString &textPart,
                   QDialogButtonBox::StandardButton button = QDialogButtonBox::Ok);
    // A QMessageBox: press the button whose text is buttonText.
    void expectBoxButton(const QString &titlePart, const QString &textPart, const QString &buttonText);
    // A QFileDialog: type the path and accept; an empty path rejects it.
    void expectFileDialog(const QString &path);
    // Any modal dialog that inherits className: reject it.
    void expectAnyAndReject(const char *className = "QDialog");
    // Modal dialogs that inherit className come and go on their own: leave them be.
    void tolerate(const char *className);

    bool allAnswered() const;
    int pending() const;
    const QList<Seen> &seen() const;
    // Of the answered widgets, in order: a box's text, the path typed into a file dialog, empty for a rejected dialog.
    QStringList seenTexts() const;
    // "<class> '<title>': <text>" of every modal widget that matched no expectation.
    QStringList unexpected() const;

private slots:
    void poll();

private:
    enum Kind { Box, BoxByText, FileDialog, RejectAny };
    struct Expectation
    {
        Kind kind;
        QString titlePart;
        QString textPart;
        QDialogButtonBox::StandardButton button;
        QString value;
    };

    bool answer(QWidget *modal, const Expectation &expectation);
    void noteUnexpected(QWidget *modal);
    void noteAnswered(QWidget *modal);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QTimer timer;
    QList<Expectation> expectations;
    QList<Seen> seenBoxes;
    QStringList unexpectedWidgets;
    QPointer<QWidget> lastUnexpected;
    QElapsedTimer unexpectedFor;
    // Answered and not closed since: its queued answer, or the close that follows it, may not have
    // run yet, and it may stand again for a moment when a box opened over it closes.
    QList<QPointer<QWidget>> answeredOpen;
    QList<QByteArray> tolerated;
};

#endif // MODALANSWERER_H
