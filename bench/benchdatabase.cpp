/*
 * Builds, caches and opens SQLite databases of generated graduate records for the benchmarks, one
 * file per record count. ensure finds the file for a size or has generate write it under a .part
 * name, renaming it only after generation succeeded, so a half-written file is never taken for a
 * finished one. generate fills the new file through prepared inserters in one transaction, taking
 * people from a BenchPeople with its default seed. open, openCopy and openFolder write the data
 * folder into the settings and restart Database, while openRecords lets open skip a size that is
 * already open.
 */
#include "benchdatabase.h"
#include "benchpeople.h"

#include "database/database.h"
#include "database/database_connection.h"
#include "testenvironment.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <cstdio>

namespace {

// Raised whenever the generated contents change, so an old cache is not reused.
const int generatorVersion = 2;

// The size the program's database holds now, 0 when none is open.
int openRecords = 0;

// Worked out once per process: $ZV_BENCH_DIR when it is set and not empty, else zvedoc_bench under
// the system temporary folder; every data, copy and settings path here starts from it.
QString benchRoot()
{
    static const QString root = [] {
        const QString fromEnvironment = qEnvironmentVariable("ZV_BENCH_DIR");
        return fromEnvironment.isEmpty() ? QDir::tempPath() + QStringLiteral("/zvedoc_bench") : fromEnvironment;
    }();
    return root;
}

// The value goes into the settings.ini below the bench root, and sync puts it on disk before
// openFolder calls Database::initPaths.
void writeDataPath(const QString &dataPath)
{
    QSettings ini(benchRoot() + QStringLiteral("/cfg/VuDadavaza/settings.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Zvedoc"));
    ini.setValue(QStringLiteral("dataPath"), dataPath);
    ini.endGroup();
    ini.sync();
}

// There are 17 names, and pick walks them from spoId + d, so a record's 15 disciplines never
// repeat a name, and neighbouring records start at different names.
const QStringList disciplines{"Русский язык", "Литература", "Иностранный язык в профессиональной деятельности",
                              "Математика", "Информатика", "Физика", "История России", "Физическая культура",
                              "Обществознание", "География", "Биология", "Химия", "Основы философии",
                              "Охрана труда", "Основы безопасности жизнедеятельности", "Экология",
                              "Психология общения"};
const QStringList rates{"отлично", "хорошо", "удовлетворительно", "зачтено"};

// Wraps n around the list, e.g. pick(rates, 6) gives index 2; n must not be negative.
QString pick(const QStringList &list, int n)
{
    return list.at(n % list.size());
}

// One prepared INSERT with positional marks, reused for every row of its table; after the first
// failure ok stays false and error keeps the message, so later run calls do nothing and the first
// cause is kept.
class Inserter
{
public:
    Inserter(QSqlDatabase &db, const QString &sql) : query(db)
    {
        // A failed prepare keeps the SQL beside the driver's text, to show which statement could
        // not be prepared.
        ok = query.prepare(sql);
        if (!ok)
            error = query.lastError().text() + QLatin1Char(' ') + sql;
    }

    bool run(const QVariantList &values)
    {
        if (!ok)
            return false;
        // Values bind by position in the order of the ? marks; the literals written into the SQL
        // take no place.
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ok = query.exec();
        if (!ok)
            error = query.lastError().text();
        return ok;
    }

    bool ok;
    QString error;

private:
    QSqlQuery query;
};

// The seven statements one record needs, prepared once on the generating connection before any row
// is written.
struct Inserters
{
    explicit Inserters(QSqlDatabase &db)
        : document(db, "INSERT INTO SpoDocuments (spoId, isTemplate, isDuplicate, isExcellent, qual, programType, "
                       "professionCode, professionName, fio1, fio2, fio3, decisionDate, number, regNumber, "
                       "issueDate, birthDate, comment, totalCount, attestationTotalCount, practiceTotalCount, "
                       "previousEducation, serial, additionNumber, additionSerial, protocolNumber, customTotals, "
                       "exam1, exam2, exam3, exam4, editDate) "
                       "VALUES (?,0,0,?,?,1,?,?,?,?,?,?,?,?,?,?,'',?,?,?,?,?,?,?,?,0,'2','','1.1','85',?)"),
          frdo(db, "INSERT INTO SpoFrdo (spoId, sexIsMale, StateDuplicate, birthDateFrdo, YearElistment, YearFinish, "
                   "issueDateFrdo, EducationLevel, snils, ProfessionCodeFrdo, ProfessionNameFrdo, regNumberFrdo, "
                   "docSerial, docNumber, docName, docType, Oksm, StudyFormat, FinanceSource) "
                   "VALUES (?,?,0,?,?,?,?,'Среднее профессиональное образование',?,?,?,?,?,?,"
                   "'Диплом о среднем профессиональном образовании','Диплом','643','Очная','Бюджет')"),
          discipline(db, "INSERT INTO DisciplineDetails (spoId, disciplineName, disciplineCount, "
                         "disciplineCountAudit, disciplineRate) VALUES (?,?,?,?,?)"),
          module(db, "INSERT INTO ModuleDetails (moduleId, spoId, moduleName, moduleCount, moduleCountAudit, "
                     "moduleRate, moduleExamCount) VALUES (?,?,?,?,?,?,12)"),
          dm(db, "INSERT INTO DMDetails (spoId, moduleId, dmName, dmCount, dmCountAudit, dmRate) "
                 "VALUES (?,?,?,?,?,?)"),
          practice(db, "INSERT INTO PracticeDetails (spoId, practiceName, practiceCount, practiceRate) "
                       "VALUES (?,'Производственная практика',?,?)"),
          attestation(db, "INSERT INTO AttestationDetails (spoId, attestationName, attestationRate) "
                          "VALUES (?,'Защита выпускной квалификационной работы',?)")
    {
    }

