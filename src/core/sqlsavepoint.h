#ifndef SQLSAVEPOINT_H
#define SQLSAVEPOINT_H

#include <QString>

// A savepoint on the default connection: several statements land together or not at all.
// It nests inside a transaction an editor may hold open, and starts one of its own otherwise.
// Destroyed without commit() it rolls everything back.
// Whatever fails, nothing of its work stays pending: the surrounding transaction is as it was
// before the savepoint, or no transaction is open at all (a transaction it started is ended).
class SqlSavepoint
{
public:
    explicit SqlSavepoint(const QString &name);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint &) = delete;
    SqlSavepoint &operator=(const SqlSavepoint &) = delete;

    bool isOpen() const;
    // False when the work could not be stored; it is then rolled back.
    bool commit();
    void rollback();
    // Why the first of its statements failed, as the user reads it; empty while none did.
    QString errorText() const;

private:
    bool run(const QString &sql);
    void rollBackNested();

    QString name;
    QString error;
    bool open = false;
    bool outermost = false;
};

#endif // SQLSAVEPOINT_H
