#ifndef BACKGROUNDPICTURE_H
#define BACKGROUNDPICTURE_H

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

// A background scan of a template. A template's picture is kept as the file's encoded bytes
// and decoded only when it is printed or shown: a page that never shows it costs no pixels.
class BackgroundPicture
{
public:
    // No blank is scanned larger than this on a side; a bigger picture would only eat memory.
    static constexpr int maxSide = 10000;

    // Base64 text of the template file, in the format the file names.
    void setBase64(const QString &base64, const char *format);
    void setPixmap(const QPixmap &pixmap);
    void clear();

    // The picture's size read from its header, without decoding it; invalid when unknown.
    QSize size() const;
    bool isTooLarge() const;
    // Decodes once; null when there is no picture, or it is broken or too large.
    QPixmap pixmap() const;

    // "Фоновое изображение W × H точек ..." for a picture that is too large.
    static QString tooLargeText(const QSize &size);
    static bool isTooLarge(const QSize &size);

private:
    mutable QByteArray encoded;
    QByteArray format;
    mutable QPixmap decoded;
    mutable bool decodeTried = true;
};

#endif // BACKGROUNDPICTURE_H
