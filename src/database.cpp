// The Database object: opening Zvedoc.db at start with its safety copy and repair.
#include "database.h"

#include "core/logging.h"
#include "database_connection.h"
#include "database_files.h"

#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>

#include <cstdlib>

// Set by the first Database constructed; init() creates one only while this is null.
Database *Database::_instance = nullptr;

namespace {

void showBoxAndExit(const QString &text, int exitCode)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text, QMessageBox::Ok);
    box.exec();
    // std::exit does not unwind the stack, so callers never get control back and their local
    // objects are not destroyed.
    std::exit(exitCode);
}

// A copy of the file before the check touches it; true when the copy is whole.
bool makeSafetyCopy(const QString &databasePath, const QString &backupPath)
{
    // An empty or missing file gets no copy. copied is then false, so a broken file is renamed
    // rather than deleted.
    if (QFileInfo(databasePath).size() <= 0)
        return false;
    if (copyWhole(databasePath, backupPath))
        return true;
    zvDebug() << "Safety copy " << backupPath << " failed";
    return false;
}

// OK goes on; anything else ends the program with -1.
void askToReplaceBrokenFile(const QString &error, const QString &backupPath)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"),
                    QStringLiteral("Неверный формат базы данных. Исправить не удалось.\nОшибка: ") + error
                        + QStringLiteral(".\nБэкап сохранён:\n") + backupPath
                        + QStringLiteral("\nБудет создана пустая база данных верного формата взамен текущей"),
                    QMessageBox::Ok | QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Ok)
        std::exit(-1);
}

// Takes the broken file out of the way; without a whole copy it is renamed, never deleted.
void setBrokenFileAside(const QString &databasePath, const QString &backupPath, bool copied)
{
    if (copied) {
        zvDebug() << "remove " << QFile::remove(databasePath);
        return;
    }
    const bool renamed = QFile::rename(databasePath, backupPath);
    zvDebug() << "rename to " << backupPath << " " << renamed;
    if (!renamed)
        showBoxAndExit(QStringLiteral("Не удалось сохранить файл базы данных '%1' под именем '%2'.\n"
                                      "Программа будет закрыта.")
                           .arg(databasePath, backupPath),
                       0);
}

// A file another program holds is not broken: it must never be replaced.
void refuseUnavailableFile(const QString &databasePath, const QString &error)
{
    zvDebug() << "Database unavailable: " << error;
    showBoxAndExit(QStringLiteral("База данных используется другой программой или недоступна:\n") + databasePath
                       + QStringLiteral("\nОшибка: ") + error + QStringLiteral("\nПрограмма будет закрыта."),
                   0);
}

void checkAndRepair(const QString &databasePath)
{
    const QString backupPath = uniqueBackupPath(Database::dataPath());
    // The copy is made before checkDbStructure runs on the file.
    const bool copied = makeSafetyCopy(databasePath, backupPath);
    bool unavailable = false;
    const QString error = Database::checkDbStructure(databasePath, &unavailable);
    // The copy is kept only when a structural error follows. For a sound file, or one held
    // elsewhere, it is removed.
    if (copied && (error.isEmpty() || unavailable))
        QFile::remove(backupPath);
    // This call ends the program, so nothing below runs for a file another program holds.
    if (unavailable)
        refuseUnavailableFile(databasePath, error);
    if (error.isEmpty())
        return;
    zvDebug() << error;
    // The user agrees first. Then the broken file goes aside, and a new file is created at the
    // same path.
    askToReplaceBrokenFile(error, backupPath);
    setBrokenFileAside(databasePath, backupPath, copied);
    Database::createDb_Ui(databasePath);
}

}

bool Database::init()
{
    // The constructor stores itself in _instance. Failures inside it end the program, so true is
    // the only result.
    if (!_instance)
        new Database();
    return true;
}

Database *Database::instance()
{
    return _instance;
}

Database::Database()
{
    // Paths are set up before anything reads the database file path.
    initPaths();
    if (!_instance)
        _instance = this;
    initTables();
    zvDebug() << "Tables inited";

    const QString path = databaseFilePath();
    // A newly created file still goes through the check below.
    if (!fileExists(path)) {
        zvDebug() << "Db file not found. Creating new db.";
        createDb_Ui(path);
    }
    checkAndRepair(path);
    zvDebug() << "Database checked";

    // Opened only after the check and any repair, so the connection is on the file that finally
    // stands at the path.
    openDefaultConnection();
    updateViews();
    zvDebug() << "Views updated";
}

Database::~Database()
{
    // Both model lists belong to this object.
    qDeleteAll(_models);
    qDeleteAll(_retiredModels);
}

void Database::createDb_Ui(const QString &databasePath)
{
    const QString error = createDb(databasePath);
    if (error.isEmpty()) {
        zvDebug() << "Database::createDb_Ui ok";
        return;
    }
    zvDebug() << error;
    showBoxAndExit(QStringLiteral("Не удалось создать новую базу данных\n") + error, 0);
}

void Database::openDefaultConnection()
{
    QString error;
    if (reopenDefaultConnection(&error))
        return;
    zvDebug() << "Database open failed: " << error;
    showBoxAndExit(QStringLiteral("Не удалось открыть базу данных\nОшибка: ") + error
                       + QStringLiteral("\nПрограмма будет закрыта."),
                   0);
}

// The default connection on the database file, locked for other processes.
bool Database::reopenDefaultConnection(QString *errorText)
{
    const QString name = QLatin1String(QSqlDatabase::defaultConnection);
    // An existing default connection is reused without opening it; otherwise a new one is added
    // with the SQLite driver.
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(sqliteDriverName());
    db.setDatabaseName(databaseFilePath());
    if (!db.open()) {
        if (errorText)
            *errorText = db.lastError().text();
        return false;
    }
    // In exclusive locking mode, SQLite keeps a lock once it has taken one until the connection
    // closes. Other processes are therefore shut out from the first access, not from the open.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    return true;
}
