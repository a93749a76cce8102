#ifndef BACKGROUNDPICTURE_H
#define BACKGROUNDPICTURE_H

#include <QByteArray>
#include <QPixmap>
#include <QSize>
#include <QString>

class QImageReader;

// A background scan of a template. A template's picture is kept as the file's encoded bytes
// and decoded only when it is printed or shown, and then at no more than the size of the sheet
// it covers: a page that never shows it costs no pixels, and a huge scan costs no more than a
// small one.
class BackgroundPicture
{
public:
    // No blank is scanned larger than this on a side; a bigger picture would only eat memory.
    static constexpr int maxSide = 10000;
    // A picture file larger than this is no scan of a blank (an A4 scan at 600 dpi as BMP is about 100 MB).
    static constexpr qint64 maxFileBytes = 128 * 1024 * 1024;

    // Base64 text of the template file, in the format the file names.
    void setBase64(const QString &base64, const char *format);
    void setPixmap(const QPixmap &pixmap);
    void clear();
    // Reads a picture file, decoded at no more than shownSize; false, with the reason in
    // Russian, for anything but a regular file of a bounded size holding a readable picture.
    // Whatever the path names (a pipe, a device), it never blocks.
    bool loadFile(const QString &path, const QSize &shownSize, QString *reason);

    // The picture's size read from its header, without decoding it; invalid when unknown.
    QSize size() const;
    bool isTooLarge() const;
    // Decodes once, at no more than shownSize; null when there is no picture, or it is broken or too large.
    QPixmap pixmap(const QSize &shownSize) const;
    // The picture as the template stores it: the file's own JPEG bytes while nobody replaced them,
    // else the shown picture encoded as JPEG. False when there is a picture that does not encode.
    // Empty bytes for no picture.
    bool jpeg(const QSize &shownSize, QByteArray *bytes) const;

    // "Фоновое изображение W × H точек ..." for a picture that is too large.
    static QString tooLargeText(const QSize &size);
    static bool isTooLarge(const QSize &size);

private:
    // Reads the picture at no more than shownSize on each side; the full size is read from the header first.
    static QImage decode(QImageReader &reader, const QSize &shownSize);

    QByteArray encoded;
    QByteArray format;
    mutable QPixmap decoded;
    mutable bool decodeTried = true;
};

#endif // BACKGROUNDPICTURE_H
