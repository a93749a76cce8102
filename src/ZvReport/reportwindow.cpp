/*
 * Main editor window for one report page template. setUpPage builds a fresh page view around the
 * current ReportPage and hands the page to both docks. It keeps the page-specific signal
 * connections in pageConnections so that the next setUpPage can cut them. replacePage swaps in a
 * new page for New and Open. Every change that reaches setEdited marks the template unsaved in the
 * title, and askToSave guards New, Open and closing. Geometry, dock layout and the last folder
 * live in an INI file, read at construction and after each page swap and written before a swap and
 * on close.
 */
#include "ZvReport/reportwindow.h"
#include "ui_reportwindow.h"

#include "ZvReport/graphics/fieldgraphicsitem.h"
#include "ZvReport/graphics/mygraphicsscene.h"
#include "ZvReport/graphics/mygraphicsview.h"
#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/textfield.h"
#include "ZvReport/widgets/datamanagerdockwidget.h"
#include "ZvReport/widgets/projectviewwidget.h"
#include "ZvReport/widgets/structuredockwidget.h"
#include "core/logging.h"
#include "core/savequestion.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

namespace {
// Pixel limit for both docks, so the page view keeps most of the width.
const int dockMaximumWidth = 400;
// Share of the available screen used when no stored geometry exists.
const double defaultScreenShare = 0.9;
// Default sizes of new fields in millimetres, the unit of the fields' x, y, width and height.
const double textFieldWidthMm = 60.0;
const double textFieldHeightMm = 10.0;
const double qrFieldSideMm = 20.0;
const double tableFieldWidthMm = 160.0;
const double tableFieldHeightMm = 50.0;
// Offset per field already on the page when a new one is placed; see placeNewField.
const double newFieldStepMm = 2.0;
const quint16 leftTop = Qt::AlignLeft | Qt::AlignTop;
const QString templateFilter = QStringLiteral("Report files (*.zvrpt)");

// Weak pointer: it becomes null when that window is deleted, so instance() does not return a
// deleted window.
QPointer<ReportWindow> latestWindow;
}

ReportWindow::ReportWindow(QWidget *parent)
    : QMainWindow(parent)
    , form(new Ui::ReportWindow)
{
    form->setupUi(this);
    latestWindow = this;
    // Closing deletes the window, and the destructor deletes the page with it.
    setAttribute(Qt::WA_DeleteOnClose);
    // Other windows take no input while the designer is open.
    setWindowModality(Qt::ApplicationModal);
    updateTitle();

    structureDock = new StructureDockWidget(this);
    addDockWidget(Qt::RightDockWidgetArea, structureDock);
    structureDock->setMaximumWidth(dockMaximumWidth);
    // Two-way link: the menu check follows the dock, and toggling the action shows or hides it.
    connect(structureDock, &QDockWidget::visibilityChanged, form->actionStructure, &QAction::setChecked);
    connect(form->actionStructure, &QAction::toggled, structureDock, &QDockWidget::setVisible);

    dataManagerDock = new DataManagerDockWidget(this);
    addDockWidget(Qt::LeftDockWidgetArea, dataManagerDock);
    dataManagerDock->setMaximumWidth(dockMaximumWidth);
    connect(dataManagerDock, &QDockWidget::visibilityChanged, form->actionDataManager, &QAction::setChecked);
    connect(form->actionDataManager, &QAction::toggled, dataManagerDock, &QDockWidget::setVisible);
    // Shown from the "Вид" menu, or by the stored window state.
    dataManagerDock->hide();

    // Both docks must exist first, because setUpPage hands them the page.
    setUpPage();
    // These two connections are not in pageConnections, so they survive page swaps and are made
    // only once.
    connect(structureDock, &StructureDockWidget::fieldUpdated, this, &ReportWindow::setEdited);
    connect(structureDock, &StructureDockWidget::pageUpdated, this, &ReportWindow::setEdited);
    // Read after the docks and the view exist, so the stored state can place them.
    readSettings();
    setAcceptDrops(true);
}

ReportWindow::~ReportWindow()
{
    // Page connections are cut first so that no signal from the view or scene being destroyed
    // reaches this window.
    for (const QMetaObject::Connection &connection : qAsConst(pageConnections))
        disconnect(connection);
    // The view and the docks go before the page they show.
    delete projectView.data();
    delete page;
    delete form;
}

ReportWindow *ReportWindow::instance()
{
    return latestWindow.data();
}

ReportPage *ReportWindow::reportPage() const
{
    return page;
}

ProjectViewWidget *ReportWindow::projectViewWidget() const
{
    return projectView.data();
}

StructureDockWidget *ReportWindow::structureDockWidget() const
{
    return structureDock;
}

