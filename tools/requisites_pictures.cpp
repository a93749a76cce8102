// Pictures for a look at the organisation's requisites and the directory of commission chairs,
// with a few chairs in the directory. Run: build/tools/zvedoc_requisites_pictures <folder>
#include "database/database.h"
#include "dialogs/bossguidedialog.h"
#include "dialogs/optionsdialog.h"
#include "picturetool.h"
#include "sqlhelpers.h"

#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

// Opens the database and adds two commission chairs, so the directory dialog has rows to show. An
// empty error text from SqlHelpers::run means the insert worked.
bool prepareData()
{
    if (!Database::init())
        return false;
    const QString errorText = SqlHelpers::run(
        QStringLiteral("INSERT INTO Bosses (bossFio) VALUES ('Кузнецова Мария Петровна'), ('Орлов Пётр Ильич')"));
    if (errorText.isEmpty())
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(errorText));
    return false;
}

// A null dialog gives false without waiting. Otherwise it waits until the window is exposed before
// grabbing, so the shot is not blank.
bool saveShown(QWidget *dialog, const QString &path)
{
    return dialog && QTest::qWaitForWindowExposed(dialog) && dialog->grab().save(path);
}

bool saveBothDialogs(const QString &folder)
{
    OptionsDialog options;
    options.show();
    bool saved = saveShown(&options, folder + QStringLiteral("/options.png"));
    auto *directoryButton = options.findChild<QPushButton *>(QStringLiteral("pushButtonBossGuide"));
    if (!directoryButton)
        return false;
    directoryButton->click();
    // The directory dialog is searched for among the options dialog's children, so a missing one
    // yields false through saveShown.
    saved = saveShown(options.findChild<BossGuideDialog *>(), folder + QStringLiteral("/bossguide.png")) && saved;
    return saved;
}

}

int main(int argc, char **argv)
{
    return runPictureTool(argc, argv, [](const QString &folder) { return prepareData() && saveBothDialogs(folder); });
}
