#ifndef REPORTWINDOW_H
#define REPORTWINDOW_H

#include <QList>
#include <QMainWindow>
#include <QMetaObject>
#include <QPointer>
#include <QString>

class AbstractField;
class DataManagerDockWidget;
class ProjectViewWidget;
class ReportPage;
class StructureDockWidget;
class TableField;

namespace Ui {
class ReportWindow;
}

// The template designer: one page template at a time, its fields on the page
// view, its properties and variables in the docks, the file in the title.
class ReportWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit ReportWindow(QWidget *parent = nullptr);
    ~ReportWindow() override;

    // The most recently constructed window that still exists.
    static ReportWindow *instance();

    // Opens a template without asking; false, with nothing changed, when the
    // file is missing or cannot be read.
    // Without errorText a file that does not load gets one box naming it and the reason.
    bool openFile(const QString &path, QString *errorText = nullptr);
    ReportPage *reportPage() const;

    ProjectViewWidget *projectViewWidget() const;
    StructureDockWidget *structureDockWidget() const;
    DataManagerDockWidget *dataManagerDockWidget() const;
    QString fileName() const;
    bool isEdited() const;
    // Where the window keeps its geometry, dock state and last folder.
    static QString settingsFilePath();

signals:
    void moveField(Qt::ArrowType direction);
    void zoomIn();
    void zoomOut();

public slots:
    void on_actionNew_triggered();
    void on_actionOpen_triggered();
    bool on_actionSave_triggered();
    void on_actionSaveAs_triggered();
    void on_actionLoadBackgroundImage_triggered();
    void on_actionLoadBackgroundImage2_triggered();
    void on_actionDeleteBackground_triggered();
    void on_actionAddTextField_triggered();
    void on_action_QR_triggered();
    void on_actionAddTableField_triggered();
    void on_actionDeleteField_triggered();
    void on_actionPrint_triggered();
    void on_actionZoomIn_triggered();
    void on_actionZoomOut_triggered();
    void setEdited();
    void updateTitle();
    void on_actionExit_triggered();
    void on_actionOptions_triggered();

public:
    // Connected by hand: no form object carries these names.
    void on_tableFieldCreated(TableField *f);
    void on_updateOptions();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void setUpPage();
    void updateSecondBackgroundAction();
    // False when the user cancels or the save fails: the caller stops.
    bool askToSave();
    bool saveTo(const QString &path);
    QString chooseSavePath(const QString &folder);
    void replacePage(ReportPage *fresh, const QString &path);
    void clearEditedSoon();
    void placeNewField(AbstractField *field);
    void addSizedField(AbstractField *field, double widthMm, double heightMm);
    void loadBackground(bool second);
    void readSettings();
    void applyDefaultGeometry();
    void writeSettings();

    Ui::ReportWindow *form;
    QPointer<ProjectViewWidget> projectView;
    StructureDockWidget *structureDock = nullptr;
    DataManagerDockWidget *dataManagerDock = nullptr;
    QString filePath;
    QString currentPath = QStringLiteral(".");
    ReportPage *page = nullptr;
    bool edited = false;
    QList<QMetaObject::Connection> pageConnections;
};

#endif // REPORTWINDOW_H
