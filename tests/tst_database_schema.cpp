// The tables of a newly created database file, as stored by SQLite.
#include "database/database.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QApplication>
#include <QSqlQuery>
#include <QtTest>

// QtTest runs initTestCase before the other private slots and cleanupTestCase after them, so every
// test function reads the one database file created by Database::init and no test writes to it.
class TestDatabaseSchema : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fileHasExactlyTheRegisteredTables();
    void columnsInOrderWithTypes_data();
    void columnsInOrderWithTypes();
    void createTableTextAsStored_data();
    void createTableTextAsStored();
    void sixViewsAreCreated();
    void registryIsIteratedByName();
};

void TestDatabaseSchema::initTestCase()
{
    // The data folder is made fresh first so that the file cannot exist yet, and the checks around
    // init show that init itself creates the file.
    TestEnvironment::instance()->useFreshDataFolder();
    QVERIFY(!QFile::exists(Database::databaseFilePath()));
    QVERIFY(Database::init());
    QVERIFY(QFile::exists(Database::databaseFilePath()));
}

void TestDatabaseSchema::cleanupTestCase()
{
    // Runs once after the last test function.
    Database::release();
}

void TestDatabaseSchema::fileHasExactlyTheRegisteredTables()
{
    // Names starting with sqlite_ are SQLite's internal tables, such as sqlite_sequence, which
    // AUTOINCREMENT keys create, so only application tables remain. ORDER BY uses SQLite's default
    // binary collation, so 'M' (0x4D) sorts before 'i' (0x69) and "DMDetails" comes before
    // "DisciplineDetails".
    const QStringList tables = SqlHelpers::column("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name");
    QCOMPARE(tables, QStringList({"AttestationDetails", "Bosses", "CourseworkDetails", "DMDetails",
                                  "DisciplineDetails", "ModuleDetails", "PracticeDetails",
                                  "ProductionPracticeDetails", "SpoDocuments", "SpoFrdo",
                                  "StudyPracticeDetails", "Variables"}));
    int columns = 0;
    for (const QString &table : tables)
        columns += SqlHelpers::column(QString("SELECT name FROM pragma_table_info('%1')").arg(table)).size();
    QCOMPARE(columns, 127);
}

