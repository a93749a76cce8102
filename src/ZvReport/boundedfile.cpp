/*
 * Opens and reads files of bounded size. It refuses a missing path, anything but a regular file
 * and a file above the limit, each with a reason in Russian. open checks all of this on the path
 * before opening. readAll then reads in pieces and stops one byte past the limit, since the file
 * may have grown after its size was taken.
 */
#include "boundedfile.h"

#include <QFileInfo>
#include <QLocale>

namespace {

QString megabytes(qint64 bytes)
{
    // Bytes shown as mebibytes with one decimal, in the Russian number format.
    return QLocale(QLocale::Russian).toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

}

bool BoundedFile::open(QFile &file, const QString &path, qint64 maxBytes, const QString &whatItIs, QString *reason)
{
    // Looked at before it is opened: opening a pipe waits for a writer, reading a device never ends.
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("Файл не найден.");
        return false;
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("Это не файл, а папка, канал или устройство.");
        return false;
    }
    if (info.size() > maxBytes) {
        *reason = tooLargeText(info.size(), maxBytes, whatItIs);
        return false;
    }
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("Не удалось открыть файл: %1").arg(file.errorString());
        return false;
    }
    return true;
}

bool BoundedFile::readAll(QFile &file, qint64 maxBytes, const QString &whatItIs, QByteArray *content, QString *reason)
{
    content->clear();
    // Each piece is the file's size plus one, at least 2 and at most maxBytes + 1. A file that
    // keeps its size ends after one full read and one empty read.
    const qint64 piece = qBound(qint64(1), file.size(), maxBytes) + 1;
    for (;;) {
        // A read never asks for more than would bring content to maxBytes + 1, so a larger file is
        // caught holding at most one extra byte.
        const QByteArray read = file.read(qMin(piece, maxBytes + 1 - content->size()));
        if (file.error() != QFileDevice::NoError) {
            *reason = QStringLiteral("Не удалось прочитать файл: %1").arg(file.errorString());
            return false;
        }
        // An empty read with no error is the end of the file.
        if (read.isEmpty())
            return true;
        content->append(read);
        // Content over maxBytes means the file grew past the limit after open checked it.
        if (content->size() > maxBytes) {
            *reason = tooLargeText(content->size(), maxBytes, whatItIs);
            return false;
        }
    }
}

QString BoundedFile::tooLargeText(qint64 bytes, qint64 maxBytes, const QString &whatItIs)
{
    return QStringLiteral("Файл занимает %1 МБ, а %2 не бывает больше %3 МБ.")
        .arg(megabytes(bytes), whatItIs, megabytes(maxBytes));
}
