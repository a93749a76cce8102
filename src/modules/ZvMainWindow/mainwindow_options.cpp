// "Настройки": the organisation's requisites, opened anew on every trigger; "Настройки программы".
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/optionsdialog.h"
#include "engine.h"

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

// Asked for by a print that stopped for them: once they are stored, the print goes on, over the
// window it was asked from.
void MainWindow::openRequisites()
{
    QWidget *modal = QApplication::activeModalWidget();
    auto *options = new OptionsDialog(modal ? modal : this);
    connect(options, &OptionsDialog::updateOptions, printEngine(), &Engine::printWaitingForRequisites,
            Qt::QueuedConnection);
    options->show();
}
