/*
 * Keeps a template's background picture either as encoded bytes with their format, decoded lazily
 * by pixmap, or as a ready pixmap from setPixmap or loadFile. decodeTried tells which state holds.
 * setBase64 clears it, so the next pixmap call decodes once and caches the result, even a null
 * one. setPixmap sets it, so pixmap returns what was given. Each decode checks the header size
 * against maxSide first and reads the picture scaled down to the shown size.
 */
#include "backgroundpicture.h"

#include "boundedfile.h"

#include <QBuffer>
#include <QFile>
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

bool BackgroundPicture::loadFile(const QString &path, const QSize &shownSize, QString *reason)
{
    QFile file;
    if (!BoundedFile::open(file, path, maxFileBytes, QStringLiteral("скан бланка"), reason))
        return false;
    QImageReader reader(&file);
    // The header size is checked before decoding, so an oversized picture is refused with its
    // dimensions before any pixels are read.
    const QSize fullSize = reader.size();
    if (isTooLarge(fullSize)) {
        *reason = tooLargeText(fullSize);
        return false;
    }
    const QImage image = decode(reader, shownSize);
    if (image.isNull()) {
        *reason = QStringLiteral("Файл повреждён или не является изображением PNG, JPEG или BMP.");
        return false;
    }
    setPixmap(QPixmap::fromImage(image));
    return true;
}

QImage BackgroundPicture::decode(QImageReader &reader, const QSize &shownSize)
{
    const QSize fullSize = reader.size();
    // An unreadable header gives an invalid size and hence a null image.
    if (!fullSize.isValid() || isTooLarge(fullSize))
        return QImage();
    // The sheet stretches the picture over itself anyway; PNG and JPEG are read scaled line by line.
    if (shownSize.isValid())
        reader.setScaledSize(fullSize.boundedTo(shownSize));
    return reader.read();
}

QSize BackgroundPicture::size() const
{
    // With no encoded bytes the pixmap gives the size; otherwise only the header is read.
    if (encoded.isEmpty())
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

QPixmap BackgroundPicture::pixmap(const QSize &shownSize) const
{
    // A failed decode is remembered too, so a broken picture is never decoded again, and any later
    // shownSize is ignored.
    if (decodeTried)
        return decoded;
    decodeTried = true;
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    decoded = QPixmap::fromImage(decode(reader, shownSize));
    return decoded;
}

bool BackgroundPicture::jpeg(const QSize &shownSize, QByteArray *bytes) const
{
    bytes->clear();
    const QPixmap shown = pixmap(shownSize);
    // No picture yields empty bytes and success.
    if (shown.isNull())
        return true;
    // The file's own JPEG bytes go back untouched, without encoding them again.
    if (format == "JPEG") {
        *bytes = encoded;
        return true;
    }
    QBuffer buffer(bytes);
    return buffer.open(QIODevice::WriteOnly) && shown.save(&buffer, "JPEG");
}

bool BackgroundPicture::isTooLarge(const QSize &size)
{
    // Exactly maxSide on a side is still allowed.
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
