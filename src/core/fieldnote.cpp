/*
 * Shows a plain-text note in tooltip colours as a child of the field's window, just under the
 * field, and hides it after ten seconds. The constructor parents this object to the field, so the
 * note object goes with the field, and it sets up a single-shot timer that calls hide. show builds
 * the label when there is none, sets the text, places the label and restarts the timer, so a
 * second show gives the note its full time again. hide stops the timer and only hides the label,
 * which the next show reuses.
 */
#include "fieldnote.h"

#include <QLabel>
#include <QToolTip>
#include <QWidget>

namespace {

// Ten seconds, counted again from zero by each show.
const int shownMilliseconds = 10000;
// Pixels between the field and the note, used both below and above the field.
const int gap = 2;

}

FieldNote::FieldNote(QWidget *field)
    : QObject(field)
    , field(field)
{
    expiry.setSingleShot(true);
    expiry.setInterval(shownMilliseconds);
    // hide also stops the timer, so an early hide leaves no timeout waiting to fire.
    connect(&expiry, &QTimer::timeout, this, &FieldNote::hide);
}

// The label belongs to the window, which may outlive the field.
FieldNote::~FieldNote()
{
    // label is a QPointer: if the window has already deleted the label it reads as null, and
    // deleting null does nothing.
    delete label;
}

void FieldNote::show(const QString &text)
{
    QWidget *window = field->window();
    // When the field has moved to another window, the old label is deleted; the QPointer then
    // reads null, so a new label is made below in the current window.
    if (label && label->parentWidget() != window)
        delete label;
    if (!label) {
        label = new QLabel(window);
        label->setObjectName(field->objectName() + QStringLiteral("Note"));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setMargin(4);
        label->setPalette(QToolTip::palette());
        label->setAutoFillBackground(true);
        // Clicks pass through to the widgets under the note, so a note lying over another field
        // does not block it.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    label->setText(text);
    place();
    label->show();
    // Raised so sibling widgets made after the label do not cover it.
    label->raise();
    expiry.start();
}

void FieldNote::hide()
{
    expiry.stop();
    if (label)
        label->hide();
}

void FieldNote::place()
{
    QWidget *window = label->parentWidget();
    const QPoint below = field->mapTo(window, QPoint(0, field->height() + gap));
    // Margin and frame on both sides plus 2 pixels: a margin of 4 and a frame of 1 give 2*(4+1)+2
    // = 12.
    const int chrome = 2 * (label->margin() + label->frameWidth()) + 2;
    const int natural = label->fontMetrics().horizontalAdvance(label->text()) + chrome;
    // The note may always be as wide as the field, even past the window's right edge. For a field
    // 200 wide at x 500 in a 600-wide window, room = max(200, 600-500-2) = 200.
    const int room = qMax(field->width(), window->width() - below.x() - gap);
    // Text narrower than room stays on one line at its natural width; longer text wraps within
    // room.
    label->setFixedWidth(qMin(natural, room));
    // With word wrap the height depends on the width, so it is asked for only after the width is
    // fixed.
    label->setFixedHeight(label->heightForWidth(label->width()));
    QPoint at = below;
    // When the note would cross the window's bottom edge it goes above the field, with its bottom
    // gap pixels above the field's top.
    if (below.y() + label->height() > window->height())
        at = field->mapTo(window, QPoint(0, -label->height() - gap));
    label->move(at);
}
