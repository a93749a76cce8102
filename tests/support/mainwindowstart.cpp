/*
 * Detects that the main window has read its settings. A column width is stored in the user
 * settings before construction, and the documents table is polled for up to 30 seconds until it
 * shows that width.
 */
#include "mainwindowstart.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/ZvMainWindow/mainwindow.h"

#include <QSettings>
#include <QTest>

namespace {

const int markedColumn = 6;
// One pixel off the list's own width for the column, which the window sets at once.
const int markedWidth = 131;

}

void MainWindowStart::storeMarker()
{
    Database::userSettings()->setValue(
        QStringLiteral("%1/Table_geometry_Spo_column_%2_width").arg(ProductTypeInfo::appName()).arg(markedColumn),
        markedWidth);
}

bool MainWindowStart::waitForSettings(const MainWindow &window)
{
    if (QTest::qWaitFor([&window]() { return settingsRead(window); }, 30000))
        return true;
    qWarning("the main window's settings were not read");
    return false;
}

bool MainWindowStart::settingsRead(const MainWindow &window)
{
    return window.documentsTable()->columnWidth(markedColumn) == markedWidth;
}

std::unique_ptr<MainWindow> MainWindowStart::openSettled()
{
    storeMarker();
    auto window = std::make_unique<MainWindow>();
    // The wait's result is dropped: a window whose settings never came is still returned, and only
    // the warning tells of it.
    waitForSettings(*window);
    return window;
}
