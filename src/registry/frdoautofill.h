#ifndef FRDOAUTOFILL_H
#define FRDOAUTOFILL_H

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

// Fills the registry (SpoFrdo) row of a document from the document's own record: thirteen
// columns are overwritten, the others kept, and the row is created when missing. The statements
// are prepared once per object, so a long selection is filled by one object; they run on
// SQLite's own handle of the program's connection, inside whatever transaction it has open.
class FrdoAutoFill
{
public:
    FrdoAutoFill();
    ~FrdoAutoFill();
    FrdoAutoFill(const FrdoAutoFill &) = delete;
    FrdoAutoFill &operator=(const FrdoAutoFill &) = delete;

    // False when a statement failed; errorText() then says why.
    bool fill(int id);
    QString errorText() const;

    // 1 male, -1 female, 0 when the patronymic does not tell.
    static int sexOf(const QString &patronymic);

private:
    bool prepare(sqlite3_stmt **statement, const QString &sql);
    bool bindUpdate(int id);
    // Steps the statement once; false (with the error noted) unless it gave `expected`.
    bool step(sqlite3_stmt *statement, int expected);
    bool fail(sqlite3_stmt *statement);

    sqlite3 *db = nullptr;
    sqlite3_stmt *insertRow = nullptr;
    sqlite3_stmt *selectDocument = nullptr;
    sqlite3_stmt *update = nullptr;
    bool prepared = false;
    QString error;
};

#endif // FRDOAUTOFILL_H
