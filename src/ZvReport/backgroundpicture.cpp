#include "backgroundpicture.h"

#include <QBuffer>
#include <QImageReader>

void BackgroundPicture::setBase64(const QString &base64, const char *imageFormat)
{
    encoded = QByteArray::fromBase64(base64.toLatin1());
    format = imageFormat;
    decoded = QPixmap();
    decodeTried = false;
}

void BackgroundPicture::setPixmap(const QPixmap &pixmap)
{
    encoded.clear();
    format.clear();
    decoded = pixmap;
    decodeTried = true;
}

void BackgroundPicture::clear()
{
    setPixmap(QPixmap());
}

QSize BackgroundPicture::size() const
{
    if (decodeTried)
        return decoded.size();
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer, format).size();
}

bool BackgroundPicture::isTooLarge() const
{
    return isTooLarge(size());
}

QPixmap BackgroundPicture::pixmap() const
{
    if (decodeTried)
        return decoded;
    decodeTried = true;
    if (!isTooLarge())
        decoded.loadFromData(encoded, format.constData());
    encoded.clear();
    return decoded;
}

bool BackgroundPicture::isTooLarge(const QSize &size)
{
    return size.width() > maxSide || size.height() > maxSide;
}

QString BackgroundPicture::tooLargeText(const QSize &size)
{
    return QStringLiteral("Фоновое изображение размером %1 × %2 точек слишком велико: допускается не более %3 точек "
                          "по каждой стороне.")
        .arg(size.width())
        .arg(size.height())
        .arg(maxSide);
}
