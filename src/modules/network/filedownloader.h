#ifndef FILEDOWNLOADER_H
#define FILEDOWNLOADER_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;

// Fetches one web address into a file of the download cache and reports the file. A failed,
// refused or partial download never touches the cached copy: the copy of an earlier run is
// reported instead when there is one. Exactly one of done() and error() follows download(),
// and then the downloader deletes itself.
class FileDownloader : public QObject
{
    Q_OBJECT
public:
    using Validator = std::function<bool(const QByteArray &body)>;

    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    void setUrl(const QString &url);
    // The folder the file lands in; cacheFolder() unless set.
    void setFolder(const QString &folder);
    void setMaximumSize(qint64 bytes);
    // A body it refuses is treated like a failed download.
    void setValidator(Validator validator);

    // "cache" in the settings folder: the server names files, never the program's own ones.
    static QString cacheFolder();
    // The file a download of url lands in: empty when the address names no plain file
    // (empty, ".", "..", or holding a separator or a control character once decoded).
    static QString localPath(const QString &folder, const QUrl &url);

signals:
    void done(QString filename);
    void error();
    void downloadProgress(qlonglong recieved, qlonglong total);

public slots:
    void download();
    void downloadFinished(QNetworkReply *reply);
    void onDownloadProgress(qlonglong recieved, qlonglong total);

private:
    bool store(const QString &path, QNetworkReply *reply, QString *failure) const;
    void finishWithFallback(const QString &path);

    QNetworkAccessManager manager;
    QUrl url;
    QString folder;
    qint64 maximumSize = 256 * 1024;
    Validator validator;
};

#endif // FILEDOWNLOADER_H
