// The program's preferences from the "Инструменты" menu.
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "dialogs/preferencesdialog.h"

void ZvMainWindow::openPreferences()
{
    if (preferencesDialog)
        return;
    preferencesDialog = new PreferencesDialog(this);
    preferencesDialog->show();
}
