#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// Reading and writing the files a test prepares or checks.
namespace TestFiles {

// The whole file; empty when it cannot be read.
QByteArray readFile(const QString &path);
// Writes the bytes, creating the folder first; false unless every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes);
// Random bytes over the middle page (4096 bytes) of a database file; the damaged contents, empty
// on failure. keepTime leaves the modification time as it was (as bad sectors leave it, or a copy
// that keeps times).
QByteArray damageMiddlePage(const QString &path, bool keepTime = false);
// Writes the object as indented JSON; false when the write fails.
bool writeJson(const QString &path, const QJsonObject &json);

}

#endif // TESTFILES_H
