// The blank and registration numbers a document must not share with any other record.
#include "dialogs/documenteditdialog.h"
#include "ui_documenteditdialog.h"

#include "database/database.h"

#include <QSqlQuery>
#include <QVariant>

namespace {

// The count query for one number, its placeholder, the value to bind there and the warning line
// shown when another row holds it.
struct UniquenessCheck
{
    QString sql;
    QString placeholder;
    QString value;
    QString problem;
};

bool isTaken(const UniquenessCheck &check, int recordId)
{
    QSqlQuery query(QSqlDatabase::database());
    query.prepare(check.sql);
    query.bindValue(check.placeholder, check.value);
    // Binding :spoId leaves the edited record out of the count; a record not stored yet, with
    // recordId 0, is compared against every row.
    query.bindValue(QStringLiteral(":spoId"), recordId);
    // Only a query that runs and counts at least one row reports the value as taken; a failed
    // query counts as free.
    return Database::exec(query) && query.next() && query.value(0).toInt() > 0;
}

}

// The lines of the warning, in the order of the checks.
QStringList DocumentEditDialog::uniquenessProblems() const
{
    const QString number = form->lineEditNumber->text().trimmed();
    const QString regNumber = form->lineEditRegNumber->text().trimmed();
    const QString additionNumber = form->lineEditAdditionNumber->text().trimmed();
    QList<UniquenessCheck> checks;
    // An empty number skips its check; the value matches the SQL's serial-space-number join, so
    // serial "123456" with number "0012345" is compared as "123456 0012345", and an empty serial
    // gives " 0012345", which also matches a row whose serial is null.
    if (!number.isEmpty())
        checks << UniquenessCheck{
            QStringLiteral("SELECT COUNT(1) FROM SpoDocuments WHERE  (IFNULL(serial,'') || ' ' || "
                           "IFNULL(number,''))=:number AND spoId!=:spoId;"),
            QStringLiteral(":number"), form->lineEditSerial->text().trimmed() + QLatin1Char(' ') + number,
            QStringLiteral("Номер бланка диплома не уникален!\n")};
    if (!regNumber.isEmpty())
        checks << UniquenessCheck{
            QStringLiteral("SELECT COUNT(1) FROM SpoDocuments WHERE regNumber=:regNumber AND spoId!=:spoId;"),
            QStringLiteral(":regNumber"), regNumber,
            QStringLiteral("Регистрационный номер документа не уникален!\n")};
    if (!additionNumber.isEmpty())
        checks << UniquenessCheck{
            QStringLiteral("SELECT COUNT(1) FROM SpoDocuments WHERE (IFNULL(additionSerial,'') || ' ' || "
                           "IFNULL(additionNumber,''))=:additionNumber AND spoId!=:spoId;"),
            QStringLiteral(":additionNumber"),
            form->lineEditAdditionSerial->text().trimmed() + QLatin1Char(' ') + additionNumber,
            QStringLiteral("Номер бланка приложения к диплому не уникален!\n")};
    QStringList problems;
    for (const UniquenessCheck &check : checks)
        if (isTaken(check, recordId))
            problems << check.problem;
    return problems;
}
