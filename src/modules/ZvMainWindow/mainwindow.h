#ifndef MAINWINDOW_H
#define MAINWINDOW_H

#include "modules/ZvMainWindow/zvmainwindow.h"

#include <QPointer>

class DocumentsTable;
class QVBoxLayout;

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
    void writeSettings() override;
    void readSettings() override;
    void onUpdateIcons(int selectedCount);
    void on_actionEditor_triggered();
    void on_actionExport_triggered();
    void on_actionRemove_triggered();
    void on_actionPrint_triggered();
    void on_actionEdit_triggered();
    void on_actionCopy_triggered();
    void on_actionShowBanner_triggered(bool checked);
    void on_actionShowToolbar_triggered(bool checked);
    void on_actionSettings_triggered();

private:
    void buildCentralBox();
    void onSelectionChanged();
    void hideSelectionActions();

    Ui::MainWindow *ui;
    QPointer<DocumentsTable> documents;
    QVBoxLayout *box = nullptr;
};

#endif // MAINWINDOW_H
