#include "registry/frdoautofill.h"

#include "core/dateparsing.h"
#include "database/database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace {

enum class Kind { Copy, Date, Sex };

struct Mapping
{
    const char *target;
    const char *source;
    Kind kind;
};

// In the order of the target names compared code unit by code unit (capitals first), which is
// the order of the UPDATE's assignments.
const Mapping mappings[] = {
    {"BirthDateFrdo", "birthDate", Kind::Date},
    {"DocNumber", "number", Kind::Copy},
    {"DocSerial", "serial", Kind::Copy},
    {"Frdo15", "qual", Kind::Copy},
    {"IssueDateFrdo", "issueDate", Kind::Date},
    {"ProfessionCodeFrdo", "professionCode", Kind::Copy},
    {"ProfessionNameFrdo", "professionName", Kind::Copy},
    {"RegNumberFrdo", "regNumber", Kind::Copy},
    {"SexIsMale", "fio3", Kind::Sex},
    {"StateDuplicate", "isDuplicate", Kind::Copy},
    {"fio1orig", "fio1", Kind::Copy},
    {"fio2orig", "fio2", Kind::Copy},
    {"fio3orig", "fio3", Kind::Copy},
};
const int mappingCount = int(sizeof(mappings) / sizeof(mappings[0]));

// Column i of the SELECT is the source of assignment i of the UPDATE. The registry row as it
// stands joins in, so that a sex chosen by hand survives a patronymic that does not tell.
QString selectText()
{
    QStringList columns;
    for (const Mapping &mapping : mappings)
        columns << QStringLiteral("d.") + QLatin1String(mapping.source);
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
           + QStringLiteral(", f.SexIsMale FROM SpoDocuments d LEFT JOIN SpoFrdo f ON f.spoId = d.spoId "
                            "WHERE d.spoId = :spoId;");
}

// The value for assignment i of the UPDATE, from the document just read.
QVariant valueFor(const QSqlQuery &document, int i)
{
    const QVariant source = document.value(i);
    switch (mappings[i].kind) {
    case Kind::Date:
        return variantToDate(source);
    case Kind::Sex: {
        const int sex = FrdoAutoFill::sexOf(source.toString());
        return sex != 0 ? sex : document.value(mappingCount).toInt();
    }
    case Kind::Copy:
        break;
    }
    return source;
}

QString updateText()
{
    QStringList assignments;
    for (const Mapping &mapping : mappings)
        assignments << QStringLiteral("%1=:%1").arg(QLatin1String(mapping.target));
    return QStringLiteral("UPDATE SpoFrdo SET ") + assignments.join(QLatin1Char(','))
           + QStringLiteral(" WHERE spoId=:spoId;");
}

}

FrdoAutoFill::FrdoAutoFill()
    : insertRow(QSqlDatabase::database())
    , selectDocument(QSqlDatabase::database())
    , update(QSqlDatabase::database())
{
    selectDocument.setForwardOnly(true);
    prepared = insertRow.prepare(QStringLiteral("INSERT INTO SpoFrdo (spoId) SELECT :spoId WHERE NOT EXISTS "
                                                "(SELECT 1 FROM SpoFrdo WHERE spoId = :spoId2);"))
               && selectDocument.prepare(selectText()) && update.prepare(updateText());
    if (!prepared)
        error = QStringLiteral("Таблица данных ФРДО недоступна.");
}

QString FrdoAutoFill::errorText() const
{
    return error;
}

// Placeholders are bound by position: a selection of 50,000 records spares the name look-ups.
bool FrdoAutoFill::fill(int id)
{
    if (!prepared)
        return false;
    insertRow.bindValue(0, id);
    insertRow.bindValue(1, id);
    selectDocument.bindValue(0, id);
    if (!run(insertRow) || !run(selectDocument))
        return false;
    // A document gone meanwhile leaves the empty registry row and nothing else.
    if (!selectDocument.next())
        return true;
    for (int i = 0; i < mappingCount; ++i)
        update.bindValue(i, valueFor(selectDocument, i));
    selectDocument.finish();
    update.bindValue(mappingCount, id);
    return run(update);
}

bool FrdoAutoFill::run(QSqlQuery &query)
{
    if (Database::exec(query))
        return true;
    error = query.lastError().text();
    return false;
}

// A woman's patronymic ends in "а" (-вна, -чна); official records are often typed in capitals.
int FrdoAutoFill::sexOf(const QString &patronymic)
{
    const QString trimmed = patronymic.trimmed();
    if (trimmed.isEmpty())
        return 0;
    return trimmed.at(trimmed.size() - 1).toLower() == QChar(0x0430) ? -1 : 1;
}