// Columns as "name type", a trailing "!" for NOT NULL; the first one is the key.
void TestDatabaseSchema::columnsInOrderWithTypes_data()
{
    // Each row gives one table and its expected columns in the format described above.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("SpoDocuments") << "SpoDocuments"
        << "spoId INTEGER!, isTemplate INTEGER, isDuplicate INTEGER, isExcellent INTEGER, qual TEXT, "
           "programType INTEGER, professionCode TEXT, professionName TEXT, fio1 TEXT, fio2 TEXT, fio3 TEXT, "
           "decisionDate TEXT, number TEXT, regNumber TEXT, issueDate TEXT, birthDate TEXT, comment TEXT, "
           "editDate TEXT, totalCount TEXT, attestationTotalCount TEXT, practiceTotalCount TEXT, "
           "previousEducation TEXT, additionNumber TEXT, serial TEXT, additionSerial TEXT, deductionDate TEXT, "
           "deductionNumber TEXT, protocolNumber TEXT, customTotals INTEGER, customTotalCount INTEGER, "
           "customAuditCount INTEGER, exam1 TEXT, exam2 TEXT, exam3 TEXT, exam4 TEXT";
    QTest::newRow("PracticeDetails") << "PracticeDetails"
        << "pracId INTEGER!, spoId INTEGER!, practiceName TEXT, practiceCount INTRGER, practiceRate TEXT";
    QTest::newRow("DisciplineDetails") << "DisciplineDetails"
        << "discId INTEGER!, spoId INTEGER!, disciplineName TEXT, disciplineCount INTRGER, "
           "disciplineCountAudit INTRGER, disciplineRate TEXT";
    QTest::newRow("CourseworkDetails") << "CourseworkDetails"
        << "cwId INTEGER!, spoId INTEGER!, cwName TEXT, cwRate TEXT";
    QTest::newRow("AttestationDetails") << "AttestationDetails"
        << "attId INTEGER!, spoId INTEGER!, attestationName TEXT, attestationRate TEXT";
    QTest::newRow("ModuleDetails") << "ModuleDetails"
        << "moduleId INTEGER!, spoId INTEGER!, moduleName TEXT, moduleCount INTEGER, moduleCountAudit INTEGER, "
           "moduleRate TEXT, moduleExamCount INTEGER";
    QTest::newRow("DMDetails") << "DMDetails"
        << "dmId INTEGER!, spoId INTEGER!, moduleId INTEGER!, dmName TEXT, dmCount INTEGER, dmCountAudit INTEGER, "
           "dmRate TEXT";
    // Variables has no "!" marks, because its key column is stored without NOT NULL (see the
    // CREATE text in createTableTextAsStored_data).
    QTest::newRow("Variables") << "Variables" << "Name TEXT, Value TEXT";
    QTest::newRow("Bosses") << "Bosses" << "bossId INTEGER!, bossFio TEXT";
    QTest::newRow("SpoFrdo") << "SpoFrdo"
        << "spoId INTEGER!, sexIsMale INTEGER, StateDuplicate INTEGER, birthDateFrdo TEXT, YearElistment TEXT, "
           "YearFinish TEXT, issueDateFrdo TEXT, EducationLevel TEXT, beginDate TEXT, endDate TEXT, snils TEXT, "
           "ProfessionCodeFrdo TEXT, ProfessionNameFrdo TEXT, regNumberFrdo TEXT, docSerial TEXT, docNumber TEXT, "
           "docName TEXT, docType TEXT, docNameOrig TEXT, docSerialOrig TEXT, docNumberOrig TEXT, "
           "regNumberOrig TEXT, issueDateOrig TEXT, fio1orig TEXT, fio2orig TEXT, fio3orig TEXT, frdo15 TEXT, "
           "frdo16 TEXT, frdo18 TEXT, frdo19 TEXT, Oksm TEXT, StudyFormat TEXT, StudyFormatStop TEXT, "
           "FinanceSource TEXT, frdo20 TEXT, frdo21 TEXT, frdo22 TEXT, frdo23 TEXT, frdo24 TEXT, frdo25 TEXT, "
           "frdo26 TEXT, frdo27 TEXT, frdo28 TEXT, frdo29 TEXT, frdo30 TEXT";
    QTest::newRow("StudyPracticeDetails") << "StudyPracticeDetails"
        << "studyId INTEGER!, spoId INTEGER!, studyName1 TEXT, studyName2 TEXT, studyName3 TEXT";
    QTest::newRow("ProductionPracticeDetails") << "ProductionPracticeDetails"
        << "prodId INTEGER!, spoId INTEGER!, prodName1 TEXT, prodName2 TEXT, prodName3 TEXT";
}

void TestDatabaseSchema::columnsInOrderWithTypes()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    QStringList stored;
    QString key;
    // "notnull" is quoted because NOTNULL is an SQL keyword. Ordering by cid gives declaration
    // order, which the joined string must match exactly.
    QSqlQuery query(QString("SELECT name, type, \"notnull\", pk FROM pragma_table_info('%1') ORDER BY cid").arg(table));
    while (query.next()) {
        // Builds entries such as "spoId INTEGER!" from a column declared INTEGER NOT NULL. The
        // type is the declared type text exactly as stored.
        stored << query.value(0).toString() + " " + query.value(1).toString()
                      + (query.value(2).toInt() ? "!" : "");
        // pk is 1 for the first primary-key column and 0 for columns outside the key, so key ends
        // up as that column's name or stays empty if the table has no key.
        if (query.value(3).toInt() == 1)
            key = query.value(0).toString();
    }
    QCOMPARE(stored.join(", "), columns);
    // section takes the text before the first space, for example "spoId" from "spoId INTEGER!,
    // ...". This requires the key to be the first column listed.
    QCOMPARE(key, columns.section(' ', 0, 0));
}