DataManagerDockWidget *ReportWindow::dataManagerDockWidget() const
{
    return dataManagerDock;
}

QString ReportWindow::fileName() const
{
    return filePath;
}

bool ReportWindow::isEdited() const
{
    return edited;
}

QString ReportWindow::settingsFilePath()
{
    // One file for every ReportWindow, under the application's data folder.
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/VuDadavaza/settings.ini");
}

void ReportWindow::setUpPage()
{
    // Until the old view is deleted, it would still receive zoom, move and dock signals meant for
    // the new one.
    for (const QMetaObject::Connection &connection : qAsConst(pageConnections))
        disconnect(connection);
    pageConnections.clear();
    // Only the first call creates a page; replacePage sets page before calling.
    if (!page)
        page = new ReportPage;

    auto *view = new ProjectViewWidget(page, this);
    structureDock->setReportPage(page);
    dataManagerDock->setReportPage(page);
    setCentralWidget(view);  // the previous view is deleted later
    projectView = view;

    MyGraphicsScene *scene = view->scene();
    pageConnections << connect(this, &ReportWindow::zoomIn, view, &ProjectViewWidget::on_zoomIn)
                    << connect(this, &ReportWindow::zoomOut, view, &ProjectViewWidget::on_zoomOut)
                    << connect(this, &ReportWindow::moveField, scene, &MyGraphicsScene::onMoveField)
                    << connect(scene, &MyGraphicsScene::selectedFieldChanged, structureDock,
                               &StructureDockWidget::onFieldChanged)
                    << connect(structureDock, &StructureDockWidget::fieldUpdated, scene,
                               &MyGraphicsScene::onFieldsUpdated)
                    << connect(structureDock, &StructureDockWidget::pageUpdated, scene,
                               &MyGraphicsScene::onPageUpdated)
                    << connect(structureDock, &StructureDockWidget::pageUpdated, this,
                               &ReportWindow::updateSecondBackgroundAction)
                    << connect(scene, &MyGraphicsScene::fieldsEdited, this, &ReportWindow::setEdited);
    updateSecondBackgroundAction();
}

void ReportWindow::updateSecondBackgroundAction()
{
    // The second background is offered only for a page of two or more sheets.
    form->actionLoadBackgroundImage2->setVisible(page && page->pagesCount() >= 2);
}

void ReportWindow::updateTitle()
{
    setWindowTitle(QStringLiteral("Редактор отчёта - %1%2")
                       .arg(filePath.isEmpty() ? QStringLiteral("Несохранённый документ") : filePath,
                            edited ? QStringLiteral("*") : QString()));
}

void ReportWindow::setEdited()
{
    edited = true;
    updateTitle();
}

// The 1 ms timer runs after the events queued by the page swap, which may have set edited through
// the new connections.
void ReportWindow::clearEditedSoon()
{
    // Changes signalled while the new page is wired up do not count.
    QTimer::singleShot(1, this, [this] {
        edited = false;
        updateTitle();
    });
}

QString ReportWindow::chooseSavePath(const QString &folder)
{
    return QFileDialog::getSaveFileName(nullptr, QStringLiteral("Save file"), folder, templateFilter);
}

// A failed save keeps the unsaved mark, so nothing is lost by closing afterwards.
bool ReportWindow::saveTo(const QString &path)
{
    if (!page->save(path))
        return false;
    filePath = path;
    edited = false;
    updateTitle();
    return true;
}

