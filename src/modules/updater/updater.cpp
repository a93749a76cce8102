/*
 * Fetches the version file through a bounded transfer, reads it with readVersionFile() and
 * compares its version with the running build. Each Updater handles one reply and then deletes
 * itself, so start() is called once per object.
 */
#include "modules/updater/updater.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "modules/network/boundedtransfer.h"
#include "modules/updater/versionfile.h"

#include <QNetworkReply>
#include <QSysInfo>

Updater::Updater(const QUrl &versionFileUrl, QObject *parent) : QObject(parent), url(versionFileUrl.toString())
{
    connect(&manager, &QNetworkAccessManager::finished, this, &Updater::fileDownloaded);
}

void Updater::start()
{
    QNetworkReply *reply = manager.get(BoundedTransfer::request(QUrl(url)));
    BoundedTransfer::limit(reply, maximumFileSize);
}

void Updater::fileDownloaded(QNetworkReply *pReply)
{
    QString failure;
    // take() fills data only on success; parseVersionFile() then reads it.
    if (BoundedTransfer::take(pReply, &data, &failure)) {
        parseVersionFile();
    } else {
        zvDebug() << "update check failed: " << url << ": " << failure;
        emit updatingError(QStringLiteral("Не удалось подключиться к серверу обновлений"));
    }
    pReply->deleteLater();
    // The object ends with its only reply, so a second check needs a new Updater.
    deleteLater();
}

bool Updater::parseVersionFile()
{
    const VersionFile file = readVersionFile(data, ProductTypeInfo::appName());
    // Each failure emits updatingError with a short text for the user and returns false; the
    // details go only to the log.
    if (file.result == VersionFile::Unreadable) {
        zvDebug() << "Error: Parse error at line " << file.errorLine << ", " << "column " << file.errorColumn
                  << ": " << file.errorMessage << "Loading default config";
        emit updatingError(QStringLiteral("Что-то пошло не так."));
        return false;
    }
    if (file.result == VersionFile::Foreign) {
        zvDebug() << "Error: Not version info file";
        emit updatingError(QStringLiteral("Что-то пошло не так..."));
        return false;
    }
    VersionNumber published;
    if (!parseVersionText(file.lastVersion, &published)) {
        emit updatingError(QStringLiteral("Что-то пошло не так.."));
        return false;
    }
    const VersionNumber running{ProductTypeInfo::versionMajor, ProductTypeInfo::versionMinor,
                                ProductTypeInfo::versionPatch};
    // An equal or older published version means nothing to install; this is still reported through
    // updatingError, and the true return marks the file as understood.
    if (compareVersions(published, running) <= 0) {
        emit updatingError(QStringLiteral("Установлена последняя версия программы."));
        return true;
    }
    // An "x86_64" system, for one, gets the 64-bit link when the file gives one as a web address.
    const QString link = chooseDownloadLink(file, QSysInfo::currentCpuArchitecture());
    if (link.isEmpty()) {
        zvDebug() << "Error: no web address to download version " << file.lastVersion;
        emit updatingError(QStringLiteral("Что-то пошло не так..."));
        return false;
    }
    emit updateIsReady(link);
    return true;
}
