// Pictures for a look at the supplement editor: every tab of a record from the test fixture,
// with a module chosen. Run: build/tools/zvedoc_supplement_pictures <folder>
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "sqlhelpers.h"
#include "picturetool.h"

#include <QTableView>
#include <QTest>

#include <cstdio>

namespace {

// Id of the fixture record loaded into the editor.
const int fixtureRecord = 1;

bool prepareData()
{
    if (!Database::init())
        return false;
    QString errorText;
    if (SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/supplement_documents.sql"), &errorText))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(errorText));
    return false;
}

// Selects column 2 of the first module row. If the table is missing or has no rows, nothing is
// selected.
void chooseFirstModule(AdditionalEditDialog *dialog)
{
    auto *modules = dialog->findChild<QTableView *>(QStringLiteral("tableViewModules"));
    if (modules && modules->model()->rowCount() > 0)
        modules->setCurrentIndex(modules->model()->index(0, 2));
}

bool showDialogAndSaveTabs(const QString &folder)
{
    AdditionalEditDialog dialog(nullptr);
    dialog.loadSql(fixtureRecord);
    // The dialog is made non-modal before show() so that control returns here and the shots can be
    // taken.
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    // The 600 ms wait lets the loaded record be laid out and painted before a module is chosen.
    QTest::qWait(600);
    chooseFirstModule(&dialog);
    return saveEveryTab(&dialog, folder, QStringLiteral("supplement-tab"));
}

}

int main(int argc, char **argv)
{
    return runPictureTool(argc, argv, [](const QString &folder) { return prepareData() && showDialogAndSaveTabs(folder); });
}
