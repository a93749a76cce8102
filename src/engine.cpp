/*
 * Turns print requests into printed report pages. Each path finds the blank in the catalogue,
 * checks its template file, loads it into the active page, checks that it has sheets and asks
 * about missing requisites. It then fills the page from the record and prints it. Each check that
 * fails reports its own error and stops the request. The engine holds the active page, an optional
 * per-sheet output-file callback and at most one print that waits until the requisites are stored.
 * A batch prints one sheet of every record before it moves to the next sheet.
 */
#include "engine.h"

#include "ZvReport/printprompts.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/reportwindow.h"
#include "database/database.h"
#include "print/documentfeed.h"
#include "print/requisitescheck.h"

#include "core/logging.h"

#include <QSet>
#include <QSqlQuery>
#include <QStringList>

#include <algorithm>
#include <memory>

Engine::Engine(QObject *parent)
    : QObject(parent)
{
}

Engine::~Engine() = default;

QString Engine::reportFilePath(ReportList::ReportType type)
{
    const ReportInfo *info = ReportList::find(type);
    if (!info)
        return QString();
    // For example, this gives dataPath + "/reports/" + templateId + ".zvrpt". It is empty when the
    // type is not in the catalogue.
    return Database::dataPath() + QStringLiteral("/reports/") + info->templateId + QStringLiteral(".zvrpt");
}

QPixmap Engine::loadReportPage(ReportList::ReportType type)
{
    const QString path = reportFilePath(type);
    if (!fileExists(path)) {
        zvDebug() << "cant find report file " << path;
        return QPixmap();
    }
    ReportPage page;
    page.load(path);
    return page.backgroundImage();
}

void Engine::setActivePage(const QSharedPointer<ReportPage> &activePage)
{
    page = activePage;
}

ReportPage *Engine::activePage() const
{
    return page.data();
}

void Engine::setSheetOutputFile(const SheetOutputFile &outputFile)
{
    sheetOutputFile = outputFile;
}

void Engine::onDocumentPrint(ReportList::ReportType type, int sqlDocId, bool printBackground, bool showPreview)
{
    // The page is replaced before the id is checked, so even a rejected request discards the
    // previous active page.
    ReportPage *report = newActivePage();
    if (sqlDocId < 0) {
        zvDebug() << "Error printing sqlDocId < 0 " << sqlDocId;
        return;
    }
    const ReportInfo *info = catalogueEntry(type);
    const QString path = reportFilePath(type);
    // Captures the whole request so that resuming after the requisites repeats every step, the
    // template load included.
    const auto printAgain = [this, type, sqlDocId, printBackground, showPreview]() {
        onDocumentPrint(type, sqlDocId, printBackground, showPreview);
    };
    // The checks run left to right and stop at the first failure. Filling comes last because it
    // needs the loaded template.
    if (!info || !templateExists(path) || !loadTemplate(report, path) || !hasSheets(report, path)
        || !requisitesFilledOrWaived(report, printAgain) || !fillPage(*info, report, sqlDocId))
        return;
    report->print(true, printBackground ? 1 : -1, showPreview, -1);
}

void Engine::onDocumentsPrint(ReportList::ReportType type, QList<int> sqlDocIds, bool printBackground,
                              bool showPreview)
{
    const ReportInfo *info = catalogueEntry(type);
    const QString path = reportFilePath(type);
    if (!info || !templateExists(path))
        return;
    if (printBackground && !PrintPrompts::confirmBackgroundPrinting(QMessageBox::Warning))
        return;
    printDocuments(type, sqlDocIds, printBackground, showPreview);
}

