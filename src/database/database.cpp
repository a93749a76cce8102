// The Database object: opening Zvedoc.db at start with its safety copy and repair.
#include "database.h"

#include "core/logging.h"
#include "database_closestamp.h"
#include "database_connection.h"
#include "database_copy.h"
#include "database_damagewatch.h"
#include "database_files.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlTableModel>

#include <cstdlib>

Database *Database::_instance = nullptr;

namespace {

void showBoxAndExit(const QString &text, int exitCode)
{
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"), text, QMessageBox::Ok);
    box.exec();
    std::exit(exitCode);
}

// A copy of a file the check could not read as a database; true when the copy is whole.
bool makeSafetyCopy(const QString &databasePath, const QString &backupPath)
{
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

// The file could not be read as a database, or its structure cannot be brought to the schema.
void offerEmptyDatabase(const QString &databasePath, const QString &backupPath, const QString &error)
{
    const bool copied = QFileInfo::exists(backupPath) || makeSafetyCopy(databasePath, backupPath);
    askToReplaceBrokenFile(error, backupPath);
    setBrokenFileAside(databasePath, backupPath, copied);
    Database::createDb_Ui(databasePath);
}

// The box of a damaged file: what SQLite said, where the copy is, and the way back to a backup.
void showDamagedFileBox(const QString &databasePath, const QString &error, const QString &copyPath, bool copied)
{
    zvDebug() << "Database damaged: " << error << "; copy " << copyPath << " " << copied;
    const QString copyLine = copied ? QStringLiteral("Копия файла в том виде, в каком он был, сохранена:\n") + copyPath
                                    : QStringLiteral("Сохранить копию файла не удалось:\n") + copyPath;
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Внимание!"),
                    QStringLiteral("База данных повреждена:\n") + databasePath + QStringLiteral("\nОшибка: ") + error
                        + QStringLiteral("\n") + copyLine
                        + QStringLiteral("\nВерните данные из резервной копии: \"Инструменты\" → "
                                         "\"Восстановить из резервной копии\"."),
                    QMessageBox::Ok);
    box.exec();
}

// A damaged file is never replaced: the user is sent to a backup copy, and the program starts
// on the file as it is, so that the restore command can be reached.
void reportDamagedFile(const QString &databasePath, const QString &error)
{
    const QString copyPath = uniqueBackupPath(Database::dataPath(), QStringLiteral("damaged"));
    showDamagedFileBox(databasePath, error, copyPath, copyWhole(databasePath, copyPath));
}

// What the whole check finds in the open file; empty when it passes.
QString wholeCheckFindings(QSqlDatabase &connection)
{
    const DamageWatchPause judgedHere;
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return query.lastError().text().trimmed();
    QStringList findings;
    while (query.next() && findings.size() < 5)
        findings << query.value(0).toString();
    return findings == QStringList(QStringLiteral("ok")) ? QString() : findings.join(QStringLiteral("; "));
}

// Another program, a read-only file or folder, a full disk: the file stays exactly as it is.
void refuseUntouchedFile(DatabaseTrouble trouble, const QString &databasePath, const QString &error)
{
    zvDebug() << "Database not usable now: " << error;
    showBoxAndExit(untouchedFileText(trouble, databasePath, error), 0);
}

// The safety copy exists only when the check found something to change; it goes when the
// repair succeeded or changed nothing, and stays when the file is to be replaced.
// False when the file is damaged and must not be written to. history receives what the next
// clean close stores: the check history, counted on when this start trusted the stamp.
bool checkAndRepair(const QString &databasePath, WholeCheckHistory *history)
{
    const QString backupPath = uniqueBackupPath(Database::dataPath());
    DatabaseTrouble trouble = DatabaseTrouble::None;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const WholeCheckHistory stored = takeCleanCloseStamp(databasePath);
    const bool knownSound = stored.allowsSkipAt(now);
    if (knownSound)
        zvDebug() << "Unchanged since it was closed: no damage check";
    QString error;
    {
        const DamageWatchPause judgedHere;
        error = Database::checkDbStructure(databasePath, &trouble, backupPath, knownSound);
    }
    *history = knownSound ? stored.afterTrustedStart() : WholeCheckHistory{now, 0};
    const bool replaceable = trouble == DatabaseTrouble::Malformed || trouble == DatabaseTrouble::StructureMismatch;
    if (!replaceable && QFileInfo::exists(backupPath))
        QFile::remove(backupPath);
    if (error.isEmpty())
        return true;
    zvDebug() << error;
    if (trouble == DatabaseTrouble::Damaged) {
        reportDamagedFile(databasePath, error);
        return false;
    }
    if (replaceable)
        offerEmptyDatabase(databasePath, backupPath, error);
    else
        refuseUntouchedFile(trouble, databasePath, error);
    return true;
}

}

bool Database::init()
{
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
    initPaths();
    if (!_instance)
        _instance = this;
    initTables();
    zvDebug() << "Tables inited";

    const QString path = databaseFilePath();
    if (!fileExists(path)) {
        zvDebug() << "Db file not found. Creating new db.";
        createDb_Ui(path);
    }
    forgetReportedDamage();
    const bool writable = checkAndRepair(path, &_checkHistory);
    _soundAtStart = writable;
    zvDebug() << "Database checked";

    openDefaultConnection();
    if (!writable)
        return;
    updateViews();
    zvDebug() << "Views updated";
}

Database::~Database()
{
    qDeleteAll(_models);
    qDeleteAll(_retiredModels);
}

// Reported from inside SQLite; dealt with here, between events. The file in use is read whole
// before anything is said, so that no passing error is taken for damage.
void Database::onDamageReported()
{
    if (!_instance || !_instance->_soundAtStart || !damageReported())
        return;
    _instance->_soundAtStart = false;
    QSqlDatabase connection = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    const QString reported = reportedDamageText();
    // Closed for a move of the data folder: nothing to read now; the next start checks the file whole.
    if (!connection.isOpen()) {
        zvDebug() << "SQLite reported damage: " << reported << "; the database is closed";
        return;
    }
    const QString findings = wholeCheckFindings(connection);
    zvDebug() << "SQLite reported damage: " << reported << "; whole check: " << (findings.isEmpty() ? "ok" : findings);
    if (findings.isEmpty())
        return;
    const QString copyPath = uniqueBackupPath(dataPath(), QStringLiteral("damaged"));
    const QString copyError = copyFileAsItIs(connection, copyPath);
    if (!copyError.isEmpty())
        zvDebug() << "Copy of the damaged file failed: " << copyError;
    showDamagedFileBox(databaseFilePath(), QStringLiteral("PRAGMA quick_check: ") + findings, copyPath,
                       copyError.isEmpty());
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
    QSqlDatabase db = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                   : QSqlDatabase::addDatabase(sqliteDriverName());
    db.setDatabaseName(databaseFilePath());
    if (!db.open()) {
        if (errorText)
            *errorText = db.lastError().text();
        return false;
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    return true;
}
