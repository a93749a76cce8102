#ifndef SQLSAVEPOINT_H
#define SQLSAVEPOINT_H

#include <QString>

// A savepoint on the default connection: several statements land together or not at all.
// It nests inside a transaction an editor may hold open, and starts one of its own otherwise.
// Destroyed without commit() it rolls everything back.
class SqlSavepoint
{
public:
    explicit SqlSavepoint(const QString &name);
    ~SqlSavepoint();
    SqlSavepoint(const SqlSavepoint &) = delete;
    SqlSavepoint &operator=(const SqlSavepoint &) = delete;

    bool isOpen() const;
    bool commit();
    void rollback();

private:
    bool run(const QString &sql);

    QString name;
    bool open = false;
};

#endif // SQLSAVEPOINT_H
