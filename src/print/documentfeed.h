#ifndef DOCUMENTFEED_H
#define DOCUMENTFEED_H

#include <QDate>
#include <QString>

#include <QList>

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

// "05 июня 2003"; the leading zero goes when the data setting HideZeroInDate is on.
QString dateInWords(const QDate &date);
// "Иванов Пётр Сергеевич" -> "Иванов П.С."
QString shortName(const QString &fullName);

#endif // DOCUMENTFEED_H
