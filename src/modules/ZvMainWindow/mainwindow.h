#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "modules/ZvMainWindow/zvmainwindow.h"

#include <QPointer>

class DocumentEditDialog;
class DocumentsTable;
class QVBoxLayout;
class SelectTemplateDialog;

namespace Ui {
class MainWindow;
}

// The program's window: menus, tool bar, the document list with its filter panel.
class MainWindow : public ZvMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    Ui::MainWindow *form() const;
    DocumentsTable *documentsTable() const;
    // The central box: the banner goes on top of it, the list and the filter panel below.
    QVBoxLayout *centralBox() const;

public slots:
    void exportData() override;
    void initExportProfiles() override;
    void readSettings() override;
    void on_actionExit_triggered();
    void onNewTemplate();
    void onDocumentEdit(int sqlDocId);
    void onTemplateEdit(int sqlDocId);
    void onDocumentFromTemplateCreate(int templateId);
    void on_actionCreateDoc_triggered();
    void onUpdateIcons(int selectedCount);
    void on_actionSaveDb_triggered();
    void on_actionLoadDb_triggered();
    void on_actionEditor_triggered();
    void on_actionExport_triggered();
    void on_actionRemove_triggered();
    void on_actionPrint_triggered();
    void on_actionEdit_triggered();
    void on_actionCopy_triggered();
    void on_actionShowBanner_triggered(bool checked);
    void on_actionShowToolbar_triggered(bool checked);
    void on_actionSettings_triggered();
    void on_actionPreferences_triggered();
    void on_actionAbout_triggered();
    void on_actionCheckUpdates_triggered();
    void on_actionTips_triggered();
    void on_actionForumUrl_triggered();
    // "Настройки" over whatever dialog is open, for a print stopped for want of requisites.
    void openRequisites();

protected:
    void storeWindowSettings() override;

private:
    void buildCentralBox();
    void addBanner();
    void onSelectionChanged();
    void followSelection();
    DocumentEditDialog *openDocumentEditor();
    DocumentEditDialog *openTemplateRecordEditor();

    Ui::MainWindow *ui;
    QPointer<DocumentsTable> documents;
    QVBoxLayout *box = nullptr;
    QPointer<SelectTemplateDialog> templateChooser;
    QPointer<DocumentEditDialog> documentEditor;
};

#endif // MAINWINDOW_H
