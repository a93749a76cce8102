#include "print/documentfeed.h"

#include "ZvReport/reportpage.h"
#include "core/dateparsing.h"
#include "core/logging.h"
#include "database/database.h"
#include "dialogs/additionaleditdialog.h"

#include <QHash>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStringList>

#include <memory>

namespace {

const char *const digitDate = "dd.MM.yyyy";

// One SpoDocuments row, or an empty one when the table has none.
class DocumentRecord
{
public:
    explicit DocumentRecord(QSqlQuery *query)
        : query(query)
        , found(query->next())
    {
    }

    bool exists() const { return found; }
    QVariant value(const char *column) const
    {
        return found ? query->value(QLatin1String(column)) : QVariant();
    }
    QString text(const char *column) const { return value(column).toString(); }
    QDate date(const char *column) const { return variantToDate(value(column)); }

private:
    QSqlQuery *query;
    bool found;
};

QString selectStatement(int sqlDocId, bool forPrint)
{
    QString sql = QStringLiteral("SELECT * FROM SpoDocuments ");
    sql += forPrint ? QStringLiteral(" WHERE spoId=%1;").arg(sqlDocId) : QStringLiteral(";");
    return sql;
}

QString fullNameOf(const DocumentRecord &record)
{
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

    const QString serialNumber = QStringLiteral("%1 %2").arg(record.text("serial"), record.text("number")).trimmed();
    const QString issueDate = record.date("issueDate").toString(QLatin1String(digitDate));
    page->setVariable(QStringLiteral("qr_text"),
                      AdditionalEditDialog::qrText(record.value("exam1").toInt(), fullName, serialNumber, issueDate,
                                                   record.text("exam2"), record.text("exam3"),
                                                   record.text("exam4")));
}

void setOrganisationVariables(ReportPage *page)
{
    QHash<QString, QString> stored;
    for (const RequisiteVariable &requisite : requisiteVariables()) {
        const QString key = QLatin1String(requisite.key);
        if (!stored.contains(key))
            stored.insert(key, Database::variable(key));
        const QString value = stored.value(key);
        page->setVariable(QLatin1String(requisite.variable), requisite.shortened ? shortName(value) : value);
    }
}

void addDetailModel(ReportPage *page, const QString &name, int sqlDocId)
{
    auto *model = new QSqlQueryModel;
    model->setQuery(QStringLiteral("SELECT * FROM %1 WHERE spoId = %2;").arg(name).arg(sqlDocId));
    // A table prints every row, not only the first fetched batch.
    while (model->canFetchMore())
        model->fetchMore();
    // The page frees the models with itself.
    page->addModel(name, model, true);
}

}

const QList<RequisiteVariable> &requisiteVariables()
{
    static const QList<RequisiteVariable> variables{
        {"Boss1_short", "Boss_1", true}, {"Boss1", "Boss_1", false},       {"Boss2_short", "Boss_2", true},
        {"Boss2", "Boss_2", false},      {"City", "City", false},          {"OrgName", "OrgName_1", false},
        {"RegionCode", "RegionCode", false}};
    return variables;
}

bool documentFeed(ReportPage *page, int sqlDocId, bool forPrint)
{
    std::unique_ptr<QSqlQuery> query(Database::query(selectStatement(sqlDocId, forPrint)));
    const DocumentRecord record(query.get());
    if (!record.exists() && forPrint) {
        zvWarning() << "documentFeed: no document with spoId " << sqlDocId;
        return false;
    }

    const QString fullName = fullNameOf(record);
    setPersonVariables(page, record, fullName);
    setDocumentVariables(page, record);
    setExamVariables(page, record, fullName);
    setOrganisationVariables(page);

    for (const char *name : {"ViewSpoDetails", "ViewSpoCourseworks", "ProductionPracticeDetails",
                             "StudyPracticeDetails"})
        addDetailModel(page, QLatin1String(name), sqlDocId);
    return true;
}

QString dateInWords(const QDate &date)
{
    if (!date.isValid())
        return QString();
    static const char *const months[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                         "июля",   "августа", "сентября", "октября", "ноября", "декабря"};
    const bool hideZero = Database::dataSettings()->value(QStringLiteral("HideZeroInDate"), false).toBool();
    const QString day = hideZero ? QString::number(date.day()) : QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 %2 %3").arg(day, QString::fromUtf8(months[date.month() - 1]), QString::number(date.year()));
}

QString shortName(const QString &fullName)
{
    QStringList words = fullName.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() > 1)
        words.last() = words.last().left(1).toUpper() + QLatin1Char('.');
    if (words.size() > 2) {
        const int previous = words.size() - 2;
        words[previous] = words[previous].left(1).toUpper() + QLatin1Char('.') + words.last();
        words.removeLast();
    }
    return words.join(QLatin1Char(' '));
}
