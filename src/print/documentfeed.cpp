/*
 * Turns one SpoDocuments record into named variables and row models on a report page. documentFeed
 * reads the record through a FeedCache, then sets person, document, exam and organisation
 * variables and adds a model for each detail view. A DocumentFeedBatch installs its cache as
 * batchCache while it lives and restores the previous one on destruction, so nested batches stack;
 * outside a batch each call builds and drops its own cache. dateInWords and shortName format
 * values for the page.
 */
#include "print/documentfeed.h"

#include "ZvReport/reportpage.h"
#include "core/dateparsing.h"
#include "core/logging.h"
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"
#include "print/detailrowsmodel.h"

#include <QHash>
#include <QRegularExpression>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <map>
#include <memory>

// Prepared statements and the organisation's requisites, kept while a batch lasts: parsing the
// detail views costs more than running them for one record.
class FeedCache
{
public:
    // The statement prepared once, executed with these values bound.
    QSqlQuery *executed(const QString &sql, const QVariantList &values)
    {
        // operator[] creates an empty slot on first use, so each distinct SQL text is prepared
        // once per cache.
        std::unique_ptr<QSqlQuery> &query = statements[sql];
        if (!query) {
            query.reset(new QSqlQuery(QSqlDatabase::database()));
            query->setForwardOnly(true);
            // A failed prepare is only logged; the query is still kept and executed below.
            if (!query->prepare(sql))
                zvDebug() << query->lastError().text() << " " << sql;
        }
        // Values bind by position to the ? placeholders; a reused statement has its values
        // overwritten on each call.
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        Database::exec(*query);
        return query.get();
    }

    QString requisite(const QString &key)
    {
        auto found = requisites.constFind(key);
        // Each key is read from the database once per cache; an empty value is cached too.
        if (found == requisites.constEnd())
            found = requisites.insert(key, Database::variable(key));
        return found.value();
    }

private:
    std::map<QString, std::unique_ptr<QSqlQuery>> statements;
    QHash<QString, QString> requisites;
};

namespace {

// The cache of the innermost live DocumentFeedBatch, or null outside any batch.
FeedCache *batchCache = nullptr;

const char *const digitDate = "dd.MM.yyyy";

// One SpoDocuments row, or an empty one when the table has none. Copied out, so the statement
// ends at once and holds no read lock while the page prints.
class DocumentRecord
{
public:
    // Only the first row is taken; finish() releases the statement even when more rows follow, as
    // in the sample query over the whole table.
    explicit DocumentRecord(QSqlQuery *query)
        : found(query->next())
    {
        if (found)
            row = query->record();
        query->finish();
    }