bool ReportWindow::askToSave()
{
    if (!edited)
        return true;
    // Save counts only if the save goes through, so cancelling its file dialog also stops the
    // caller; any answer other than Save or Discard stops it too.
    switch (askToSaveChanges(QStringLiteral("Шаблон был изменен."))) {
    case QMessageBox::Save:
        return on_actionSave_triggered();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool ReportWindow::on_actionSave_triggered()
{
    // An untitled template asks for a path in the last folder; cancelling returns false.
    if (!filePath.isEmpty())
        return saveTo(filePath);
    const QString chosen = chooseSavePath(currentPath);
    if (chosen.isEmpty())
        return false;
    return saveTo(chosen);
}

void ReportWindow::on_actionSaveAs_triggered()
{
    // With a path already set, the dialog starts on that file; otherwise it starts in the last
    // folder.
    const QString chosen = chooseSavePath(filePath.isEmpty() ? currentPath : filePath);
    if (!chosen.isEmpty())
        saveTo(chosen);
}

void ReportWindow::replacePage(ReportPage *fresh, const QString &path)
{
    // Settings are written before the swap and read after it, so geometry, dock layout and
    // currentPath carry over. On Open, the folder just chosen is stored this way rather than
    // replaced by the old stored value.
    writeSettings();
    ReportPage *old = page;
    page = fresh;
    filePath = path;
    setUpPage();
    // The old view may still draw the old page until it is deleted.
    if (old)
        old->deleteLater();
    // Lets the events queued by the new view run before the unsaved mark is reset.
    QCoreApplication::processEvents();
    clearEditedSoon();
    readSettings();
}

void ReportWindow::on_actionNew_triggered()
{
    if (!askToSave())
        return;
    // An empty path leaves the new template untitled until it is saved.
    replacePage(new ReportPage, QString());
}

void ReportWindow::on_actionOpen_triggered()
{
    if (!askToSave())
        return;
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open file"), currentPath,
                                                        templateFilter);
    if (chosen.isEmpty())
        return;
    // The folder is remembered even if the file then fails to load.
    currentPath = QFileInfo(chosen).absolutePath();
    openFile(chosen);
}

// A template that cannot be read leaves the open one and its path alone, so the
// next save cannot overwrite the broken file with something else.
bool ReportWindow::openFile(const QString &path, QString *errorText)
{
    // A pipe or a device is refused by the load, with its reason.
    if (!QFileInfo::exists(path))
        return false;
    // Loaded into a separate page first, so a failure leaves the current page untouched.
    auto *fresh = new ReportPage;
    QString reason;
    if (!fresh->load(path, &reason)) {
        delete fresh;
        // With errorText, the caller reports the reason itself and no box is shown; a missing file
        // returned earlier without setting it.
        if (errorText) {
            *errorText = reason;
            return false;
        }
        QMessageBox box;
        box.setText(QStringLiteral("Неверный формат файла!\n%1\n%2").arg(path, reason));
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.exec();
        return false;
    }
    replacePage(fresh, path);
    return true;
}

void ReportWindow::loadBackground(bool second)
{
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open file"), currentPath,
                                                        QStringLiteral("Image Files (*.png *.jpg *.bmp)"));
    if (chosen.isEmpty())
        return;
    QString reason;
    // second picks the image used for odd sheets; reason carries the loader's message.
    const bool loaded = second ? page->loadBackgroundImage2(chosen, &reason) : page->loadBackgroundImage(chosen, &reason);
    if (!loaded) {
        QMessageBox::warning(this, QStringLiteral("Ошибка"),
                             QStringLiteral("Фон не загружен из файла %1\n%2").arg(chosen, reason), QMessageBox::Ok);
        return;
    }
    // The scene gets the image as the page now holds it, not the file read again.
    const QPixmap picture = second ? page->backgroundImage2() : page->backgroundImage();
    if (second)
        projectView->scene()->setBackground2(&picture);
    else
        projectView->scene()->setBackground1(&picture);
    setEdited();
}

void ReportWindow::on_actionLoadBackgroundImage_triggered()
{
    loadBackground(false);
}

void ReportWindow::on_actionLoadBackgroundImage2_triggered()
{
    loadBackground(true);
}

void ReportWindow::on_actionDeleteBackground_triggered()
{
    // Both images are cleared at once, and the scene is told with null for each.
    page->clearBackgroundImages();
    projectView->scene()->setBackground1(nullptr);
    projectView->scene()->setBackground2(nullptr);
    setEdited();
}

// Centred in the visible area, each new field 2 mm further down and right than
// the one before, so that new fields never cover each other exactly.
void ReportWindow::placeNewField(AbstractField *field)
{
    // visibleCenter is in scene pixels, so dividing by dotsPerMm gives millimetres. For example,
    // with a centre of (105, 148) mm, a 60×10 mm field and 3 fields already on the page, the shift
    // is 6 mm, x = 105 + 6 − 30 = 81 and y = 148 + 6 − 5 = 149. Width and height must already be
    // set.
    const double dotsPerMm = page->dotsPerMm();
    const QPointF centre = projectView->view()->visibleCenter() / dotsPerMm;
    const double shift = newFieldStepMm * page->fields().size();
    field->x = centre.x() + shift - field->width / 2.0;
    field->y = centre.y() + shift - field->height / 2.0;
    field->page = page;
    // A table is prepared before it is added, so its layout exists when the view shows it.
    if (auto *table = qobject_cast<TableField *>(field))
        table->prepare();
    page->addField(field);
    projectView->addField(field);
}

void ReportWindow::addSizedField(AbstractField *field, double widthMm, double heightMm)
{
    projectView->scene()->clearSelection();
    field->width = widthMm;
    field->height = heightMm;
    placeNewField(field);
    setEdited();
}

void ReportWindow::on_actionAddTextField_triggered()
{
    auto *field = new TextField;
    field->alignFlags = leftTop;
    addSizedField(field, textFieldWidthMm, textFieldHeightMm);
}

