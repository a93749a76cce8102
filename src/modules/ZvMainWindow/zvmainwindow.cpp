/*
 * The base main window owns the print engine and routes the engine's two-string error signal into
 * a plain-text, application-modal report box, so any code that emits engine->error gets a message
 * on screen. Construction creates the engine, shows the window and notes the documents folder. The
 * start-up work (proxy, silent update check, version check, export profiles) runs 100 ms after
 * scheduleStartupTask is called. Window geometry, state and the switchable warnings are written
 * into and read from the program's group of the user settings. readSettings also syncs the toolbar
 * and banner actions and may queue the start-up tips. Import and export are virtual and only
 * report here that they are not available.
 */
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "dialogs/proxysettings.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/filterdockwidgetabstract.h"
#include "print/printdialog.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

ZvMainWindow::ZvMainWindow(QWidget *parent) : QMainWindow(parent)
{
    // The engine has no Qt parent; the destructor deletes it after releasing the database.
    engine = new Engine();
    zvDebug() << "Engine created";
    // QOverload picks the (QString, QString) form of Engine::error; its first argument is the text
    // and the second the title, matching showReport.
    connect(engine, QOverload<QString, QString>::of(&Engine::error), this, &ZvMainWindow::showReport);
    setMinimumSize(800, 600);
    show();
    // The starting folder for backups, restores and XLSX exports.
    documentsFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

ZvMainWindow::~ZvMainWindow()
{
    Database::release();
    delete engine;
}

Engine *ZvMainWindow::printEngine() const
{
    return engine;
}

void ZvMainWindow::showReport(const QString &text, const QString &title)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, title, text, QMessageBox::Ok, this);
    // Reports carry file paths and server texts, which must never be laid out as markup.
    box->setTextFormat(Qt::PlainText);
    // Application-modal and run with exec, so the emitter of engine->error waits until the user
    // presses OK when the connection is direct.
    box->setWindowModality(Qt::ApplicationModal);
    box->exec();
    // The box has the window as parent; deleteLater frees it once control is back in the event
    // loop instead of at the window's destruction.
    box->deleteLater();
}

void ZvMainWindow::scheduleStartupTask()
{
    // With the window as context, the timer is dropped if the window is destroyed within the 100
    // ms.
    QTimer::singleShot(100, this, &ZvMainWindow::startupTask);
}

void ZvMainWindow::startupTask()
{
    applyProxySettings();
    // Silent: the user hears only of a newer version, never of a failed check.
    checkUpdates(true);
    zvDebug() << "Updates checked";
    Database::checkLastStartedVersion();
    // Virtual; the base version adds nothing, so exportProfiles stays empty and exportToXlsx
    // returns at once for any key.
    initExportProfiles();
}

void ZvMainWindow::importData()
{
    emit engine->error(QStringLiteral("В текущей версии возможность импорта ещё не реализована"),
                       QStringLiteral("Ошибка"));
}

void ZvMainWindow::exportData()
{
    emit engine->error(QStringLiteral("В текущей версии возможность экспорта ещё не реализована"),
                       QStringLiteral("Ошибка"));
}

void ZvMainWindow::initExportProfiles()
{
}

void ZvMainWindow::writeSettings()
{
    storeWindowSettings();
    QApplication::processEvents();
}

void ZvMainWindow::storeWindowSettings()
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    settings->setValue(QStringLiteral("geometry"), saveGeometry());
    // Version 0 must match the one readSettings passes to restoreState, or the stored state is
    // refused.
    settings->setValue(QStringLiteral("windowState"), saveState(0));
    settings->setValue(QStringLiteral("askBeforeExport"), askBeforeExport);
    settings->setValue(QStringLiteral("askBeforeEditor"), askBeforeEditor);
    settings->setValue(QStringLiteral("askBeforeExportFrdo"), askBeforeExportFrdo);
    settings->setValue(QStringLiteral("showToolBar"), showToolBarWanted);
    settings->setValue(QStringLiteral("showBanner"), showBannerWanted);
    settings->endGroup();
}

void ZvMainWindow::readSettings()
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    const QByteArray geometry = settings->value(QStringLiteral("geometry")).toByteArray();
    // Empty at the first start, when the window keeps the size set in the constructor.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    const QByteArray state = settings->value(QStringLiteral("windowState")).toByteArray();
    if (!state.isEmpty())
        restoreState(state, 0);
    // A missing key defaults to true, so every warning is shown until the user switches it off.
    askBeforeExport = settings->value(QStringLiteral("askBeforeExport"), true).toBool();
    askBeforeExportFrdo = settings->value(QStringLiteral("askBeforeExportFrdo"), true).toBool();
    askBeforeEditor = settings->value(QStringLiteral("askBeforeEditor"), true).toBool();
    showToolBarWanted = settings->value(QStringLiteral("showToolBar"), true).toBool();
    showBannerWanted = settings->value(QStringLiteral("showBanner"), true).toBool();
    // Only read here; storeWindowSettings does not write this key.
    const bool tipsOnStartup = settings->value(QStringLiteral("showTipsOnStartup"), true).toBool();
    settings->endGroup();

    if (toolBarAction)
        toolBarAction->setChecked(showToolBarWanted);
    if (bannerAction) {
        // Signals are blocked so setChecked does not emit toggled back into the window; the
        // previous blocking state is restored afterwards, and showBanner below applies the value
        // directly.
        const bool blocked = bannerAction->blockSignals(true);
        bannerAction->setChecked(showBannerWanted);
        bannerAction->blockSignals(blocked);
    }
    showBanner(showBannerWanted);
    if (tipsOnStartup)
        showTipsWhenNoBoxIsOpen();
}

void ZvMainWindow::showBanner(bool visible)
{
    showBannerWanted = visible;
    // With no banner built, only the wish is kept, and storeWindowSettings stores it.
    if (banner)
        banner->setVisible(visible);
}