    bool exists() const { return found; }
    QVariant value(const char *column) const
    {
        // A missing record gives null variants, which become empty strings and invalid dates.
        return found ? row.value(QLatin1String(column)) : QVariant();
    }
    QString text(const char *column) const { return value(column).toString(); }
    QDate date(const char *column) const { return variantToDate(value(column)); }

private:
    bool found;
    QSqlRecord row;
};

QString fullNameOf(const DocumentRecord &record)
{
    // Empty parts still leave their separators, so a record without a patronymic ends in a space;
    // shortName simplifies that away.
    return QStringList{record.text("fio1"), record.text("fio2"), record.text("fio3")}.join(QLatin1Char(' '));
}

void setPersonVariables(ReportPage *page, const DocumentRecord &record, const QString &fullName)
{
    page->setVariable(QStringLiteral("Last_Name"), record.text("fio1"));
    page->setVariable(QStringLiteral("First_Name"), record.text("fio2"));
    page->setVariable(QStringLiteral("Middle_Name"), record.text("fio3"));
    page->setVariable(QStringLiteral("Full_Name"), fullName);
    page->setVariable(QStringLiteral("Full_Name_short"), shortName(fullName));
}

void setDocumentVariables(ReportPage *page, const DocumentRecord &record)
{
    const QDate decision = record.date("decisionDate");
    const QDate issue = record.date("issueDate");
    const QDate birth = record.date("birthDate");
    page->setVariable(QStringLiteral("Number"), record.text("number"));
    page->setVariable(QStringLiteral("reg_Number"), record.text("regNumber"));
    page->setVariable(QStringLiteral("decision_Date"), dateInWords(decision));
    page->setVariable(QStringLiteral("decision_Date_digit"), decision.toString(QLatin1String(digitDate)));
    page->setVariable(QStringLiteral("Issue_Out"), dateInWords(issue));
    page->setVariable(QStringLiteral("Issue_Out_digit"), issue.toString(QLatin1String(digitDate)));
    page->setVariable(QStringLiteral("Issue_Out_year"), issue.toString(QStringLiteral("yyyy")));
    page->setVariable(QStringLiteral("birth"), dateInWords(birth));
    page->setVariable(QStringLiteral("birth_digit"), birth.toString(QLatin1String(digitDate)));
    page->setVariable(QStringLiteral("profession_Code"), record.text("professionCode"));
    page->setVariable(QStringLiteral("profession_Name"), record.text("professionName"));
    page->setVariable(QStringLiteral("qual"), record.text("qual"));
    // A programType below 1, including a null value that converts to 0, picks the profession
    // wording.
    page->setVariable(QStringLiteral("program_Type"), record.value("programType").toInt() < 1
                                                          ? QStringLiteral("профессии")
                                                          : QStringLiteral("специальности"));
    page->setVariable(QStringLiteral("previous_Education"), record.text("previousEducation"));
    page->setVariable(QStringLiteral("total_Count"), record.text("totalCount"));
    page->setVariable(QStringLiteral("attestation_Total_Count"), record.text("attestationTotalCount"));
    page->setVariable(QStringLiteral("practice_Total_Count"), record.text("practiceTotalCount"));
    page->setVariable(QStringLiteral("comment"), record.text("comment"));

    const bool excellent = record.value("isExcellent").toBool();
    page->setVariable(QStringLiteral("text_for_addition"),
                      excellent ? QStringLiteral("о среднем профессиональном образовании<br>с отличием")
                                : QStringLiteral("о среднем профессиональном образовании"));
    page->setVariable(QStringLiteral("is_excellent"), excellent ? QStringLiteral("с отличием") : QString());
    page->setVariable(QStringLiteral("is_duplicate"),
                      record.value("isDuplicate").toBool() ? QStringLiteral("ДУБЛИКАТ") : QString());
    page->setVariable(QStringLiteral("number_s"), record.text("serial"));
}

void setExamVariables(ReportPage *page, const DocumentRecord &record, const QString &fullName)
{
    page->setVariable(QStringLiteral("exam1"), record.text("exam1"));
    page->setVariable(QStringLiteral("exam2"), record.text("exam2"));
    page->setVariable(QStringLiteral("exam3"), record.text("exam3"));
    page->setVariable(QStringLiteral("exam4"), record.text("exam4"));

    // trimmed() drops the space left by an empty part, so an empty serial with number 123456 gives
    // 123456.
    const QString serialNumber = QStringLiteral("%1 %2").arg(record.text("serial"), record.text("number")).trimmed();
    const QString issueDate = record.date("issueDate").toString(QLatin1String(digitDate));
    page->setVariable(QStringLiteral("qr_text"),
                      AdditionalEditDialog::qrText(record.value("exam1").toInt(), fullName, serialNumber, issueDate,
                                                   record.text("exam2"), record.text("exam3"),
                                                   record.text("exam4")));
}

void setOrganisationVariables(ReportPage *page, FeedCache &cache)
{
    for (const RequisiteVariable &requisite : requisiteVariables()) {
        // Shortened and full variables share a requisite key, so Boss_1 is read once and printed
        // both ways.
        const QString value = cache.requisite(QLatin1String(requisite.key));
        page->setVariable(QLatin1String(requisite.variable), requisite.shortened ? shortName(value) : value);
    }
}

void addDetailModel(ReportPage *page, const QString &name, int sqlDocId, FeedCache &cache)
{
    // The view name is part of the SQL text, so each view gets its own cached statement.
    QSqlQuery *query = cache.executed(QStringLiteral("SELECT * FROM %1 WHERE spoId = ?;").arg(name), {sqlDocId});
    // The page frees the models with itself.
    page->addModel(name, new DetailRowsModel(*query), true);
    // The model has already copied the rows, so the statement is released before the page prints.
    query->finish();
}

}