    // The first failure in declaration order, or an empty string while every statement has
    // succeeded; generate checks it before each record.
    QString error() const
    {
        for (const Inserter *i : {&document, &frdo, &discipline, &module, &dm, &practice, &attestation})
            if (!i->ok)
                return i->error;
        return QString();
    }

    Inserter document, frdo, discipline, module, dm, practice, attestation;
};

// Writes one graduate's whole record, 25 rows: the document, its registry row, 15 disciplines, 2
// modules with 2 sub-disciplines each, one practice and one attestation. Each insert runs only
// while every earlier one succeeded.
bool insertRecord(Inserters &in, int spoId, const BenchPerson &person)
{
    // Seven-digit zero-padded spoId, e.g. 42 gives 0000042; it serves as the diploma number, the
    // supplement number and the registry's document number.
    const QString number = QStringLiteral("%1").arg(spoId, 7, 10, QLatin1Char('0'));
    const QString year = QString::number(person.graduationYear);
    const QString issueDate = QStringLiteral("%1-%2-%3")
                                  .arg(year)
                                  .arg(person.issueMonth, 2, 10, QLatin1Char('0'))
                                  .arg(person.issueDay, 2, 10, QLatin1Char('0'));
    // Birth is 19 to 21 years before graduation, with a month of 1 to 12 and a day of 1 to 28, so
    // every date exists; e.g. spoId 30 gives year Y−19, month 07, day 03.
    const QString birthDate = QStringLiteral("%1-%2-%3")
                                  .arg(person.graduationYear - 19 - spoId % 3)
                                  .arg(1 + spoId % 12, 2, 10, QLatin1Char('0'))
                                  .arg(1 + spoId % 28, 2, 10, QLatin1Char('0'));
    // Register numbers run 1 to 4000 and then repeat within a year, e.g. spoId 4001 gives
    // 2-<year>.
    const QString regNumber = QStringLiteral("%1-%2").arg(spoId % 4000 + 1).arg(year);
    // BenchPerson's profession is null by default, so the person must come from BenchPeople with
    // one set.
    const BenchProfession &profession = *person.profession;
    // Every tenth spoId is marked excellent; the decision date is 10 June of the graduation year,
    // and the edit date repeats the issue date.
    bool ok = in.document.run({spoId, spoId % 10 == 0 ? 1 : 0, profession.qualification, profession.code,
                               profession.name, person.surname, person.name, person.patronymic,
                               year + "-06-10", number, regNumber, issueDate, birthDate, "3 года 10 месяцев",
                               "6 нед.", "22 нед.", "основное общее образование, " + QString::number(person.graduationYear - 4),
                               "112404", number, "112404", QString::number(1 + spoId % 40), issueDate});
    // Enrolment is four years before graduation, the same year the previous-education text names;
    // the snils value differs only in its last two digits, spoId mod 100.
    ok = ok && in.frdo.run({spoId, person.male ? 1 : 0, birthDate, QString::number(person.graduationYear - 4), year,
                            issueDate, QStringLiteral("123-456-789 %1").arg(spoId % 100, 2, 10, QLatin1Char('0')),
                            profession.code, profession.name, regNumber, "112404", number});
    // Discipline d gets 36 + 6d hours, 30 + 6d of them in class; spoId 1 starts at the list's
    // second name.
    for (int d = 0; ok && d < BenchDatabase::disciplinesPerRecord; ++d)
        ok = in.discipline.run({spoId, pick(disciplines, spoId + d), QString::number(36 + 6 * d),
                                QString::number(30 + 6 * d), pick(rates, spoId + d)});
    for (int m = 0; ok && m < 2; ++m) {
        // Ids stay unique across the file because each record owns exactly two: 2·spoId − 1 and
        // 2·spoId, e.g. spoId 3 gives 5 and 6.
        const int moduleId = 2 * (spoId - 1) + m + 1;
        ok = in.module.run({moduleId, spoId, QStringLiteral("ПМ.0%1 Профессиональный модуль %1").arg(m + 1),
                            400 - 20 * m, 300 - 20 * m, pick(rates, spoId + m)});
        for (int k = 0; ok && k < 2; ++k)
            ok = in.dm.run({spoId, moduleId, QStringLiteral("МДК.0%1.0%2 Междисциплинарный курс").arg(m + 1).arg(k + 1),
                            200 - 10 * k, 150 - 10 * k, pick(rates, spoId + k)});
    }
    ok = ok && in.practice.run({spoId, "22 нед.", pick(rates, spoId)});
    ok = ok && in.attestation.run({spoId, pick(rates, spoId + 1)});
    return ok;
}

}