void TestDatabaseSchema::createTableTextAsStored_data()
{
    // Each row pairs a table with the full CREATE statement expected in sqlite_master.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sql");
    // The expected text includes the double space before UNIQUE and the space before each comma
    // and the closing parenthesis, because the comparison is exact.
    QTest::newRow("text key without constraint") << "Variables"
        << "CREATE TABLE 'Variables' ('Name' TEXT PRIMARY KEY  UNIQUE, 'Value' TEXT )";
    QTest::newRow("integer key") << "Bosses"
        << "CREATE TABLE 'Bosses' ('bossId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, 'bossFio' TEXT )";
    QTest::newRow("INTRGER count") << "PracticeDetails"
        << "CREATE TABLE 'PracticeDetails' ('pracId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, "
           "'spoId' INTEGER NOT NULL, 'practiceName' TEXT , 'practiceCount' INTRGER , 'practiceRate' TEXT )";
    QTest::newRow("two INTRGER counts") << "DisciplineDetails"
        << "CREATE TABLE 'DisciplineDetails' ('discId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, "
           "'spoId' INTEGER NOT NULL, 'disciplineName' TEXT , 'disciplineCount' INTRGER , "
           "'disciplineCountAudit' INTRGER , 'disciplineRate' TEXT )";
    QTest::newRow("two links") << "DMDetails"
        << "CREATE TABLE 'DMDetails' ('dmId' INTEGER PRIMARY KEY AUTOINCREMENT UNIQUE NOT NULL, "
           "'spoId' INTEGER NOT NULL, 'moduleId' INTEGER NOT NULL, 'dmName' TEXT , 'dmCount' INTEGER , "
           "'dmCountAudit' INTEGER , 'dmRate' TEXT )";
}

void TestDatabaseSchema::createTableTextAsStored()
{
    QFETCH(QString, table);
    QFETCH(QString, sql);
    // sqlite_master.sql keeps the CREATE TABLE text as it was submitted, so any change to spacing,
    // quoting or type spelling in the creating code makes this fail. Wrapping sql in a one-element
    // list also checks that exactly one object has that name.
    QCOMPARE(SqlHelpers::column(QString("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table)), QStringList(sql));
}

void TestDatabaseSchema::sixViewsAreCreated()
{
    // Views are listed in the same binary-collation order as the tables above.
    QCOMPARE(SqlHelpers::column("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"),
             QStringList({"ViewSpoCourseworks", "ViewSpoDMs", "ViewSpoDetails", "ViewSpoDocuments",
                          "ViewSpoModules", "ViewSpoTotals"}));
    const QMap<QString, QString> columns{
        {"ViewSpoDocuments", "spoId fio issueDate number regNumber professionName editDate"},
        {"ViewSpoCourseworks", "spoId cwName cwRate"},
        {"ViewSpoModules", "spoId moduleName moduleRate"},
        {"ViewSpoDMs", "spoId dmName dmCount dmCountAudit dmRate"},
        {"ViewSpoTotals", "spoId totalCount_ auditCount_"},
        {"ViewSpoDetails", "spoId col1 col2 col3"}};
    // Each value lists the view's columns in order, separated by single spaces, matching join('
    // ').
    for (auto it = columns.cbegin(); it != columns.cend(); ++it)
        QCOMPARE(SqlHelpers::column(QString("SELECT name FROM pragma_table_info('%1')").arg(it.key())).join(' '), it.value());
}

void TestDatabaseSchema::registryIsIteratedByName()
{
    // The registry's key order must be case-sensitive and code-unit based. "AttestationDetails"
    // comes first, and "DMDetails" sits directly before "DisciplineDetails" because 'M' sorts
    // before 'i'.
    QStringList names = Database::tables().keys();
    QCOMPARE(names.first(), QString("AttestationDetails"));
    QCOMPARE(names.indexOf("DMDetails") + 1, names.indexOf("DisciplineDetails"));
    // SpoFrdo is the registry entry marked with isAdditionalTable, and ModuleDetails is not.
    QCOMPARE(Database::tables().value("SpoFrdo").isAdditionalTable, true);
    QCOMPARE(Database::tables().value("ModuleDetails").isAdditionalTable, false);
}

ZV_TEST_MAIN(TestDatabaseSchema)
#include "tst_database_schema.moc"
