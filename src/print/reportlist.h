#ifndef REPORTLIST_H
#define REPORTLIST_H

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class ReportPage;
struct ReportInfo;

// Fills a page from one document record; forPrint is false for the designer's
// sample data. Returns false when the record to print does not exist.
using ReportFiller = std::function<bool(ReportPage *page, int sqlDocId, bool forPrint)>;

// The catalogue of the pre-printed blank forms the program prints on.
class ReportList
{
    Q_GADGET
public:
    enum ReportType : int {
        Diploma = 401,
        Supplement = 402,
        SupplementTwoSheets = 403,
        DiplomaWithHonours = 404
    };
    Q_ENUM(ReportType)

    // Filled once at start-up, before the application object exists.
    static void init();
    // Null for a type outside the catalogue.
    static const ReportInfo *find(int type);
    // In catalogue order.
    static const QList<ReportInfo> &entries();
    static const QMap<int, ReportInfo> &byType();
};

struct ReportInfo
{
    ReportList::ReportType type;
    QString shortTitle;
    QString templateId;
    QString fullTitle;
    ReportFiller filler;
};

#endif // REPORTLIST_H
