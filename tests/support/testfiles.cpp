/*
 * Provides whole-file read and write helpers for test fixtures, plus a helper that overwrites one
 * page of a database file in place.
 */
#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QDateTime>
#include <QJsonDocument>
#include <QRandomGenerator>

QByteArray TestFiles::readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be read and an empty file both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool TestFiles::writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool TestFiles::writeJson(const QString &path, const QJsonObject &json)
{
    return writeFile(path, QJsonDocument(json).toJson());
}

QByteArray TestFiles::damageMiddlePage(const QString &path, bool keepTime)
{
    // The time is read before the write, because the write changes it.
    const QDateTime modified = QFileInfo(path).lastModified();
    QByteArray bytes = readFile(path);
    const int pageSize = 4096;
    // A file of 40960 bytes has 10 pages, so page 5, bytes 20480 to 24575, is overwritten.
    const int middlePage = bytes.size() / pageSize / 2;
    // The fixed seed gives the same damage on every run.
    QRandomGenerator random(7);
    for (int i = middlePage * pageSize; i < (middlePage + 1) * pageSize; ++i)
        bytes[i] = char(random.bounded(256));
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size() || !file.flush()
        || (keepTime && !file.setFileTime(modified, QFileDevice::FileModificationTime)))
        return QByteArray();
    return bytes;
}
