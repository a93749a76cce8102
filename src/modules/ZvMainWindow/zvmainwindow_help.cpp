// The "Справка" and "Поддержка" menus: tips, About, the update check and the support forum.
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "dialogs/aboutdialog.h"
#include "dialogs/tipsdialog.h"
#include "engine.h"
#include "modules/network/serveraddresses.h"
#include "modules/network/weblink.h"
#include "modules/updater/updater.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>

namespace {
// The title shared by every update message in this file.
const char *const updatesTitle = "Проверка обновлений";
}

void ZvMainWindow::showTips()
{
    auto *tips = new TipsDialog(this);
    tips->show();
}

void ZvMainWindow::showTipsWhenNoBoxIsOpen()
{
    // While any modal box is open, the check is repeated every 250 ms, with no limit on the number
    // of tries.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(250, this, &ZvMainWindow::showTipsWhenNoBoxIsOpen);
        return;
    }
    showTips();
}

void ZvMainWindow::showAbout()
{
    auto *about = new AboutDialog(this);
    about->show();
}

void ZvMainWindow::openSupportForum()
{
    openWebLink(ServerAddresses::forumPageUrl(), this);
}

void ZvMainWindow::checkUpdates()
{
    checkUpdates(false);
}

void ZvMainWindow::checkUpdates(bool isSilent)
{
    // A new updater per call, parented to the window so it is freed with it.
    auto *updater = new Updater(ServerAddresses::versionFileUrl(), this);
    if (isSilent) {
        // Only the offer is connected, so a failed silent check stays unspoken.
        connect(updater, &Updater::updateIsReady, this, &ZvMainWindow::offerUpdate);
    } else {
        connect(updater, &Updater::updateIsReady, this, [this](const QString &link) {
            // The report box runs modally, so the browser opens only after the user closes it,
            // provided the signal reaches showReport directly.
            emit engine->error(
                QStringLiteral("Доступна новая версия. \nСсылка для скачивания будет открыта в вашем браузере."),
                QString::fromUtf8(updatesTitle));
            // Tolerant mode accepts links with small faults, such as spaces.
            openWebLink(QUrl(link, QUrl::TolerantMode), this);
        });
        connect(updater, &Updater::updatingError, this,
                [this](const QString &text) { emit engine->error(text, QString::fromUtf8(updatesTitle)); });
    }
    updater->start();
}

// The start-up check asks before the browser opens.
void ZvMainWindow::offerUpdate(const QString &link)
{
    // No parent window, so the question is not tied to the main window; Yes is the default button.
    const auto answer = QMessageBox::question(nullptr, QString::fromUtf8(updatesTitle),
                                              QStringLiteral("Доступна новая версия. Загрузить?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        openWebLink(QUrl(link, QUrl::TolerantMode), this);
}
