/*
 * Prints or exports a report page one sheet at a time. print resets the run state and hands over
 * to printPass. For each sheet, printPass either renders straight to the shared printer or a PDF
 * file, or opens a preview dialog whose paintRequested calls render. Finishing a sheet bumps sheet
 * and, in a batch (startPage < 0), calls printPass again for the next one. render chooses between
 * renderToFile, which builds the whole PDF in memory first, and renderOn, which paints onto the
 * device. A refused file, a declined question or a painter failure sets the shared cancelled flag,
 * which stops the batch.
 */
#include "reportpage.h"

#include "abstractfield.h"
#include "printprompts.h"
#include "runprinter.h"
#include "tablefield.h"
#include "units.h"
#include "core/logging.h"
#include "core/savefile.h"
#include "core/savetarget.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

// A preview paints into a picture and touches no file; a print server's queue gets no file name.
bool writesPdfFile(const QPrinter &printer)
{
    return printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf
           && !printer.outputFileName().isEmpty();
}

// The PDF the printer would have written: its paper, margins, resolution and document settings.
void takePdfSettings(const QPrinter &printer, QPdfWriter &writer)
{
    writer.setResolution(printer.resolution());
    writer.setPageLayout(printer.pageLayout());
    writer.setPdfVersion(printer.pdfVersion());
    writer.setTitle(printer.docName());
    writer.setCreator(printer.creator());
}

// A PDF printer set to grayscale writes pictures gray and uncompressed; the PDF writer that stands in
// for it knows no such setting, so the scan is handed to it that way.
void drawBackground(QPainter &painter, const QRect &area, const QPixmap &background, bool gray)
{
    if (!gray) {
        painter.drawPixmap(area, background);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawImage(area, background.toImage().convertToFormat(QImage::Format_Grayscale8));
    painter.restore();
}

// Names the target in error messages: the output file if one is set, else the printer name, else a
// fixed word for the system default printer.
QString printerDescription(const QPrinter *printer)
{
    if (!printer->outputFileName().isEmpty())
        return printer->outputFileName();
    return printer->printerName().isEmpty() ? QStringLiteral("по умолчанию") : printer->printerName();
}

}

// background is three-way: positive turns background printing on, negative turns it off, and zero
// keeps the value from the previous run. A negative startPage starts a batch at sheet 0; a
// startPage of 0 or more prints that one sheet only.
void ReportPage::print(bool dataMode, int background, bool showPreview, int startPage)
{
    cancelled = false;
    printerFailure = false;
    isDataMode = dataMode;
    sheet = startPage < 0 ? 0 : startPage;
    if (background > 0)
        printBackground = true;
    else if (background < 0)
        printBackground = false;
    printPass(dataMode, showPreview, startPage);
}

// Recursive over sheets: each call handles the current sheet and, in a batch, calls itself for the
// next, until sheet reaches sheetCount or cancelled is set. With a startPage of 0 or more, the
// background question and the sheet prompts are skipped.
void ReportPage::printPass(bool dataMode, bool showPreview, int startPage)
{
    if (sheet >= sheetCount || cancelled)
        return;
    // The background question comes once, before the first sheet of a batch; declining ends the
    // run with nothing printed.
    if (sheet == 0 && printBackground && startPage < 0
        && !PrintPrompts::confirmBackgroundPrinting(QMessageBox::Question))
        return;
    // From the second sheet of a batch on, the user is told to turn the paper or insert a new one
    // before it is printed.
    if (sheet > 0 && startPage < 0)
        promptForSheet();
    // Empty unless a per-sheet file name is supplied; empty means the printer is used.
    const QString outputFile = sheetOutputPath();

    if (!showPreview) {
        if (outputFile.isEmpty())
            render(preparedPrinter(outputFile));
        else
            renderToFile(outputFile);
        // The render result is not checked here; a failure shows up through cancelled, which stops
        // the recursion below.
        ++sheet;
        if (!cancelled && startPage < 0)
            printPass(dataMode, false, -1);
        return;
    }

    // The dialog prints through the shared printer it is given; each repaint of the preview calls
    // render for the current sheet.
    auto *dialog = new QPrintPreviewDialog(preparedPrinter(outputFile));
    preview = dialog;
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &ReportPage::render);
    // startPage is captured so that the next pass knows whether it is part of a batch.
    connect(dialog, &QDialog::finished, this, [this, dataMode, startPage]() { onPreviewFinished(dataMode, startPage); });
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMaximizeButtonHint);
    dialog->adjustSize();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // Height is 90% of the available screen height and width is what the dialog lays out for
    // itself; for example, 1040 px available gives 936 px.
    dialog->resize(dialog->width(), int(available.height() * 0.9));
    dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(), available));
    dialog->exec();
}

