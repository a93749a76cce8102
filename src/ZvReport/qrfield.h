#ifndef QRFIELD_H
#define QRFIELD_H

#include "abstractfield.h"

#include <QBrush>
#include <QRectF>
#include <QString>

namespace qrcodegen {
class QrCode;
}

// How a QR code is drawn: light border in modules, background and module brushes.
class QrStyle
{
public:
    void draw(const qrcodegen::QrCode &code, QPainter *painter, const QRectF &rect) const;
    void drawSquare(const qrcodegen::QrCode &code, QPainter *painter, double x, double y, int size) const;

    int border = 4;
    QBrush background = QBrush(Qt::white);
    QBrush moduleBrush = QBrush(Qt::black);
};

// A square QR code of its text, at the field's top-left corner.
class QrField : public AbstractField
{
    Q_OBJECT
public:
    explicit QrField(QObject *parent = nullptr);

    int type() const override;
    void paint(QPainter *painter, double dotsPerMm = -1.0, double yOffset = 0.0) override;
    bool keepsId() const override;

    QrStyle style;
};

#endif // QRFIELD_H