// After the question about the background, which a print resumed after the requisites does not ask again.
void Engine::printDocuments(ReportList::ReportType type, QList<int> sqlDocIds, bool printBackground,
                            bool showPreview)
{
    const ReportInfo *info = catalogueEntry(type);
    const QString path = reportFilePath(type);
    const auto printAgain = [this, type, sqlDocIds, printBackground, showPreview]() {
        printDocuments(type, sqlDocIds, printBackground, showPreview);
    };
    // keepExistingRecords comes last, so the user is asked about deleted records only once
    // printing can go ahead.
    if (!info || !templateExists(path) || !loadTemplate(newActivePage(), path) || !hasSheets(activePage(), path)
        || !requisitesFilledOrWaived(activePage(), printAgain) || !keepExistingRecords(sqlDocIds))
        return;
    // Read once: every record's page is made from it, and they share the cells laid out so far and
    // the printer, set up once for the whole batch.
    const QSharedPointer<ReportPage> loaded = page;
    const int sheets = loaded->pagesCount();
    const DocumentFeedBatch feedBatch;

    // The loop also ends early when no record remains for further sheets.
    for (int sheet = 0; sheet < sheets && !sqlDocIds.isEmpty(); ++sheet) {
        if (sheet >= 1) {
            // The printed stack goes back into the tray face down: its last sheet comes first.
            std::reverse(sqlDocIds.begin(), sqlDocIds.end());
            promptForSheet(sheet);
        }
        QList<int> printed;
        for (int sqlDocId : qAsConst(sqlDocIds)) {
            ReportPage *report = newBatchPage();
            report->loadTemplateOf(*loaded);
            report->shareCellDocuments(*loaded);
            report->sharePrinter(*loaded);
            // A failed fill or a printer failure ends the whole batch, later sheets included.
            // Sheets already printed stay printed.
            if (!fillPage(*info, report, sqlDocId))
                return;
            report->print(true, printBackground ? 1 : -1, showPreview, sheet);
            if (report->printerFailed())
                return;
            // A record whose tables the user chose not to cut gets no further sheets.
            if (!report->isCancelled())
                printed << sqlDocId;
        }
        // For example, with records 1, 2 and 3, where 2 is cancelled on sheet 0, sheet 1 prints 3
        // and then 1.
        sqlDocIds = printed;
    }
}

void Engine::onGuiEdit(ReportList::ReportType type)
{
    const ReportInfo *info = catalogueEntry(type);
    const QString path = reportFilePath(type);
    if (!info || !templateExists(path))
        return;
    // The window has no parent. It is deleted here only when the file fails to open.
    auto *window = new ReportWindow(nullptr);
    QString reason;
    if (!window->openFile(path, &reason)) {
        reportBrokenTemplate(path, reason);
        window->deleteLater();
        return;
    }
    ReportPage *designed = window->reportPage();
    // The engine points at the designer's page before the filler runs, so the active page is the
    // one being filled.
    referToPage(designed);
    info->filler(designed, 0, false);
    window->show();
}

void Engine::referToPage(ReportPage *foreign)
{
    // The deleter does nothing, so releasing the pointer never deletes the designer's page.
    setActivePage(QSharedPointer<ReportPage>(foreign, [](ReportPage *) {}));
    connect(foreign, &QObject::destroyed, this, [this, foreign] {
        // The page is cleared only if it is still the active one, because a later request may
        // already have replaced it. This keeps activePage from dangling.
        if (activePage() == foreign)
            setActivePage(QSharedPointer<ReportPage>());
    });
}

const ReportInfo *Engine::catalogueEntry(int type)
{
    const ReportInfo *info = ReportList::find(type);
    if (!info)
        zvWarning() << "no blank of type " << type << " in the catalogue";
    return info;
}

bool Engine::templateExists(const QString &path)
{
    if (fileExists(path))
        return true;
    zvDebug() << "cant find report file " << path;
    emit error(QStringLiteral("Шаблон отчёта %1 не найден.").arg(path), QStringLiteral("Ошибка"));
    return false;
}

ReportPage *Engine::newActivePage()
{
    // Deleted later: a preview of the previous page may still be unwinding.
    setActivePage(QSharedPointer<ReportPage>(new ReportPage(this), &QObject::deleteLater));
    return activePage();
}

// A record's sheet of a batch is out once print() returns, so the page of the previous record
// goes at once: a long batch holds one record's page, not all of them until the loop ends.
ReportPage *Engine::newBatchPage()
{
    setActivePage(QSharedPointer<ReportPage>(new ReportPage(this)));
    return activePage();
}

bool Engine::loadTemplate(ReportPage *report, const QString &path)
{
    QString reason;
    if (report->load(path, &reason))
        return true;
    reportBrokenTemplate(path, reason);
    return false;
}

void Engine::reportBrokenTemplate(const QString &path, const QString &reason)
{
    emit error(QStringLiteral("Шаблон отчёта %1 имеет неверный формат.\n%2").arg(path, reason),
               QStringLiteral("Ошибка"));
}

bool Engine::hasSheets(const ReportPage *report, const QString &path)
{
    if (report->pagesCount() >= 1)
        return true;
    zvWarning() << "no sheets in template " << path;
    emit error(QStringLiteral("В шаблоне отчёта %1 нет ни одного листа: печатать нечего.").arg(path),
               QStringLiteral("Ошибка"));
    return false;
}

