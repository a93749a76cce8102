#ifndef BOUNDEDFILE_H
#define BOUNDEDFILE_H

#include <QFile>
#include <QString>

// Files a user or a template names as templates or pictures: only a regular file of a bounded size
// is opened, so a pipe or a device never blocks the window and a huge file never takes the memory.
namespace BoundedFile {

// Opens path for reading; false, with the reason in Russian, when it is missing, is no regular
// file, is larger than maxBytes or cannot be opened. whatItIs names the file in the reason
// ("шаблон бланка").
bool open(QFile &file, const QString &path, qint64 maxBytes, const QString &whatItIs, QString *reason);
// The whole of a file open() opened, read in pieces the size of the file: a buffer of maxBytes for
// every small template would cost that much memory each time. False, with the reason, when it
// cannot be read or has grown past maxBytes since it was measured.
bool readAll(QFile &file, qint64 maxBytes, const QString &whatItIs, QByteArray *content, QString *reason);
// "Файл занимает 60,0 МБ, а шаблон бланка не бывает больше 50,0 МБ."
QString tooLargeText(qint64 bytes, qint64 maxBytes, const QString &whatItIs);

}

#endif // BOUNDEDFILE_H
