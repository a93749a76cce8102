#ifndef DOCUMENTFEED_H
#define DOCUMENTFEED_H

#include <QDate>
#include <QString>

#include <QList>

#include <memory>

class FeedCache;
class ReportPage;

// A page variable that prints one of the organisation's requisites (a Variables key).
struct RequisiteVariable
{
    const char *variable;
    const char *key;
    bool shortened;  // the name with initials, as shortName gives it
};

// In the order the feed sets them.
const QList<RequisiteVariable> &requisiteVariables();

// Fills the page's variables and named models from SpoDocuments row sqlDocId.
// With forPrint false (the designer's sample data) the first record is used and
// the models stay empty. Returns false when the record to print does not exist.
bool documentFeed(ReportPage *page, int sqlDocId, bool forPrint);

// While one lives, documentFeed keeps its prepared statements and the organisation's requisites
// for the records that follow: a batch reads them once, not for every record and sheet.
class DocumentFeedBatch
{
public:
    DocumentFeedBatch();
    ~DocumentFeedBatch();
    DocumentFeedBatch(const DocumentFeedBatch &) = delete;
    DocumentFeedBatch &operator=(const DocumentFeedBatch &) = delete;

private:
    std::unique_ptr<FeedCache> cache;
    FeedCache *outer;
};

// "05 июня 2003"; the leading zero goes when the data setting HideZeroInDate is on.
QString dateInWords(const QDate &date);
// "Иванов Пётр Сергеевич" -> "Иванов П.С."; a name already holding initials stays as typed.
QString shortName(const QString &fullName);

#endif // DOCUMENTFEED_H
