/*
 * Downloads one address into a file named by its last path segment: download() refuses non-web
 * addresses and unsafe names, then starts a bounded transfer; downloadFinished() checks the body
 * and writes it, or falls back to the file an earlier run left. Whatever happens, the object ends
 * with one signal and deletes itself, so each instance serves one download.
 */
#include "modules/network/filedownloader.h"

#include "core/logging.h"
#include "core/savefile.h"
#include "database/database.h"
#include "modules/network/boundedtransfer.h"
#include "modules/network/weblink.h"

#include <QDir>
#include <QNetworkReply>
#include <QSslSocket>
#include <QTimer>

namespace {

void logSslSupportOnce()
{
    // Shared by all downloaders: the library versions are logged by the first one only.
    static bool logged = false;
    if (logged)
        return;
    logged = true;
    if (!QSslSocket::supportsSsl())
        zvDebug() << "OpenSSL is not supported.";
    zvDebug() << "Build-time OpenSSL version: " << QSslSocket::sslLibraryBuildVersionString();
    zvDebug() << "Run-time OpenSSL version: " << QSslSocket::sslLibraryVersionString();
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            return false;
    return true;
}

}

FileDownloader::FileDownloader(QObject *parent) : QObject(parent), folder(cacheFolder())
{
    connect(&manager, &QNetworkAccessManager::finished, this, &FileDownloader::downloadFinished);
    logSslSupportOnce();
}

FileDownloader::~FileDownloader() = default;

void FileDownloader::setUrl(const QString &address)
{
    url = QUrl(address, QUrl::TolerantMode);
}

void FileDownloader::setFolder(const QString &path)
{
    folder = path;
}

void FileDownloader::setMaximumSize(qint64 bytes)
{
    maximumSize = bytes;
}

void FileDownloader::setValidator(Validator accepts)
{
    validator = std::move(accepts);
}

QString FileDownloader::cacheFolder()
{
    return Database::settingsPath() + QStringLiteral("/cache");
}

QString FileDownloader::localPath(const QString &folder, const QUrl &url)
{
    // The last segment as sent, decoded only then: "a%2Fsettings.ini" is refused, not cut to "settings.ini".
    const QString encoded = url.path(QUrl::FullyEncoded).section(QLatin1Char('/'), -1);
    const QString name = QUrl::fromPercentEncoding(encoded.toUtf8());
    return isPlainFileName(name) ? folder + QLatin1Char('/') + name : QString();
}

void FileDownloader::download()
{
    if (!isWebLink(url) || localPath(folder, url).isEmpty()) {
        zvDebug() << "download refused: " << url.toString();
        // Even a refusal answers later, from the event loop, like a real transfer; the empty path
        // also skips any earlier copy, so error() follows.
        QTimer::singleShot(0, this, [this] { finishWithFallback(QString()); });
        return;
    }
    QNetworkReply *reply = manager.get(BoundedTransfer::request(url));
    // Attached before control returns to the event loop, so no byte of the reply reaches the
    // program unchecked.
    BoundedTransfer::limit(reply, maximumSize);
    connect(reply, &QNetworkReply::downloadProgress, this, &FileDownloader::onDownloadProgress);
}

void FileDownloader::onDownloadProgress(qlonglong recieved, qlonglong total)
{
    emit downloadProgress(recieved, total);
}

void FileDownloader::downloadFinished(QNetworkReply *reply)
{
    const QString path = localPath(folder, url);
    QString failure;
    if (store(path, reply, &failure)) {
        emit done(path);
        // The success path deletes the downloader here; every other path does so inside
        // finishWithFallback.
        deleteLater();
    } else {
        zvDebug() << "reply ERROR " << url.toString() << ": " << failure;
        finishWithFallback(path);
    }
    reply->deleteLater();
}

bool FileDownloader::store(const QString &path, QNetworkReply *reply, QString *failure) const
{
    QByteArray body;
    // take() refuses errors, non-2xx statuses, cut-off and oversized bodies before anything is
    // written.
    if (!BoundedTransfer::take(reply, &body, failure))
        return false;
    // An empty answer is no file: the copy of an earlier run serves better.
    if (body.isEmpty()) {
        *failure = QStringLiteral("empty reply");
        return false;
    }
    if (validator && !validator(body)) {
        *failure = QStringLiteral("content refused");
        return false;
    }
    // The folder is made only now, once the body passed every check, so a refused download creates
    // nothing on disk.
    if (!QDir().mkpath(folder) || !saveFileWhole(path, body, failure)) {
        zvDebug() << "file open error " << path;
        return false;
    }
    return true;
}

// The copy an earlier run left stays usable offline.
void FileDownloader::finishWithFallback(const QString &path)
{
    // An empty path, as after a refused address, always leads to error().
    if (!path.isEmpty() && fileExists(path))
        emit done(path);
    else
        emit error();
    deleteLater();
}