// Runs when the preview dialog closes, whether it printed or was dismissed: that sheet counts as
// done, and a batch moves on to the next preview.
void ReportPage::onPreviewFinished(bool dataModeOn, int startPage)
{
    closePreviewLater();
    ++sheet;
    if (!cancelled && startPage < 0)
        printPass(dataModeOn, true, -1);
}

// The dialog is hidden and then deleted later, because this may run while it is still inside its
// own exec or a signal handler.
void ReportPage::closePreviewLater()
{
    if (!preview)
        return;
    preview->hide();
    preview->deleteLater();
}

bool ReportPage::render(QPrinter *printer)
{
    // Full page puts the origin at the paper corner, so the pageRect height used below is the
    // whole sheet.
    printer->setFullPage(true);
    if (writesPdfFile(*printer))
        return renderToFile(printer->outputFileName(), printer);
    return renderOn(*printer, printer->pageRect(QPrinter::DevicePixel).height(), printerDescription(printer));
}

// Qt's PDF printer writes its file in place as it goes and says nothing when a write fails (a full
// disk): the sheet is written into memory instead, as that printer would write it, and the file is
// replaced only by the whole PDF.
bool ReportPage::renderToFile(const QString &path, const QPrinter *printer)
{
    // A refused path has already set cancelled and shown its reason.
    if (!acceptsOutputFile(path))
        return false;
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    QPdfWriter writer(&pdf);
    // Without a printer, the page's own resolution and layout set up the PDF, and its sheetRect
    // gives the sheet height.
    double sheetHeight = sheetRect().height();
    if (printer) {
        takePdfSettings(*printer, writer);
        sheetHeight = printer->pageRect(QPrinter::DevicePixel).height();
    } else {
        writer.setResolution(dotsPerInch);
        writer.setPageLayout(layout);
    }
    // Pictures go gray only when copying a grayscale printer; a direct per-sheet export keeps
    // colour.
    const bool grayBackground = printer && printer->colorMode() == QPrinter::GrayScale;
    if (!renderOn(writer, sheetHeight, path, grayBackground))
        return false;
    QString problem;
    // saveFileWhole receives the finished bytes only after the painter has ended without error.
    if (saveFileWhole(path, pdf.data(), &problem))
        return true;
    // When the old file is still there, the message adds that it was left unchanged.
    if (QFileInfo::exists(path))
        problem += QStringLiteral("\nПрежний файл с этим именем не изменён.");
    refuseOutputFile(problem);
    return false;
}

bool ReportPage::renderOn(QPagedPaintDevice &device, double sheetHeight, const QString &deviceName,
                          bool grayBackground)
{
    // Past the last sheet nothing is painted and false is returned.
    if (sheet >= sheetCount)
        return false;
    const double s = ::dotsPerMm(device);
    // Asked before the job starts: once the painter has begun, ending it would
    // print the cut sheet whatever the answer.
    if (sheet == 0 && !prepareAllFields(s) && !askToCutTables()) {
        // Fields are laid out only for sheet 0, and later sheets reuse that layout. A refusal here
        // happens inside the preview's paint request, so the dialog is closed from a zero-delay
        // timer once control is back in the event loop.
        cancelled = true;
        if (preview)
            QTimer::singleShot(0, this, &ReportPage::closePreviewLater);
        return false;
    }

    QPainter painter;
    if (!painter.begin(&device)) {
        // A failed begin also sets cancelled, so a batch does not go on to the next sheet.
        reportPrinterFailure(deviceName, true);
        cancelled = true;
        return false;
    }
    painter.save();
    // Window and viewport both equal to the device area give one logical unit per device pixel,
    // which the fields' dots-per-mm scale relies on.
    const QRect area(0, 0, device.width(), device.height());
    painter.setWindow(area);
    painter.setViewport(area);
    paintSheet(painter, area, s, sheetHeight, grayBackground);
    painter.restore();
    // end is checked separately because a job can still fail while it is being finished.
    return finishPainting(painter, deviceName);
}

