// The register export and the export profiles of the window.
#include "modules/ZvMainWindow/mainwindow.h"

void MainWindow::initExportProfiles()
{
    addStandardExportProfiles(exportProfiles);
}

void MainWindow::exportData()
{
    warnBeforeExport(&askBeforeExport);
    exportToXlsx(QStringLiteral("export"), QXlsx::Format(), QXlsx::Format());
}

void MainWindow::on_actionExport_triggered()
{
    exportData();
}
