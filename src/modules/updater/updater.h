#ifndef UPDATER_H
#define UPDATER_H

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkReply;

// One look at the update server's version file: says whether a newer version than the running
// one is published and where to get it. Lives until its one reply is handled.
class Updater : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maximumFileSize = 256 * 1024;

    Updater(const QUrl &versionFileUrl, QObject *parent);

    void start();
    // Reads the received file; exactly one of the two signals follows.
    bool parseVersionFile();

signals:
    void updateIsReady(QString link);
    void updatingError(QString text);

public slots:
    void fileDownloaded(QNetworkReply *pReply);

private:
    QString url;
    QNetworkAccessManager manager;
    QByteArray data;
};

#endif // UPDATER_H