void Engine::printWaitingForRequisites()
{
    // The request is copied and cleared before the call, because the repeated print passes through
    // requisitesFilledOrWaived again, which resets waitingPrint and may set it anew.
    const std::function<void()> print = waitingPrint;
    waitingPrint = nullptr;
    if (print)
        print();
}

bool Engine::requisitesFilledOrWaived(const ReportPage *report, const std::function<void()> &printAgain)
{
    // Cleared first, so an answer of Print or Cancel leaves no older request that
    // printWaitingForRequisites could resume.
    waitingPrint = nullptr;
    switch (RequisitesCheck::ask(RequisitesCheck::missing(*report))) {
    case RequisitesCheck::Print:
        return true;
    case RequisitesCheck::OpenSettings:
        waitingPrint = printAgain;
        emit requisitesRequested();
        return false;
    case RequisitesCheck::Cancel:
        break;
    }
    return false;
}

// Asked before the first sheet, so a record deleted meanwhile cannot stop the batch halfway.
bool Engine::keepExistingRecords(QList<int> &sqlDocIds)
{
    // For example, for ids 5, 7 and 9 with 7 deleted, the user is asked whether to print the other
    // 2. If all of them are gone, printing stops with an error.
    const QList<int> missing = missingRecords(sqlDocIds);
    if (missing.isEmpty())
        return true;
    QStringList numbers;
    for (int sqlDocId : missing)
        numbers << QString::number(sqlDocId);
    const QSet<int> gone(missing.cbegin(), missing.cend());
    QList<int> remaining;
    for (int sqlDocId : qAsConst(sqlDocIds)) {
        if (!gone.contains(sqlDocId))
            remaining << sqlDocId;
    }
    if (remaining.isEmpty()) {
        emit error(QStringLiteral("Документы с номерами записей %1 не найдены в базе данных. Печать остановлена.")
                       .arg(numbers.join(QStringLiteral(", "))),
                   QStringLiteral("Ошибка"));
        return false;
    }
    if (!PrintPrompts::askYesNo(QMessageBox::Warning, QStringLiteral("Внимание!"),
                                QStringLiteral("Документы с номерами записей %1 не найдены в базе данных.\n"
                                               "Напечатать остальные документы (%2)?")
                                    .arg(numbers.join(QStringLiteral(", ")))
                                    .arg(remaining.size())))
        return false;
    sqlDocIds = remaining;
    return true;
}

QList<int> Engine::missingRecords(const QList<int> &sqlDocIds)
{
    QStringList numbers;
    for (int sqlDocId : sqlDocIds)
        numbers << QString::number(sqlDocId);
    // When no query object comes back, nothing is found and every id counts as missing.
    std::unique_ptr<QSqlQuery> query(Database::query(
        QStringLiteral("SELECT spoId FROM SpoDocuments WHERE spoId IN (%1)").arg(numbers.join(QLatin1Char(',')))));
    QSet<int> found;
    while (query && query->next())
        found.insert(query->value(0).toInt());
    QList<int> missing;
    for (int sqlDocId : sqlDocIds) {
        if (!found.contains(sqlDocId))
            missing << sqlDocId;
        // Adding the id after the check reports a repeated id only once: for [4, 4] with 4 absent,
        // the result is [4].
        found.insert(sqlDocId);
    }
    return missing;
}

bool Engine::fillPage(const ReportInfo &info, ReportPage *report, int sqlDocId)
{
    // A false result from the filler is taken to mean that the record is not in the database.
    if (!info.filler(report, sqlDocId, true)) {
        emit error(QStringLiteral("Документ с номером записи %1 не найден в базе данных. Печать остановлена.")
                       .arg(sqlDocId),
                   QStringLiteral("Ошибка"));
        return false;
    }
    // The callback is set only when one was given. It captures the record, so each record's sheets
    // get their own output files.
    if (sheetOutputFile)
        report->setSheetOutputFile([this, sqlDocId](int sheet) { return sheetOutputFile(sqlDocId, sheet); });
    return true;
}

void Engine::promptForSheet(int sheet) const
{
    // Odd sheets (1, 3, …) prompt to put the printed stack back in the tray, and even sheets (2,
    // 4, …) prompt for a new sheet.
    PrintPrompts::showNotice(sheet % 2 == 1 ? QStringLiteral("Переложите напечатанные страницы обратно в лоток.")
                                            : QStringLiteral("Вставьте следующий лист"));
}
