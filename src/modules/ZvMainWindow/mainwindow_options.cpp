// "Настройки": the organisation's requisites, opened anew on every trigger; "Настройки программы".
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/optionsdialog.h"

void MainWindow::on_actionSettings_triggered()
{
    auto *options = new OptionsDialog(this);
    options->show();
}

void MainWindow::on_actionPreferences_triggered()
{
    openPreferences();
}