void BenchDatabase::isolateFolders()
{
    TestEnvironment::useFoldersBelow(benchRoot());
}

QString BenchDatabase::folderFor(int records)
{
    // E.g. 1000 records give <root>/data-1000-v2, so raising generatorVersion gives every size a
    // new folder and leaves the old files unused.
    return benchRoot() + QStringLiteral("/data-%1-v%2").arg(records).arg(generatorVersion);
}

QString BenchDatabase::ensure(int records)
{
    const QString folder = folderFor(records);
    const QString databasePath = folder + QStringLiteral("/Zvedoc.db");
    // An existing Zvedoc.db counts as complete, since it only ever appears through the rename
    // below.
    if (QFile::exists(databasePath))
        return folder;
    QDir().mkpath(folder);
    // A leftover .part from an interrupted run is deleted, so generation starts with no file at
    // that path.
    const QString partPath = databasePath + QStringLiteral(".part");
    QFile::remove(partPath);
    QElapsedTimer timer;
    timer.start();
    // An empty folder name reports failure, and the partial file is deleted whether generate or
    // the rename failed.
    if (!generate(partPath, records) || !QFile::rename(partPath, databasePath)) {
        QFile::remove(partPath);
        return QString();
    }
    std::fprintf(stderr, "Generated %d records in %.1f s: %s\n", records, timer.elapsed() / 1000.0,
                 qPrintable(databasePath));
    return folder;
}

bool BenchDatabase::generate(const QString &databasePath, int records)
{
    // An empty string means the file and its tables were made.
    const QString createError = Database::createDb(databasePath);
    if (!createError.isEmpty()) {
        std::fprintf(stderr, "Cannot create %s: %s\n", qPrintable(databasePath), qPrintable(createError));
        return false;
    }
    NamedConnection connection(QStringLiteral("bench_generate"), databasePath);
    if (!connection.open())
        return false;
    QSqlDatabase &db = connection.db();
    // Journal and syncing are off for speed; a crash can only spoil the .part file, which ensure
    // deletes on the next attempt.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode = OFF"));
    QSqlQuery(db).exec(QStringLiteral("PRAGMA synchronous = OFF"));
    // All records go in one transaction, which is committed only when every insert succeeded.
    if (!db.transaction())
        return false;
    QString error;
    {
        Inserters inserters(db);
        BenchPeople people;
        // The error is checked before each record, so generation stops after the first record
        // whose insert failed.
        for (int spoId = 1; spoId <= records && inserters.error().isEmpty(); ++spoId)
            insertRecord(inserters, spoId, people.next());
        error = inserters.error();
    }
    // A failed insert or commit rolls everything back, printing both the inserter's message and
    // the driver's.
    if (!error.isEmpty() || !db.commit()) {
        std::fprintf(stderr, "Generating failed: %s %s\n", qPrintable(error), qPrintable(db.lastError().text()));
        db.rollback();
        return false;
    }
    return true;
}

// Returns at once when this size is open and Database still has an instance; a size of 0 never
// matches after close, since records start at 1.
bool BenchDatabase::open(int records)
{
    if (openRecords == records && Database::instance())
        return true;
    const QString folder = ensure(records);
    if (folder.isEmpty())
        return false;
    if (!openFolder(folder))
        return false;
    // Set only after success; openFolder's close has already put it at 0.
    openRecords = records;
    return true;
}

// close comes first, releasing the open database; the settings then name the new folder before
// Database re-reads its paths and initialises.
bool BenchDatabase::openFolder(const QString &folder)
{
    close();
    writeDataPath(folder);
    Database::initPaths();
    return Database::init() && Database::instance();
}

// The copy lives in copy-<records>, away from the kept file; openRecords stays 0, so a later open
// of the same size reopens the kept file.
bool BenchDatabase::openCopy(int records)
{
    const QString folder = ensure(records);
    if (folder.isEmpty())
        return false;
    // The copy from an earlier openCopy may be the open database, so it is released before that
    // file is replaced.
    close();
    const QString copyFolder = benchRoot() + QStringLiteral("/copy-%1").arg(records);
    QDir().mkpath(copyFolder);
    const QString copyPath = copyFolder + QStringLiteral("/Zvedoc.db");
    // QFile::copy does not overwrite, so an earlier copy is removed first.
    QFile::remove(copyPath);
    if (!QFile::copy(folder + QStringLiteral("/Zvedoc.db"), copyPath))
        return false;
    return openFolder(copyFolder);
}

void BenchDatabase::close()
{
    Database::release();
    openRecords = 0;
}

// E.g. 1000 records give 501 and 1 gives 1, always within 1..records when records is at least 1.
int BenchDatabase::middleRecord(int records)
{
    return records / 2 + 1;
}
