// "Настройки": the organisation's requisites, opened anew on every trigger.
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/optionsdialog.h"

void MainWindow::on_actionSettings_triggered()
{
    auto *options = new OptionsDialog(this);
    options->show();
}
