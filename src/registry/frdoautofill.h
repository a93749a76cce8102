#ifndef FRDOAUTOFILL_H
#define FRDOAUTOFILL_H

#include <QSqlQuery>
#include <QString>
#include <QVariant>

// Fills the registry (SpoFrdo) row of a document from the document's own record: thirteen
// columns are overwritten, the others kept, and the row is created when missing. The statements
// are prepared once per object, so a long selection is filled by one object.
class FrdoAutoFill
{
public:
    FrdoAutoFill();

    // False when a statement failed; errorText() then says why.
    bool fill(int id);
    QString errorText() const;

    // 1 male, -1 female, 0 when the patronymic does not tell.
    static int sexOf(const QString &patronymic);

private:
    bool run(QSqlQuery &query);

    QSqlQuery insertRow;
    QSqlQuery selectDocument;
    QSqlQuery update;
    bool prepared = false;
    QString error;
};

#endif // FRDOAUTOFILL_H
