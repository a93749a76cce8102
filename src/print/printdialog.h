#ifndef PRINTDIALOG_H
#define PRINTDIALOG_H

#include "print/reportlist.h"

#include <QDialog>
#include <QGraphicsScene>
#include <QHash>
#include <QPixmap>

class QGraphicsPixmapItem;
class QListWidgetItem;

namespace Ui {
class PrintDialog;
}

// Chooses the blank to print on (or, in edit mode, the template to edit),
// with the background and preview choices and a scalable picture of the blank.
class PrintDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrintDialog(QWidget *parent = nullptr);
    ~PrintDialog() override;

    void setEditMode();

signals:
    void reportTypeSelected(ReportList::ReportType type, bool printBackground, bool showPreview);

private slots:
    void on_pushButtonPrint_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem *item);
    void on_pushButtonCancel_clicked();
    void on_listWidget_currentItemChanged(QListWidgetItem *current, QListWidgetItem *previous);
    void on_pushButtonScalePlus_clicked();
    void on_pushButtonScaleMinus_clicked();
    void on_checkBoxPreview_toggled(bool checked);

private:
    void readSettings();
    void writeSettings();
    void fillList();
    void choose(QListWidgetItem *item);
    void showBlank(QListWidgetItem *item);
    void updateZoomButtons();

    Ui::PrintDialog *form;
    int currentRow = 0;
    bool editMode = false;
    QGraphicsScene scene;
    QGraphicsPixmapItem *pixmapItem = nullptr;
    // Reading a template and decoding its background is slow; each blank is read once.
    QHash<ReportList::ReportType, QPixmap> blankPictures;
    const double scaleStep = 1.2;
    double scale = 1.0;
};

#endif // PRINTDIALOG_H
