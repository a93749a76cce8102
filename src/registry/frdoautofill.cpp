#include "registry/frdoautofill.h"

#include "core/dateparsing.h"
#include "database/database.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>

namespace {

enum class Kind { Copy, Date, Sex };

struct Mapping
{
    const char *target;
    const char *source;
    Kind kind;
};

const Mapping mappings[] = {
    {"SexIsMale", "fio3", Kind::Sex},
    {"BirthDateFrdo", "birthDate", Kind::Date},
    {"IssueDateFrdo", "issueDate", Kind::Date},
    {"DocSerial", "serial", Kind::Copy},
    {"DocNumber", "number", Kind::Copy},
    {"RegNumberFrdo", "regNumber", Kind::Copy},
    {"ProfessionCodeFrdo", "professionCode", Kind::Copy},
    {"ProfessionNameFrdo", "professionName", Kind::Copy},
    {"Frdo15", "qual", Kind::Copy},
    {"StateDuplicate", "isDuplicate", Kind::Copy},
    {"fio1orig", "fio1", Kind::Copy},
    {"fio2orig", "fio2", Kind::Copy},
    {"fio3orig", "fio3", Kind::Copy},
};

// The registry row as it stands joins in, so that a sex chosen by hand survives a patronymic
// that does not tell.
const char *const selectText =
    "SELECT d.fio1, d.fio2, d.fio3, d.birthDate, d.issueDate, d.serial, d.number, d.regNumber, "
    "d.professionCode, d.professionName, d.qual, d.isDuplicate, f.SexIsMale AS chosenSex "
    "FROM SpoDocuments d LEFT JOIN SpoFrdo f ON f.spoId = d.spoId WHERE d.spoId = :spoId;";

QString updateText()
{
    QStringList assignments;
    const QMap<QString, QVariant> columns = FrdoAutoFill::valuesOf(QSqlRecord());
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        assignments << QStringLiteral("%1=:%1").arg(it.key());
    return QStringLiteral("UPDATE SpoFrdo SET ") + assignments.join(QLatin1Char(','))
           + QStringLiteral(" WHERE spoId=:spoId;");
}

}

FrdoAutoFill::FrdoAutoFill()
    : insertRow(QSqlDatabase::database())
    , selectDocument(QSqlDatabase::database())
    , update(QSqlDatabase::database())
{
    prepared = insertRow.prepare(QStringLiteral("INSERT INTO SpoFrdo (spoId) SELECT :spoId WHERE NOT EXISTS "
                                                "(SELECT 1 FROM SpoFrdo WHERE spoId = :spoId2);"))
               && selectDocument.prepare(QLatin1String(selectText)) && update.prepare(updateText());
    if (!prepared)
        error = QStringLiteral("Таблица данных ФРДО недоступна.");
}

QString FrdoAutoFill::errorText() const
{
    return error;
}

bool FrdoAutoFill::fill(int id)
{
    if (!prepared)
        return false;
    insertRow.bindValue(QStringLiteral(":spoId"), id);
    insertRow.bindValue(QStringLiteral(":spoId2"), id);
    selectDocument.bindValue(QStringLiteral(":spoId"), id);
    if (!run(insertRow) || !run(selectDocument))
        return false;
    // A document gone meanwhile leaves the empty registry row and nothing else.
    if (!selectDocument.next())
        return true;
    const QMap<QString, QVariant> values = valuesOf(selectDocument.record());
    selectDocument.finish();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        update.bindValue(QLatin1Char(':') + it.key(), it.value());
    update.bindValue(QStringLiteral(":spoId"), id);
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

QMap<QString, QVariant> FrdoAutoFill::valuesOf(const QSqlRecord &document)
{
    QMap<QString, QVariant> values;
    for (const Mapping &mapping : mappings) {
        const QVariant source = document.value(QLatin1String(mapping.source));
        switch (mapping.kind) {
        case Kind::Copy:
            values.insert(QLatin1String(mapping.target), source);
            break;
        case Kind::Date:
            values.insert(QLatin1String(mapping.target), variantToDate(source));
            break;
        case Kind::Sex: {
            const int sex = sexOf(source.toString());
            values.insert(QLatin1String(mapping.target),
                          sex != 0 ? sex : document.value(QStringLiteral("chosenSex")).toInt());
            break;
        }
        }
    }
    return values;
}
