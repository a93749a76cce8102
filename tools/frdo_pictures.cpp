// Pictures for a look at the registry data dialog: its three tabs on a record from the test
// fixture that is a duplicate, so the duplicate block shows. Run: build/tools/zvedoc_frdo_pictures <folder>
#include "database/database.h"
#include "registry/frdodialog.h"
#include "sqlhelpers.h"
#include "picturetool.h"

#include <QTest>

#include <cstdio>

namespace {

const int fixtureRecord = 1;

bool prepareData()
{
    if (!Database::init())
        return false;
    QString errorText;
    if (SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/frdo_documents.sql"), &errorText))
        return true;
    std::fprintf(stderr, "%s\n", qPrintable(errorText));
    return false;
}

bool showDialogAndSaveTabs(const QString &folder)
{
    FrdoDialog dialog(nullptr);
    dialog.loadSql(fixtureRecord);
    dialog.setWindowModality(Qt::NonModal);
    dialog.show();
    QTest::qWait(600);
    return saveEveryTab(&dialog, folder, QStringLiteral("frdo-tab"));
}

}

int main(int argc, char **argv)
{
    return runPictureTool(argc, argv, [](const QString &folder) { return prepareData() && showDialogAndSaveTabs(folder); });
}
