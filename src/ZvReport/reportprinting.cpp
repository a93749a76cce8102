#include "reportpage.h"

#include "abstractfield.h"
#include "printprompts.h"
#include "tablefield.h"
#include "units.h"
#include "core/logging.h"
#include "core/savetarget.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTimer>

namespace {

QString printerDescription(const QPrinter *printer)
{
    if (!printer->outputFileName().isEmpty())
        return printer->outputFileName();
    return printer->printerName().isEmpty() ? QStringLiteral("по умолчанию") : printer->printerName();
}

}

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
    applyPrinterSettings();
    printPass(dataMode, showPreview, startPage);
}

void ReportPage::printPass(bool dataMode, bool showPreview, int startPage)
{
    if (sheet >= sheetCount || cancelled)
        return;
    if (sheet == 0 && printBackground && startPage < 0
        && !PrintPrompts::confirmBackgroundPrinting(QMessageBox::Question))
        return;
    if (sheet > 0 && startPage < 0)
        promptForSheet();
    applySheetOutputFile();

    if (!showPreview) {
        render(pagePrinter.get());
        ++sheet;
        if (!cancelled && startPage < 0)
            printPass(dataMode, false, -1);
        return;
    }

    auto *dialog = new QPrintPreviewDialog(pagePrinter.get());
    preview = dialog;
    connect(dialog, &QPrintPreviewDialog::paintRequested, this, &ReportPage::render);
    connect(dialog, &QDialog::finished, this, [this, dataMode, startPage]() { onPreviewFinished(dataMode, startPage); });
    dialog->setWindowFlags(dialog->windowFlags() | Qt::WindowMaximizeButtonHint);
    dialog->adjustSize();
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    dialog->resize(dialog->width(), int(available.height() * 0.9));
    dialog->setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, dialog->size(), available));
    dialog->exec();
}

void ReportPage::onPreviewFinished(bool dataModeOn, int startPage)
{
    closePreviewLater();
    ++sheet;
    if (!cancelled && startPage < 0)
        printPass(dataModeOn, true, -1);
}

void ReportPage::closePreviewLater()
{
    if (!preview)
        return;
    preview->hide();
    preview->deleteLater();
}

bool ReportPage::render(QPrinter *printer)
{
    printer->setFullPage(true);
    if (sheet >= sheetCount)
        return false;
    const double s = ::dotsPerMm(*printer);
    // Asked before the job starts: once the painter has begun, ending it would
    // print the cut sheet whatever the answer.
    if (sheet == 0 && !prepareAllFields(s) && !askToCutTables()) {
        cancelled = true;
        if (preview)
            QTimer::singleShot(0, this, &ReportPage::closePreviewLater);
        return false;
    }

    if (!acceptsOutputFile(printer)) {
        cancelled = true;
        return false;
    }
    QPainter painter;
    if (!painter.begin(printer)) {
        reportPrinterFailure(printer, true);
        cancelled = true;
        return false;
    }
    painter.save();
    const QRect area(0, 0, printer->width(), printer->height());
    painter.setWindow(area);
    painter.setViewport(area);
    paintSheet(painter, printer);
    painter.restore();
    return finishPainting(painter, printer);
}

void ReportPage::paintSheet(QPainter &painter, QPrinter *printer)
{
    const double s = ::dotsPerMm(*printer);
    const double yOffset = printer->pageRect(QPrinter::DevicePixel).height() * sheet;
    if (printBackground) {
        const QPixmap background = sheet % 2 == 0 ? backgroundImage() : backgroundImage2();
        if (!background.isNull())
            painter.drawPixmap(QRect(0, 0, printer->width(), printer->height()), background);
    }
    for (AbstractField *field : qAsConst(fieldList))
        field->paint(&painter, s, yOffset);
}

bool ReportPage::finishPainting(QPainter &painter, QPrinter *printer)
{
    if (painter.end())
        return true;
    reportPrinterFailure(printer, false);
    cancelled = true;
    return false;
}

// A PDF written to a file opens that file in place when the painter begins: on a pipe it would
// wait for a reader for ever, a device would take the sheet, a protected file would be overwritten.
// A preview paints into a picture and touches no file.
bool ReportPage::acceptsOutputFile(QPrinter *printer)
{
    const QString path = printer->outputFileName();
    if (path.isEmpty() || !printer->paintEngine() || printer->paintEngine()->type() != QPaintEngine::Pdf)
        return true;
    const QString problem = writableTargetProblem(path);
    if (problem.isEmpty())
        return true;
    zvWarning() << "Print to file refused: " << problem;
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Ошибка"),
                          QStringLiteral("Печать в файл не выполнена.\n%1").arg(problem), QMessageBox::Ok);
    return false;
}

void ReportPage::reportPrinterFailure(QPrinter *printer, bool atStart)
{
    printerFailure = true;
    zvWarning() << (atStart ? "QPainter::begin failed" : "QPainter::end failed") << " on printer "
                << printerDescription(printer);
    const QString what = atStart ? QStringLiteral("начать печать") : QStringLiteral("завершить печать");
    QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Ошибка"),
                          QStringLiteral("Не удалось %1 на принтере «%2».\nПроверьте, что принтер подключён и готов к работе.")
                              .arg(what, printerDescription(printer)),
                          QMessageBox::Ok);
}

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
    PrintPrompts::showNotice(sheet % 2 == 1 ? QStringLiteral("Переверните страницу!")
                                            : QStringLiteral("Вставьте следующий лист"));
}

void ReportPage::applySheetOutputFile()
{
    if (!sheetOutputFile)
        return;
    const QString path = sheetOutputFile(sheet);
    if (path.isEmpty())
        return;
    pagePrinter->setOutputFormat(QPrinter::PdfFormat);
    pagePrinter->setOutputFileName(path);
}