void ReportWindow::on_action_QR_triggered()
{
    addSizedField(new QrField, qrFieldSideMm, qrFieldSideMm);
}

void ReportWindow::on_actionAddTableField_triggered()
{
    projectView->scene()->clearSelection();
    // The dialog is not modal; the table arrives later through tableFieldCreated.
    auto *dialog = new EditTableFieldDialog(this);
    connect(dialog, &EditTableFieldDialog::tableFieldCreated, this, &ReportWindow::on_tableFieldCreated);
    dialog->show();
    setEdited();
}

void ReportWindow::on_tableFieldCreated(TableField *f)
{
    projectView->scene()->clearSelection();
    f->width = tableFieldWidthMm;
    f->height = tableFieldHeightMm;
    f->alignFlags = leftTop;
    placeNewField(f);
    // Refreshes the dock and the item with the table's laid-out size.
    emit moveField(Qt::RightArrow);
    emit moveField(Qt::LeftArrow);
    setEdited();
}

void ReportWindow::on_actionDeleteField_triggered()
{
    // Nothing is deleted without a selected field item.
    FieldGraphicsItem *item = projectView->scene()->selectedFieldItem();
    if (!item || !item->field())
        return;
    AbstractField *field = item->field();
    // Removed from the page and the scene before deleteLater, so neither still points at it when
    // it goes.
    page->takeField(field);
    projectView->scene()->removeField(field);
    field->deleteLater();
    setEdited();
}

void ReportWindow::on_actionPrint_triggered()
{
    // 1 turns background printing on, which asks for confirmation first; -1 prints all sheets,
    // each through a preview.
    page->print(page->dataMode(), 1, true, -1);
}

void ReportWindow::on_actionZoomIn_triggered()
{
    emit zoomIn();
}

void ReportWindow::on_actionZoomOut_triggered()
{
    emit zoomOut();
}

// Closing, not quitting: the question about unsaved changes must come.
void ReportWindow::on_actionExit_triggered()
{
    close();
}

void ReportWindow::on_actionOptions_triggered()
{
}

void ReportWindow::on_updateOptions()
{
    zvDebug() << "updating options";
}

void ReportWindow::keyPressEvent(QKeyEvent *event)
{
    // Plus and minus zoom; W, A, S and D nudge the selected field and mark the template edited.
    switch (event->key()) {
    case Qt::Key_Plus:
        emit zoomIn();
        break;
    case Qt::Key_Minus:
        emit zoomOut();
        break;
    case Qt::Key_W:
        setEdited();
        emit moveField(Qt::UpArrow);
        break;
    case Qt::Key_S:
        setEdited();
        emit moveField(Qt::DownArrow);
        break;
    case Qt::Key_A:
        setEdited();
        emit moveField(Qt::LeftArrow);
        break;
    case Qt::Key_D:
        setEdited();
        emit moveField(Qt::RightArrow);
        break;
    default:
        break;
    }
    // Every key also goes to QMainWindow, so it is handled there as usual.
    QMainWindow::keyPressEvent(event);
}

void ReportWindow::closeEvent(QCloseEvent *event)
{
    // The window stays open, so WA_DeleteOnClose does not delete it.
    if (!askToSave()) {
        event->ignore();
        return;
    }
    writeSettings();
    event->accept();
}

void ReportWindow::readSettings()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ReportWindow"));
    // The user's own size and arrangement stand; only a first start gets the defaults.
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        applyDefaultGeometry();
    // Version 0 matches saveState(0) in writeSettings; without a stored state, the docks get their
    // size hints as widths.
    if (!restoreState(settings.value(QStringLiteral("windowState")).toByteArray(), 0))
        resizeDocks({structureDock, dataManagerDock},
                    {structureDock->sizeHint().width(), dataManagerDock->sizeHint().width()}, Qt::Horizontal);
    // Falls back to "." when no folder has been stored.
    currentPath = settings.value(QStringLiteral("currentPath"), QStringLiteral(".")).toString();
}

// Most of the screen: a landscape sheet shows whole beside the property dock.
void ReportWindow::applyDefaultGeometry()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // For example, 1920×1040 available gives 1728×936.
    resize(available.size() * defaultScreenShare);
    // rect() is local, so its centre is half the size; subtracting it from the screen centre puts
    // the window in the middle.
    move(available.center() - rect().center());
}

void ReportWindow::writeSettings()
{
    QSettings settings(settingsFilePath(), QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("ReportWindow"));
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    settings.setValue(QStringLiteral("windowState"), saveState(0));
    // Only Open changes currentPath; saving leaves it as it was.
    settings.setValue(QStringLiteral("currentPath"), currentPath);
}
