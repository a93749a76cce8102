// Pictures for a look at printing: the print dialog, and every default template printed over its
// outline from the print test records. Run: build/tools/zvedoc_print_pictures <folder>
#include "database/database.h"
#include "engine.h"
#include "print/printdialog.h"
#include "print/reportlist.h"
#include "printfixture.h"
#include "printjobrecorder.h"
#include "printoutput.h"
#include "sqlhelpers.h"
#include "picturetool.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QCheckBox>
#include <QSettings>
#include <QTest>

#include <cstdio>

namespace {

// Opens the database, runs the print fixture SQL and copies each report template named in
// ReportList from the source default_reports folder into the data folder's reports directory. It
// stops with false at the first failure and prints only the SQL error to stderr. QFile::copy does
// not overwrite, so a template already in that directory makes preparation fail.
bool prepareData()
{
    ReportList::init();
    if (!Database::init())
        return false;
    QString errorText;
    if (!SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/print_documents.sql"), &errorText)) {
        std::fprintf(stderr, "%s\n", qPrintable(errorText));
        return false;
    }
    // The reports directory is created first because QFile::copy does not create missing folders.
    const QString reports = Database::dataPath() + QStringLiteral("/reports");
    QDir().mkpath(reports);
    for (const ReportInfo &info : ReportList::entries()) {
        const QString name = info.templateId + QStringLiteral(".zvrpt");
        if (!QFile::copy(QStringLiteral(ZV_SOURCE_DIR "/default_reports/") + name, reports + "/" + name))
            return false;
    }
    return true;
}

// Saves two shots of the print dialog: first with preview on and zoomed out, then in edit mode
// with preview off at a smaller size.
bool savePrintDialog(const QString &folder)
{
    // These settings and the font are set before the dialog is built, so the new widgets are made
    // with them.
    QSettings *settings = Database::userSettings();
    settings->setValue(QStringLiteral("PrintDialog/previewEnabled"), true);
    settings->setValue(QStringLiteral("Zvedoc/lastPrintedReport"), 1);
    // The program's own font size.
    QFont programFont = QApplication::font();
    programFont.setPointSizeF(8.25);
    QApplication::setFont(programFont);
    auto *dialog = new PrintDialog(nullptr);
    dialog->show();
    dialog->resize(1000, 560);
    // Four clicks on the scale-down button zoom the preview out before the first shot.
    for (int step = 0; step < 4; ++step)
        dialog->findChild<QPushButton *>(QStringLiteral("pushButtonScaleMinus"))->click();
    // The short wait lets pending layout and paint events run, so grab() captures the new state.
    QTest::qWait(50);
    bool saved = dialog->grab().save(folder + QStringLiteral("/printdialog.png"));
    dialog->setEditMode();
    dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxPreview"))->setChecked(false);
    dialog->resize(600, 400);
    QTest::qWait(50);
    // The second shot is saved even if the first failed; the result is true only when both were
    // saved.
    saved = dialog->grab().save(folder + QStringLiteral("/printdialog_edit.png")) && saved;
    delete dialog;
    return saved;
}

// Prints each pair of report type and fixture record through a fresh Engine and recorder, then
// turns every recorded PDF into a PNG named after the template id and the PDF's base name.
bool saveDefaultTemplates(const QString &folder)
{
    const QList<QPair<ReportList::ReportType, int>> prints{{ReportList::Diploma, PrintFixture::ivanov},
                                                           {ReportList::Supplement, PrintFixture::ivanov},
                                                           {ReportList::SupplementTwoSheets, PrintFixture::petrova},
                                                           {ReportList::DiplomaWithHonours, PrintFixture::petrova}};
    bool saved = true;
    for (const auto &request : prints) {
        PrintJobRecorder recorder;
        // The background-printing warning is expected and answered Yes; the recorder's answerer
        // handles it.
        recorder.answerer().expectBox(QStringLiteral("Внимание!"), QStringLiteral("Включена печать фона"),
                                      QDialogButtonBox::Yes);
        // Only the two-sheet supplement also asks to turn the page, so only that job expects the
        // extra box.
        if (request.first == ReportList::SupplementTwoSheets)
            recorder.answerer().expectBox(QString(), QStringLiteral("Переверните страницу!"));
        Engine engine;
        recorder.attach(engine);
        engine.onDocumentPrint(request.first, request.second, true, false);
        for (const QString &pdf : recorder.printedFiles()) {
            const QString png = folder + QLatin1Char('/') + ReportList::find(request.first)->templateId
                                + QLatin1Char('-') + QFileInfo(pdf).completeBaseName();
            // One failed conversion does not stop the rest; it only makes the result false.
            saved = PrintOutput::pdfToPng(pdf, png, 100) && saved;
        }
    }
    return saved;
}

}

int main(int argc, char **argv)
{
    return runPictureTool(argc, argv, [](const QString &folder) {
        // Evaluation is short-circuited: no picture is taken if the data could not be prepared.
        return prepareData() && savePrintDialog(folder) && saveDefaultTemplates(folder);
    });
}