void ReportPage::paintSheet(QPainter &painter, const QRect &area, double dotsPerMm, double sheetHeight,
                            bool grayBackground)
{
    // The offset grows by one sheet height per sheet; with a height of 3508 px, sheet 2 gets 7016.
    // Each field receives it in its paint call.
    const double yOffset = sheetHeight * sheet;
    if (printBackground) {
        // Even sheets take the first background and odd sheets the second; sheet 1 gets
        // backgroundImage2.
        const QPixmap background = sheet % 2 == 0 ? backgroundImage() : backgroundImage2();
        if (!background.isNull())
            drawBackground(painter, area, background, grayBackground);
    }
    for (AbstractField *field : qAsConst(fieldList))
        field->paint(&painter, dotsPerMm, yOffset);
}

bool ReportPage::finishPainting(QPainter &painter, const QString &deviceName)
{
    if (painter.end())
        return true;
    // After a failed end the sheet may be partly printed; cancelled stops the rest of the batch.
    reportPrinterFailure(deviceName, false);
    cancelled = true;
    return false;
}

// Asked before the sheet is laid out: a pipe, a device or a protected file named as the output is
// refused at once, before any question about the sheet.
bool ReportPage::acceptsOutputFile(const QString &path)
{
    const QString problem = writableTargetProblem(path);
    if (problem.isEmpty())
        return true;
    refuseOutputFile(problem);
    return false;
}

// The file of this sheet is not written: a batch stops here as it does for a printer that fails.
void ReportPage::refuseOutputFile(const QString &problem)
{
    cancelled = true;
    printerFailure = true;
    zvWarning() << "Print to file failed: " << problem;
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Ошибка"),
                          QStringLiteral("Печать в файл не выполнена.\n%1").arg(problem), QMessageBox::Ok);
}

void ReportPage::reportPrinterFailure(const QString &deviceName, bool atStart)
{
    // Only records the failure and tells the user; callers set cancelled themselves.
    printerFailure = true;
    zvWarning() << (atStart ? "QPainter::begin failed" : "QPainter::end failed") << " on printer " << deviceName;
    const QString what = atStart ? QStringLiteral("начать печать") : QStringLiteral("завершить печать");
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Ошибка"),
                          QStringLiteral("Не удалось %1 на принтере «%2».\nПроверьте, что принтер подключён и готов к работе.")
                              .arg(what, deviceName),
                          QMessageBox::Ok);
}

// Every field is prepared, not only those up to the first overflow, so all tables are laid out
// before the question. A table whose updateLayout succeeds skips prepare(); one whose layout fails
// falls back to it. Any overflowing table makes the result false.
bool ReportPage::prepareAllFields(double dotsPerMm)
{
    bool tablesFit = true;
    for (AbstractField *field : qAsConst(fieldList)) {
        auto *table = qobject_cast<TableField *>(field);
        if (!table || !table->updateLayout(dotsPerMm))
            field->prepare();
        if (table && table->overflowed())
            tablesFit = false;
    }
    return tablesFit;
}

bool ReportPage::askToCutTables()
{
    return PrintPrompts::askYesNo(
        QMessageBox::Question, QStringLiteral("Внимание!"),
        QStringLiteral("Данные таблиц не помещаются на данном бланке и будут обрезаны.\nПродолжить?!"));
}

void ReportPage::promptForSheet() const
{
    // Odd sheets are the back of the sheet just printed: sheet 1 asks to turn the paper over,
    // sheet 2 asks for a new sheet.
    PrintPrompts::showNotice(sheet % 2 == 1 ? QStringLiteral("Переверните страницу!")
                                            : QStringLiteral("Вставьте следующий лист"));
}

QString ReportPage::sheetOutputPath() const
{
    // sheetOutputFile maps a sheet index to its file; when it is unset, every sheet goes to the
    // printer.
    return sheetOutputFile ? sheetOutputFile(sheet) : QString();
}

QPrinter *ReportPage::preparedPrinter(const QString &outputFile)
{
    // The printer is shared, so the page's layout is put on it each time; an output file also
    // switches it to PDF.
    QPrinter *printer = runPrinter->printer();
    printer->setPageSize(layout.pageSize());
    printer->setPageOrientation(layout.orientation());
    printer->setFullPage(true);
    printer->setPageMargins(layout.margins(), layout.units());
    if (!outputFile.isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(outputFile);
    }
    return printer;
}