const QList<RequisiteVariable> &requisiteVariables()
{
    // printedKeys in requisitescheck maps page variables back to keys through this same table.
    static const QList<RequisiteVariable> variables{
        {"Boss1_short", "Boss_1", true}, {"Boss1", "Boss_1", false},       {"Boss2_short", "Boss_2", true},
        {"Boss2", "Boss_2", false},      {"City", "City", false},          {"OrgName", "OrgName_1", false},
        {"RegionCode", "RegionCode", false}};
    return variables;
}

DocumentFeedBatch::DocumentFeedBatch()
    : cache(new FeedCache)
    , outer(batchCache)
{
    // The previous cache stays in outer and the destructor puts it back, so batches must end in
    // reverse order of creation.
    batchCache = cache.get();
}

DocumentFeedBatch::~DocumentFeedBatch()
{
    batchCache = outer;
}

bool documentFeed(ReportPage *page, int sqlDocId, bool forPrint)
{
    // Built on every call but used only when no batch is active.
    FeedCache ownCache;
    FeedCache &cache = batchCache ? *batchCache : ownCache;
    Database::init();
    // For sample data no id is bound and the first row of the whole table is taken.
    QSqlQuery *query = forPrint ? cache.executed(QStringLiteral("SELECT * FROM SpoDocuments WHERE spoId = ?;"), {sqlDocId})
                                : cache.executed(QStringLiteral("SELECT * FROM SpoDocuments;"), {});
    const DocumentRecord record(query);
    // Without forPrint an empty table is no error: every variable is set from empty values.
    if (!record.exists() && forPrint) {
        zvWarning() << "documentFeed: no document with spoId " << sqlDocId;
        return false;
    }

    const QString fullName = fullNameOf(record);
    setPersonVariables(page, record, fullName);
    setDocumentVariables(page, record);
    setExamVariables(page, record, fullName);
    setOrganisationVariables(page, cache);

    // Each detail view is queried by spoId = sqlDocId in both modes.
    for (const char *name : {"ViewSpoDetails", "ViewSpoCourseworks", "ProductionPracticeDetails",
                             "StudyPracticeDetails"})
        addDetailModel(page, QLatin1String(name), sqlDocId, cache);
    return true;
}

QString dateInWords(const QDate &date)
{
    if (!date.isValid())
        return QString();
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    // The setting is read on every call, inside a batch as well.
    const bool hideZero = Database::dataSettings()->value(QStringLiteral("HideZeroInDate"), false).toBool();
    // Day 5 gives 05 by default and 5 with HideZeroInDate on.
    const QString day = hideZero ? QString::number(date.day()) : QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    // month() is 1 to 12 for a valid date, so the index stays within the twelve names.
    return QStringLiteral("%1 %2 %3").arg(day, QString::fromUtf8(months[date.month() - 1]), QString::number(date.year()));
}

namespace {

// "И.", "И.И.", "Ж.-Л.": letters each followed by a dot.
bool isInitials(const QString &word)
{
    // A letter and a dot, then further letter-dot pairs each optionally after a hyphen; a full
    // word such as Пётр, or a lone letter without its dot, fails.
    static const QRegularExpression initials(QStringLiteral("^\\p{L}\\.(?:-?\\p{L}\\.)*$"));
    return initials.match(word).hasMatch();
}

}

QString shortName(const QString &fullName)
{
    QStringList words = fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Whoever typed an initial has written the name as it is to print, in whatever order.
    if (std::any_of(words.cbegin(), words.cend(), isInitials))
        return words.join(QLatin1Char(' '));
    // With two or more words the last becomes its initial, so Сергеевич becomes С.
    if (words.size() > 1)
        words.last() = words.last().left(1).toUpper() + QLatin1Char('.');
    // With three or more, the second-last becomes its initial joined to the last: Иванов Пётр
    // Сергеевич gives Иванов П.С.; only the final two words are shortened, so a fourth word ahead
    // of them stays in full.
    if (words.size() > 2) {
        const int previous = words.size() - 2;
        words[previous] = words[previous].left(1).toUpper() + QLatin1Char('.') + words.last();
        words.removeLast();
    }
    return words.join(QLatin1Char(' '));
}
