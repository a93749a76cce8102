#include "modules/ZvMainWindow/mainwindow.h"

#include "ui_mainwindow.h"

#include "core/logging.h"
#include "core/producttypeinfo.h"
#include "database/database.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/DocumentsTableAbstract/filterdockwidget.h"
#include "modules/banner/banner.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QSettings>
#include <QTimer>
#include <QVBoxLayout>

MainWindow::MainWindow(QWidget *parent) : ZvMainWindow(parent), ui(new Ui::MainWindow)
{
    ui->setupUi(this);
    toolBarAction = ui->actionShowToolbar;
    bannerAction = ui->actionShowBanner;
    setWindowTitle(ProductTypeInfo::titleWithVersion());
    connect(ui->actionFrdo, &QAction::triggered, this, &ZvMainWindow::_on_actionFrdo_triggered);

    documents = new DocumentsTable(this);
    connect(documents, &DocumentsTableAbstract::documentClicked, this, &MainWindow::onDocumentEdit);
    connect(documents, &DocumentsTableAbstract::documentPrint, engine, &Engine::onDocumentPrint);
    connect(documents, &DocumentsTableAbstract::documentsPrint, engine, &Engine::onDocumentsPrint);
    // After the print request has unwound, so the print dialog is gone.
    connect(engine, &Engine::requisitesRequested, this, &MainWindow::openRequisites, Qt::QueuedConnection);
    followSelection();

    auto *filter = new FilterDockWidget(this);
    filterPanel = filter;
    filter->setFixedWidth(filter->width());
    QAction *filterAction = ui->actionFilter;
    connect(filter, &QDockWidget::visibilityChanged, filterAction,
            [filterAction, filter] { filterAction->setChecked(filter->isVisible()); });
    connect(ui->actionFilter, &QAction::toggled, filter, &QWidget::setVisible);

    buildCentralBox();
    connect(filter, &FilterDockWidgetAbstract::filtersChanged, documents, &DocumentsTableAbstract::onFiltersChanged);

    show();
    QApplication::processEvents();
    ui->actionFilter->setChecked(true);
    onSelectionChanged();
    zvDebug() << "Main window shown with " << documents->model()->rowCount() << " documents";
    // The banner's downloads start once the event loop runs: nothing of the network stands before the list.
    addBanner();
    // Both timers count from here, so the start-up task (export profiles) still precedes the settings.
    scheduleStartupTask();
    QTimer::singleShot(200, this, &MainWindow::readSettings);
}

// The window goes at once; the settings file is written once, behind it, and the database is
// released by the base.
MainWindow::~MainWindow()
{
    storeWindowSettings();
    hide();
    QApplication::processEvents();
    delete ui;
}

Ui::MainWindow *MainWindow::form() const
{
    return ui;
}

DocumentsTable *MainWindow::documentsTable() const
{
    return documents;
}

QVBoxLayout *MainWindow::centralBox() const
{
    return box;
}

void MainWindow::buildCentralBox()
{
    box = new QVBoxLayout(ui->centralWidget);
    box->setContentsMargins(0, 0, 0, 0);
    auto *listRow = new QHBoxLayout();
    listRow->addWidget(documents);
    listRow->addWidget(filterPanel);
    box->addLayout(listRow);
}

void MainWindow::addBanner()
{
    banner = new Banner(this);
    box->insertWidget(0, banner);
    banner->setVisible(showBannerWanted);
}

void MainWindow::storeWindowSettings()
{
    ZvMainWindow::storeWindowSettings();
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    if (documents)
        documents->saveColumnWidths(settings, QStringLiteral("Spo"));
    settings->endGroup();
}

void MainWindow::readSettings()
{
    ZvMainWindow::readSettings();
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    if (documents)
        documents->restoreColumnWidths(settings, QStringLiteral("Spo"));
    settings->endGroup();
}

void MainWindow::onSelectionChanged()
{
    const int rows = documents->model()->rowCount();
    onUpdateIcons(rows > 0 ? documents->selectedVisibleCount() : 0);
}

// Hidden rather than disabled: the tool bar shrinks and grows with the selection.
void MainWindow::onUpdateIcons(int selectedCount)
{
    ui->actionRemove->setVisible(selectedCount >= 1);
    ui->actionPrint->setVisible(selectedCount >= 1);
    ui->actionEdit->setVisible(selectedCount == 1);
    ui->actionCopy->setVisible(selectedCount == 1);
}

// A model reset empties the selection and a sort moves it, both without selectionChanged, and
// unselect() may arrive when a row is selected again: the tool bar reads the selection itself
// every time, rather than trusting what a signal says about it.
void MainWindow::followSelection()
{
    connect(documents->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::onSelectionChanged);
    connect(documents->model(), &QAbstractItemModel::modelReset, this, &MainWindow::onSelectionChanged);
    connect(documents->model(), &QAbstractItemModel::layoutChanged, this, &MainWindow::onSelectionChanged);
    connect(documents, &DocumentsTableAbstract::unselect, this, &MainWindow::onSelectionChanged);
}

void MainWindow::on_actionEditor_triggered()
{
    openTemplateEditor();
}

void MainWindow::on_actionRemove_triggered()
{
    documents->onDeleteAction();
}

void MainWindow::on_actionPrint_triggered()
{
    documents->onPrintAction();
}

void MainWindow::on_actionEdit_triggered()
{
    documents->onEditAction();
}

void MainWindow::on_actionCopy_triggered()
{
    documents->onCopyRecordAction();
}

void MainWindow::on_actionShowBanner_triggered(bool checked)
{
    showBanner(checked);
}

void MainWindow::on_actionShowToolbar_triggered(bool checked)
{
    showToolBarWanted = checked;
    ui->toolBar->setVisible(checked);
}
