// "Настройки": the organisation's requisites, opened anew on every trigger; "Настройки программы".
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/optionsdialog.h"

#include <QApplication>

void MainWindow::on_actionSettings_triggered()
{
    auto *options = new OptionsDialog(this);
    options->show();
}

void MainWindow::on_actionPreferences_triggered()
{
    openPreferences();
}

void MainWindow::openRequisites()
{
    QWidget *modal = QApplication::activeModalWidget();
    auto *options = new OptionsDialog(modal ? modal : this);
    options->show();
}
