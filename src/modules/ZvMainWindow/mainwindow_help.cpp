// The "Справка" and "Поддержка" menus.
#include "modules/ZvMainWindow/mainwindow.h"

// About is shown as a non-modal dialog that is not kept, so each trigger opens another one.
void MainWindow::on_actionAbout_triggered()
{
    showAbout();
}

void MainWindow::on_actionCheckUpdates_triggered()
{
    // Not silent: a newer version is announced and its link opened at once, and a failed check is
    // reported too.
    checkUpdates(false);
}

void MainWindow::on_actionTips_triggered()
{
    showTips();
}

void MainWindow::on_actionForumUrl_triggered()
{
    openSupportForum();
}
