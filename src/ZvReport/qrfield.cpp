/*
 * Draws a QR code of a field's filled text as a square of dark modules on a background, with a
 * light border counted in modules. QrField::paint fills the text's references as typed, encodes it
 * at the high error-correction level through encodeQrText, and passes the code to QrStyle::draw.
 * draw chooses the square's side from the field's rectangle, and drawSquare scales the modules to
 * that side.
 */
#include "qrfield.h"

#include "qrencoding.h"
#include "core/logging.h"

#include <QPainter>

#include <exception>

void QrStyle::draw(const qrcodegen::QrCode &code, QPainter *painter, const QRectF &rect) const
{
    // When the height is positive the shorter side wins: a 30 × 20 rectangle gives 20, and so does
    // a 20 × 30 one. A zero or negative height falls back to the width.
    const double side = rect.height() > 0.0 && rect.width() / rect.height() > 1.0 ? rect.height() : rect.width();
    drawSquare(code, painter, rect.x(), rect.y(), int(side));
}

void QrStyle::drawSquare(const qrcodegen::QrCode &code, QPainter *painter, double x, double y, int size) const
{
    painter->save();
    const int n = code.getSize();
    // The border counts on both sides: a 200-dot square holding a 25-module code with border 4
    // gives 200 / 33 ≈ 6.06 dots a module.
    const double module = double(size) / (2 * border + n);
    painter->setPen(Qt::NoPen);
    painter->setBrush(moduleBrush);
    // The clip keeps fractional module edges inside the square; save() and restore() give the
    // caller back its pen, brush and clip.
    painter->setClipRect(QRectF(x, y, size, size), Qt::ReplaceClip);
    painter->fillRect(QRectF(x, y, size, size), background);
    for (int r = -border; r < n + border; ++r) {
        for (int c = -border; c < n + border; ++c) {
            if (code.getModule(c, r))
                painter->drawRect(QRectF(x + (border + c) * module, y + (border + r) * module, module, module));
        }
    }
    painter->restore();
}

QrField::QrField(QObject *parent)
    : AbstractField(parent)
{
}

int QrField::type() const
{
    return QrType;
}

void QrField::paint(QPainter *painter, double dotsPerMm, double yOffset)
{
    const double s = resolvedDotsPerMm(dotsPerMm);
    const QRectF rect = deviceRect(s, yOffset);
    // A rectangle that ends at or above the device's top edge lies wholly off the sheet, so
    // nothing is encoded.
    if (rect.bottom() <= 0.0)
        return;
    // The code carries the plain text: its values as typed.
    const QByteArray text = shownText(FilledValues::AsTyped).toUtf8();
    try {
        const qrcodegen::QrCode code = encodeQrText(text.constData(), qrcodegen::QrCode::Ecc::HIGH);
        style.draw(code, painter, rect);
    } catch (const std::exception &error) {
        // Too long for the largest code: the field stays empty rather than printing something unreadable.
        zvWarning() << "QR code not drawn: " << error.what() << " text length " << text.size();
    }
}

bool QrField::keepsId() const
{
    return true;
}
