#ifndef ENGINE_H
#define ENGINE_H

#include "print/reportlist.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>

#include <functional>

class ReportPage;

// Turns print requests into printing: finds the blank's template, fills it
// from the document records and prints it sheet by sheet.
class Engine : public QObject
{
    Q_OBJECT
public:
    // Gives the output file of one sheet's job for a record; an empty path prints to the printer.
    using SheetOutputFile = std::function<QString(int sqlDocId, int sheet)>;

    explicit Engine(QObject *parent = nullptr);
    ~Engine() override;

    static QString reportFilePath(ReportList::ReportType type);
    // The first background image of the blank's template; null when there is no template.
    static QPixmap loadReportPage(ReportList::ReportType type);

    // The page of the latest request. A page owned elsewhere (the designer's)
    // comes with a deleter that leaves it alone.
    void setActivePage(const QSharedPointer<ReportPage> &page);
    ReportPage *activePage() const;

    void setSheetOutputFile(const SheetOutputFile &outputFile);

signals:
    void error(QString text, QString title);
    void error(QString text);
    // The user chose to fill the organisation's requisites ("Настройки") instead of printing without
    // them; once they are stored, printWaitingForRequisites() prints what was asked.
    void requisitesRequested();

public slots:
    void onDocumentPrint(ReportList::ReportType type, int sqlDocId, bool printBackground, bool showPreview);
    void onDocumentsPrint(ReportList::ReportType type, QList<int> sqlDocIds, bool printBackground,
                          bool showPreview);
    // Opens the designer on the blank's template, filled with the first record as sample data.
    void onGuiEdit(ReportList::ReportType type);
    // The print that stopped for the requisites goes on (asked once: a later call prints nothing).
    void printWaitingForRequisites();

private:
    static const ReportInfo *catalogueEntry(int type);
    bool templateExists(const QString &path);
    ReportPage *newActivePage();
    ReportPage *newBatchPage();
    bool loadTemplate(ReportPage *page, const QString &path);
    // One box for a template that does not load: the file and the reason.
    void reportBrokenTemplate(const QString &path, const QString &reason);
    bool hasSheets(const ReportPage *page, const QString &path);
    void printDocuments(ReportList::ReportType type, QList<int> sqlDocIds, bool printBackground, bool showPreview);
    // True to go on printing: the requisites the template prints are filled, or the user prints
    // without them. When the user goes to fill them, printAgain waits for printWaitingForRequisites.
    bool requisitesFilledOrWaived(const ReportPage *page, const std::function<void()> &printAgain);
    bool keepExistingRecords(QList<int> &sqlDocIds);
    static QList<int> missingRecords(const QList<int> &sqlDocIds);
    bool fillPage(const ReportInfo &info, ReportPage *page, int sqlDocId);
    void promptForSheet(int sheet) const;
    // The designer owns its page; the engine only refers to it while it lives.
    void referToPage(ReportPage *foreign);

    QSharedPointer<ReportPage> page;
    SheetOutputFile sheetOutputFile;
    std::function<void()> waitingPrint;
};

#endif // ENGINE_H
