#include "qrfield.h"

#include <QDataStream>
#include "core/logging.h"

#include <QJsonObject>
#include <QPainter>

#include <qrcodegen.h>

#include <vector>

void QrStyle::draw(const std::uint8_t *code, QPainter *painter, const QRectF &rect) const
{
    const double side = rect.height() > 0.0 && rect.width() / rect.height() > 1.0 ? rect.height() : rect.width();
    drawSquare(code, painter, rect.x(), rect.y(), int(side));
}

void QrStyle::drawSquare(const std::uint8_t *code, QPainter *painter, double x, double y, int size) const
{
    painter->save();
    const int n = qrcodegen_getSize(code);
    const double module = double(size) / (2 * border + n);
    painter->setPen(Qt::NoPen);
    painter->setBrush(moduleBrush);
    painter->setClipRect(QRectF(x, y, size, size), Qt::ReplaceClip);
    painter->fillRect(QRectF(x, y, size, size), background);
    for (int r = -border; r < n + border; ++r) {
        for (int c = -border; c < n + border; ++c) {
            if (qrcodegen_getModule(code, c, r))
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
    if (rect.bottom() <= 0.0)
        return;
    const QByteArray text = shownText(id).toUtf8();
    // qrcodegen's C encoder: the same symbol as its C++ one at a fraction of the time.
    std::vector<std::uint8_t> code(qrcodegen_BUFFER_LEN_MAX);
    std::vector<std::uint8_t> work(qrcodegen_BUFFER_LEN_MAX);
    if (qrcodegen_encodeText(text.constData(), work.data(), code.data(), qrcodegen_Ecc_HIGH, qrcodegen_VERSION_MIN,
                             qrcodegen_VERSION_MAX, qrcodegen_Mask_AUTO, true)) {
        style.draw(code.data(), painter, rect);
        return;
    }
    // Too long for the largest code: the field stays empty rather than printing something unreadable.
    zvWarning() << "QR code not drawn: data too long, text length " << text.size();
}

void QrField::write(QDataStream &out) const
{
    AbstractField::write(out);
    out << id;
}

void QrField::read(QDataStream &in)
{
    AbstractField::read(in);
    in >> id;
}

void QrField::readJson(const QJsonObject &json)
{
    AbstractField::readJson(json);
    id = json.value(QStringLiteral("id")).toString();
}

void QrField::writeJson(QJsonObject &json) const
{
    AbstractField::writeJson(json);
    json.insert(QStringLiteral("id"), id);
}

QStringList QrField::templateTexts() const
{
    return QStringList{id};
}
