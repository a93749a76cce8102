#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QByteArray>
#include <QString>

// Writes data into path through a temporary file that replaces it only when every byte is on
// disk: a failure (a full disk) leaves the previous file as it was and says why, in Russian, for the
// user. What is no regular file, or is protected from writing, is never replaced; through a link the
// file it leads to is written and keeps its mode.
bool saveFileWhole(const QString &path, const QByteArray &data, QString *errorText);

#endif // SAVEFILE_H
