#ifndef ZVMAINWINDOW_H
#define ZVMAINWINDOW_H

#include "print/reportlist.h"
#include "registry/exportprofile.h"
#include "registry/xlsxformat.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>

class Engine;
class FilterDockWidgetAbstract;
class PreferencesDialog;
class PrintDialog;
class QAction;

// What the main window holds apart from the concrete document tables: the print engine,
// the start-up task, the warnings the user can switch off and the window's settings.
class ZvMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ZvMainWindow(QWidget *parent = nullptr);
    ~ZvMainWindow() override;

    Engine *printEngine() const;

    // Copies of the database file through the "Инструменты" menu; each tells the user how it went.
    bool backupDatabase();
    bool restoreDatabase();
    // The documents folder, the program's name and today's date.
    QString defaultBackupPath() const;
    // "Редактор форм": the warning, then the blank chooser in edit mode; one chooser at a time.
    void openTemplateEditor();
    // Opens the designer on the blank's template, or reports the missing file.
    void editTemplateOfType(ReportList::ReportType type);
    // "Настройки программы": one preferences dialog at a time.
    void openPreferences();
    // Writes the records the list shows into a workbook laid out by the profile `key`
    // and opens it; empty formats take the writer's defaults.
    virtual void exportToXlsx(const QString &key, QXlsx::Format headerFormat, QXlsx::Format dataFormat);

public slots:
    virtual void importData();
    virtual void exportData();
    virtual void initExportProfiles();
    virtual void writeSettings();
    virtual void readSettings();
    void showBanner(bool visible);
    void _on_actionFrdo_triggered();
    // Asks the update server for a newer version; silent speaks only when there is one.
    void checkUpdates(bool isSilent);
    void checkUpdates();

protected:
    // Puts the window's keys into the user settings; the file is written later, once.
    virtual void storeWindowSettings();
    void startupTask();
    // Once the window shows its records: the proxy and the update check come after it.
    void scheduleStartupTask();
    void showReport(const QString &text, const QString &title);
    // False unless the user goes on past the template editor's warning.
    bool confirmTemplateEditor();
    // The note that the export follows the list's filter, unless switched off.
    void warnBeforeExport(bool *askAgain);
    void showTips();
    // The tips at start-up come once no box is open: over a start-up box (the notice of a new
    // version) the modal tips would take the box's buttons away.
    void showTipsWhenNoBoxIsOpen();
    void showAbout();
    void openSupportForum();
    void offerUpdate(const QString &link);

    Engine *engine = nullptr;
    bool showToolBarWanted = true;
    bool showBannerWanted = true;
    QPointer<QAction> toolBarAction;
    QPointer<QAction> bannerAction;
    // The news banner over the list; absent until one is built.
    QPointer<QWidget> banner;
    bool askBeforeExport = true;
    bool askBeforeEditor = true;
    bool askBeforeExportFrdo = true;
    QString documentsFolder;
    QPointer<PrintDialog> editorPrintDialog;
    QPointer<FilterDockWidgetAbstract> filterPanel;
    QPointer<PreferencesDialog> preferencesDialog;
    ExportProfiles exportProfiles;
};

#endif // ZVMAINWINDOW_H
