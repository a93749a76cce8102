// Pictures for a look at the template designer: the default supplement template with the
// variables dock, once with a text field and once with each table chosen, and the table editor.
// Run: build/tools/zvedoc_designer_pictures <folder>
#include "ZvReport/abstractfield.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/reportwindow.h"
#include "ZvReport/tablefield.h"
#include "ZvReport/dialogs/edittablefielddialog.h"
#include "ZvReport/widgets/projectviewwidget.h"
#include "ZvReport/graphics/mygraphicsview.h"
#include "designermouse.h"
#include "picturetool.h"

#include <QAction>
#include <QTest>

#include <cstdio>

namespace {

// Converts a position in millimetres on the report page into a point of the project view, scaled
// by the page's dots per millimetre, so the clicks below can be given in page units.
QPoint at(ReportWindow *window, double xMm, double yMm)
{
    return DesignerMouse::viewPoint(window->projectViewWidget()->view(), window->reportPage()->dotsPerMm(), QPointF(xMm, yMm));
}

void clickAt(ReportWindow *window, double xMm, double yMm)
{
    DesignerMouse::click(window->projectViewWidget()->view(), at(window, xMm, yMm));
}

bool savePictures(const QString &folder)
{
    auto *window = new ReportWindow;
    window->openFile(QStringLiteral(ZV_SOURCE_DIR "/default_reports/id121.zvrpt"));
    window->resize(1300, 900);
    window->show();
    // A window that is not exposed only gives a warning; the pictures are still taken.
    if (!QTest::qWaitForWindowExposed(window))
        std::fprintf(stderr, "designer window not exposed\n");
    QTest::qWait(20);
    // Puts the scene origin at the centre of the view, so the millimetre positions clicked below
    // fall at the spots this code expects.
    window->projectViewWidget()->view()->centerOn(0, 0);
    // Checks the action named actionDataManager before the first grab, so that picture shows the
    // variables dock.
    window->findChild<QAction *>(QStringLiteral("actionDataManager"))->setChecked(true);
    // Picks the field at 20 mm, 25 mm, which the first picture is meant to show as a chosen text
    // field.
    clickAt(window, 20.0, 25.0);
    QTest::qWait(50);
    bool saved = window->grab().save(folder + QStringLiteral("/reportwindow.png"));
    // Each table field is clicked 5 mm inside its top-left corner, so a table at x 10, y 80 gets a
    // click at 15, 85.
    for (AbstractField *field : window->reportPage()->fields()) {
        if (field->type() == AbstractField::TableType)
            clickAt(window, field->x + 5.0, field->y + 5.0);
    }
    QTest::qWait(50);
    // The save comes before && so the second picture is written even when the first failed.
    saved = window->grab().save(folder + QStringLiteral("/reportwindow-table.png")) && saved;
    delete window;
    return saved;
}

bool saveTableEditorPicture(const QString &folder)
{
    // Loads its own copy of the template, apart from the designer window, and hands the dialog the
    // last table field found in field order.
    ReportPage page;
    if (!page.load(QStringLiteral(ZV_SOURCE_DIR "/default_reports/id121.zvrpt")))
        return false;
    TableField *lastTable = nullptr;
    for (AbstractField *field : page.fields()) {
        if (auto *table = qobject_cast<TableField *>(field))
            lastTable = table;
    }
    if (!lastTable)
        return false;
    EditTableFieldDialog dialog;
    dialog.setTableField(lastTable);
    dialog.show();
    QTest::qWait(50);
    return dialog.grab().save(folder + QStringLiteral("/edittablefield.png"));
}

}

int main(int argc, char **argv)
{
    return runPictureTool(argc, argv, [](const QString &folder) {
        const bool window = savePictures(folder);
        // Both picture functions run before their results are combined, so a failed window picture
        // does not stop the editor picture.
        return saveTableEditorPicture(folder) && window;
    });
}
