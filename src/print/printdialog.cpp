/*
 * Shows the catalogue of blanks in a list, with an optional zoomable picture of the selected
 * blank, and reports the choice through reportTypeSelected. The constructor reads saved settings
 * before filling the list, so the stored row can be selected, and applies the preview state last,
 * once the scene is set. In print mode a choice closes the dialog; in edit mode it stays open and
 * drops its cached pictures so an edited template is read again. Settings are written when the
 * dialog is destroyed.
 */
#include "print/printdialog.h"
#include "ui_printdialog.h"

#include "database/database.h"
#include "engine.h"

#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QSettings>
#include <QSignalBlocker>

namespace {
// The limits are checked after each step, so the scale may pass them by one step: with steps of
// 1.2 it reaches about 2.07 at the top and 0.33 at the bottom.
const double largestScale = 2.0;
const double smallestScale = 0.4;
}

PrintDialog::PrintDialog(QWidget *parent)
    : QDialog(parent)
    , form(new Ui::PrintDialog)
{
    form->setupUi(this);
    setWindowTitle(QStringLiteral("Печать"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);

    readSettings();
    pixmapItem = new QGraphicsPixmapItem;
    scene.addItem(pixmapItem);
    fillList();
    // Selecting the row fires currentItemChanged, which shows the full title and, with preview on,
    // already loads the picture into the cache.
    form->listWidget->setCurrentRow(currentRow);
    form->graphicsView->setScene(&scene);
    // The checkbox's signal was blocked while its saved state was set, so the slot is called
    // directly to bring the layout and buttons in line.
    on_checkBoxPreview_toggled(form->checkBoxPreview->isChecked());
}

PrintDialog::~PrintDialog()
{
    // Saving in the destructor writes the settings however the dialog comes to be deleted.
    writeSettings();
    delete form;
}

void PrintDialog::setEditMode()
{
    setWindowTitle(QStringLiteral("Редактировать шаблон"));
    form->pushButtonPrint->setText(QStringLiteral("Редактировать"));
    form->groupBox_3->setTitle(QStringLiteral("Выберите шаблон, который нужно отредактировать:"));
    // The background choice only matters for printing, so it is hidden for editing.
    form->checkBoxBackground->hide();
    editMode = true;
}

void PrintDialog::on_pushButtonPrint_clicked()
{
    // The row is remembered only from the Print button; a choice by double-click is not stored as
    // the last printed report.
    currentRow = form->listWidget->currentRow();
    if (QListWidgetItem *item = form->listWidget->currentItem())
        choose(item);
}

void PrintDialog::on_listWidget_itemDoubleClicked(QListWidgetItem *item)
{
    if (item)
        choose(item);
}

void PrintDialog::on_pushButtonCancel_clicked()
{
    deleteLater();
}

void PrintDialog::on_listWidget_currentItemChanged(QListWidgetItem *current, QListWidgetItem *)
{
    if (current)
        showBlank(current);
}

void PrintDialog::on_pushButtonScalePlus_clicked()
{
    // The view's transform and the tracked scale change together; the tracked scale is what the
    // button limits read.
    form->graphicsView->scale(scaleStep, scaleStep);
    scale *= scaleStep;
    updateZoomButtons();
}

void PrintDialog::on_pushButtonScaleMinus_clicked()
{
    form->graphicsView->scale(1.0 / scaleStep, 1.0 / scaleStep);
    scale /= scaleStep;
    updateZoomButtons();
}

// A step is refused once the scale has passed its limit.
void PrintDialog::updateZoomButtons()
{
    form->pushButtonScalePlus->setEnabled(scale <= largestScale);
    form->pushButtonScaleMinus->setEnabled(scale >= smallestScale);
}

void PrintDialog::on_checkBoxPreview_toggled(bool checked)
{
    form->pushButtonScaleMinus->setVisible(checked);
    form->pushButtonScalePlus->setVisible(checked);
    form->graphicsView->setVisible(checked);
    // Without the picture the list takes the room it would have used.
    form->horizontalLayoutMain->setStretch(1, checked ? 1 : 0);
    if (!checked)
        return;
    if (QListWidgetItem *item = form->listWidget->currentItem())
        showBlank(item);
    updateZoomButtons();
}

void PrintDialog::readSettings()
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(QStringLiteral("PrintDialog"));
    restoreGeometry(settings->value(QStringLiteral("geometry")).toByteArray());
    {
        // The preview state is applied once, after the list is filled.
        const QSignalBlocker blocker(form->checkBoxPreview);
        form->checkBoxPreview->setChecked(settings->value(QStringLiteral("previewEnabled"), false).toBool());
    }
    form->checkBoxPreviewBeforePrinting->setChecked(
        settings->value(QStringLiteral("PreviewBeforePrinting"), true).toBool());
    settings->endGroup();

    settings->beginGroup(QCoreApplication::applicationName());
    // The last printed row is kept under the application name, outside the dialog's group.
    currentRow = settings->value(QStringLiteral("lastPrintedReport"), 0).toInt();
    settings->endGroup();
}

void PrintDialog::writeSettings()
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(QStringLiteral("PrintDialog"));
    settings->setValue(QStringLiteral("geometry"), saveGeometry());
    settings->setValue(QStringLiteral("previewEnabled"), form->checkBoxPreview->isChecked());
    settings->setValue(QStringLiteral("PreviewBeforePrinting"), form->checkBoxPreviewBeforePrinting->isChecked());
    settings->endGroup();
    // Edit mode leaves the last printed row as it was.
    if (!editMode) {
        settings->beginGroup(QCoreApplication::applicationName());
        settings->setValue(QStringLiteral("lastPrintedReport"), currentRow);
        settings->endGroup();
    }
    settings->sync();
}

void PrintDialog::fillList()
{
    for (const ReportInfo &info : ReportList::entries()) {
        auto *item = new QListWidgetItem(info.shortTitle);
        item->setData(Qt::UserRole, int(info.type));
        form->listWidget->addItem(item);
    }
}

void PrintDialog::choose(QListWidgetItem *item)
{
    // The disabled dialog shows while printing or the designer runs.
    setEnabled(false);
    // Lets the disabled state repaint before the slow work the signal starts.
    QApplication::processEvents();
    // fillList stored the ReportType value as the item's user data; it is cast back here.
    const auto type = ReportList::ReportType(item->data(Qt::UserRole).toInt());
    emit reportTypeSelected(type, form->checkBoxBackground->isChecked(),
                            form->checkBoxPreviewBeforePrinting->isChecked());
    if (!editMode) {
        // Hidden at once: a dialog the print asks for ("Настройки") must open over the window
        // below, not over this one, which is going away.
        hide();
        deleteLater();
        return;
    }
    // The template may have been changed in the designer.
    blankPictures.clear();
    setEnabled(true);
}

void PrintDialog::showBlank(QListWidgetItem *item)
{
    const auto type = ReportList::ReportType(item->data(Qt::UserRole).toInt());
    if (const ReportInfo *info = ReportList::find(type))
        form->plainTextEdit->setPlainText(info->fullTitle);
    if (!form->checkBoxPreview->isChecked())
        return;
    auto cached = blankPictures.constFind(type);
    if (cached == blankPictures.constEnd())
        cached = blankPictures.insert(type, Engine::loadReportPage(type));
    pixmapItem->setPixmap(*cached);
}
