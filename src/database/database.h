#ifndef DATABASE_H
#define DATABASE_H

#include "database_closestamp.h"
#include "database_trouble.h"
#include "dbtable.h"

#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

class QSettings;
class QSqlTableModel;

// The one gateway to Zvedoc.db: opening with structure repair, query helpers,
// the Variables table, backup and restore. One object per process.
class Database
{
public:
    struct DistinctValue
    {
        QString value;
        int count = 0;
    };

    // Creates the process-wide object (with the full opening sequence) once.
    static bool init();
    static Database *instance();

    // Folders and settings files
    static void initPaths();
    static QString dataPath();
    static QString settingsPath();
    static QSettings *userSettings();
    static QSettings *dataSettings();
    static QString databaseFilePath();
    // Writes both settings files and frees them; the folders stay known, so a log line
    // written afterwards creates nothing. initPaths() reads everything anew.
    static void releaseSettings();

    // Structure
    // trouble tells why the check failed. With a safetyCopyPath, a whole checked copy of the file
    // is written there before the first change; all changes are one transaction.
    // knownSound skips the whole-file damage check, for a file unchanged since a clean close.
    static QString checkDbStructure(const QString &databasePath, DatabaseTrouble *trouble = nullptr,
                                    const QString &safetyCopyPath = QString(), bool knownSound = false);
    static QString createTable(QSqlDatabase &connection, const DBTable &table);
    static QString createColumn(QSqlDatabase &connection, const DBTable &table, const QString &columnName);
    static bool checkColumnType(QSqlDatabase &connection, const QString &tableName,
                                const QString &columnName, const QString &type);
    static QString changeColumnType(QSqlDatabase &connection, const QString &tableName);
    static QString createDb(const QString &databasePath);
    static void createDb_Ui(const QString &databasePath);
    static void dropViews(QSqlDatabase &connection);
    static void updateViews();
    static QString createTableSql(const DBTable &table);
    static const QMap<QString, DBTable> &tables();

    // Services
    static QSqlQuery *query(const QString &sql);
    static bool exec(QSqlQuery &query);
    static QString variable(const QString &name);
    static bool setVariable(const QString &name, const QString &value);
    static QString mainTable();
    static QString mainPrimaryKeyName();
    static QStringList additionalTables();
    static QString columnList(const QString &tableName, bool all);
    static QSqlTableModel *tableModel(const QString &tableName);
    static QStringList distinctValues(const QString &tableName, const QString &columnName,
                                      int limit, bool alphabetical);
    static bool backup(const QString &targetPath, QString *errorText = nullptr);
    // previousKeptAs receives where the replaced database was kept.
    static bool restore(const QString &sourcePath, QString *errorText = nullptr, QString *previousKeptAs = nullptr);
    static void checkLastStartedVersion();
    // SQLite called the file in use malformed while the program runs: once confirmed, the user
    // is told as at a damaged start, a copy is kept, and no clean close is remembered.
    static void onDamageReported();
    static void close();
    static void release();

private:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    void initTables();
    void openDefaultConnection();
    bool reopenDefaultConnection(QString *errorText);
    bool swapInRestoredFile(const QString &staged, const QString &sourcePath, const QString &kept,
                            QString *errorText);
    void clearModelCache();
    static void runPatchScript();
    static void runScript(const QString &resource, const QString &failureLine);

    QMap<QString, DBTable> _tables;
    QString _mainPrimaryKeyName;
    QMap<QString, QSqlTableModel *> _models;
    // Models handed out before a restore: their holders may still use them.
    QList<QSqlTableModel *> _retiredModels;
    // False when the file was found damaged, at start or later: its next start must check it again.
    bool _soundAtStart = false;
    WholeCheckHistory _checkHistory;

    static Database *_instance;
};

bool fileExists(const QString &path);
// The data folder when the user has chosen none.
QString defaultDataPath();

#endif // DATABASE_H
