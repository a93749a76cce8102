/*
 * Tests documentFeed, which fills a ReportPage with named variables and detail models for one
 * stored document record, and the shortName and dateInWords helpers whose results appear in those
 * variables. initTestCase seeds three records (one full, one sparse with mixed date texts, one
 * holding only its id), their detail rows and the global variables. Each test then feeds a fresh
 * page and compares variables or model rows with expected text. HideZeroInDate is a shared setting
 * that some tests write, so cleanup removes it after every test function and data row, which
 * returns later tests to the default.
 */
#include "ZvReport/reportpage.h"
#include "database/database.h"
#include "print/documentfeed.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

// Each slot is a Qt Test case. A slot ending in _data supplies rows to the slot of the same name,
// and QFETCH reads each row by column name.
class DocumentFeedTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void variables_data();
    void variables();
    void hideZeroInDate();
    void detailModelsFollowTheViews_data();
    void detailModelsFollowTheViews();
    void sampleModeTakesFirstRecordWithoutRows();
    void sampleModeOnEmptyTable();
    void missingRecordIsReported();
    void batchKeepsEveryRecordApart();
    void shortNames_data();
    void shortNames();
    void datesInWords_data();
    void datesInWords();

private:
    static void run(const QString &sql);
};

namespace {
// Record ids seeded in initTestCase: the first has every field filled, the second leaves many
// fields blank or odd, and the third has only its id.
const int ivanov = 1;
const int petrov = 2;
const int emptyRecord = 3;
}

// Fails the current test with the database's message when SqlHelpers::run returns non-empty error
// text. QVERIFY2 returns only from this helper, so the calling test goes on after a failed
// statement.
void DocumentFeedTest::run(const QString &sql)
{
    const QString error = SqlHelpers::run(sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void DocumentFeedTest::initTestCase()
{
    // The database must be open before the inserts below, and the ids in the anonymous namespace
    // refer to the three SpoDocuments rows inserted next.
    QVERIFY(Database::init());
    // The full record fills every column the feed reads, with ISO dates, isDuplicate and
    // isExcellent set and programType 1, which variables_data expects to read as the specialty
    // wording.
    run("INSERT INTO SpoDocuments (spoId, isTemplate, isDuplicate, isExcellent, qual, programType, professionCode, "
        "professionName, fio1, fio2, fio3, decisionDate, number, regNumber, issueDate, birthDate, comment, "
        "totalCount, attestationTotalCount, practiceTotalCount, previousEducation, serial, exam1, exam2, exam3, "
        "exam4) VALUES (1, 0, 1, 1, 'Программист', 1, '09.02.07', 'Информационные системы и программирование', "
        "'Иванов', 'Пётр', 'Сергеевич', '2023-06-20', '0001234', '125', '2023-06-30', '2003-06-05', "
        "'Демонстрационный экзамен сдан', '3 года 10 месяцев', '6 нед.', '22 нед.', "
        "'основное общее образование', '112404', '2', 'ООО «Ромашка»', '1.1', '85')");
    // The sparse record mixes date texts: issueDate empty, birthDate as dd.MM.yyyy, and
    // decisionDate as a bare number that the sparse rows expect to read as 15 March 2023.
    run("INSERT INTO SpoDocuments (spoId, programType, isExcellent, fio1, fio2, number, issueDate, birthDate, "
        "decisionDate) VALUES (2, 0, 0, 'Петров', 'Иван', '0004321', '', '05.06.2003', '45000')");
    // A record with no field but its id. missingRecordIsReported expects it still to feed, with a
    // full name of two blanks.
    run("INSERT INTO SpoDocuments (spoId) VALUES (3)");

    // Record 1 gets two disciplines and record 2 one, so the two records differ in their detail
    // rows, which batchKeepsEveryRecordApart relies on.
    run("INSERT INTO DisciplineDetails (spoId, disciplineName, disciplineCount, disciplineRate) VALUES "
        "(1, 'Русский язык', '78', 'отлично'), (1, 'Математика', '234', 'хорошо'), (2, 'История', '36', 'зачтено')");
    // moduleId 1 is what links the DMDetails row below to this module.
    run("INSERT INTO ModuleDetails (moduleId, spoId, moduleName, moduleCount, moduleRate) VALUES "
        "(1, 1, 'ПМ.01 Разработка модулей', 300, 'отлично')");
    run("INSERT INTO DMDetails (spoId, moduleId, dmName, dmCount, dmRate) VALUES "
        "(1, 1, 'МДК.01.01 Разработка программных модулей', 200, 'отлично')");
    run("INSERT INTO PracticeDetails (spoId, practiceName, practiceCount, practiceRate) VALUES "
        "(1, 'Учебная практика', '4 нед.', 'зачтено')");
    run("INSERT INTO AttestationDetails (spoId, attestationName, attestationRate) VALUES "
        "(1, 'Защита дипломного проекта', 'отлично')");
    run("INSERT INTO CourseworkDetails (spoId, cwName, cwRate) VALUES (1, 'Разработка базы данных', 'отлично')");
    run("INSERT INTO StudyPracticeDetails (spoId, studyName1) VALUES (1, 'Учебная практика по ПМ.01')");
    run("INSERT INTO ProductionPracticeDetails (spoId, prodName1) VALUES (1, 'Производственная практика')");

    // Global variables appear on the page under other names, for example Boss_1 as Boss1 and in
    // short form as Boss1_short, and OrgName_1 as OrgName.
    Database::setVariable(QStringLiteral("Boss_1"), QStringLiteral("Сидоров Алексей Иванович"));
    Database::setVariable(QStringLiteral("Boss_2"), QStringLiteral("Кузнецова"));
    Database::setVariable(QStringLiteral("City"), QStringLiteral("Вологда"));
    Database::setVariable(QStringLiteral("OrgName_1"), QStringLiteral("БПОУ «Колледж связи»"));
    Database::setVariable(QStringLiteral("RegionCode"), QStringLiteral("35"));
}

// Runs after every test function and every data row. Removing the key returns date formatting to
// its default, which keeps the leading zero of the day.
void DocumentFeedTest::cleanup()
{
    Database::dataSettings()->remove(QStringLiteral("HideZeroInDate"));
}

// One row per record and variable. The name is the variable as the page lists it, and the expected
// text is what both variable() and $V{} replacement must give.
void DocumentFeedTest::variables_data()
{
    QTest::addColumn<int>("sqlDocId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Expectations for the full record. Several are built from more than one field. Full_Name
    // joins the three name parts with blanks, and Full_Name_short keeps the surname and initials.
    // qr_text joins the name, the serial and number, the issue date and the four exam fields with
    // fixed wording. reg_Number and Reg_Number both give regNumber.
    const QList<QPair<QString, QString>> first = {
        {"Last_Name", "Иванов"},
        {"First_Name", "Пётр"},
        {"Middle_Name", "Сергеевич"},
        {"Full_Name", "Иванов Пётр Сергеевич"},
        {"Full_Name_short", "Иванов П.С."},
        {"Number", "0001234"},
        {"reg_Number", "125"},
        {"Reg_Number", "125"},
        {"decision_Date", "20 июня 2023"},
        {"decision_Date_digit", "20.06.2023"},
        {"Issue_Out", "30 июня 2023"},
        {"Issue_Out_digit", "30.06.2023"},
        {"Issue_Out_year", "2023"},
        {"birth", "05 июня 2003"},
        {"birth_digit", "05.06.2003"},
        {"profession_Code", "09.02.07"},
        {"profession_Name", "Информационные системы и программирование"},
        {"qual", "Программист"},
        {"program_Type", "специальности"},
        {"previous_Education", "основное общее образование"},
        {"total_Count", "3 года 10 месяцев"},
        {"attestation_Total_Count", "6 нед."},
        {"practice_Total_Count", "22 нед."},
        {"comment", "Демонстрационный экзамен сдан"},
        {"text_for_addition", "о среднем профессиональном образовании<br>с отличием"},
        {"is_excellent", "с отличием"},
        {"is_duplicate", "ДУБЛИКАТ"},
        {"number_s", "112404"},
        {"exam1", "2"},
        {"exam2", "ООО «Ромашка»"},
        {"exam3", "1.1"},
        {"exam4", "85"},
        {"qr_text", "Иванов Пётр Сергеевич | 112404 0001234 | 30.06.2023 | профильный уровень | ООО «Ромашка» | "
                    "КОД 1.1 | результат: 85 из 100 баллов"},
        {"Boss1_short", "Сидоров А.И."},
        {"Boss1", "Сидоров Алексей Иванович"},
        {"Boss2_short", "Кузнецова"},
        {"Boss2", "Кузнецова"},
        {"City", "Вологда"},
        {"OrgName", "БПОУ «Колледж связи»"},
        {"RegionCode", "35"},
    };
    // The variable's name goes into the row name so that a failure names the variable. qPrintable
    // is needed because addRow takes a printf-style format.
    for (const auto &pair : first)
        QTest::addRow("full record: %s", qPrintable(pair.first)) << ivanov << pair.first << pair.second;

    // Expectations for the sparse record. A missing middle name leaves a trailing blank in
    // Full_Name and a single initial in the short form. The empty issue date empties all three
    // issue variables. programType 0 gives the profession wording. Unset flags give empty text,
    // and qr_text keeps its separators around the empty parts.
    const QList<QPair<QString, QString>> second = {
        {"Middle_Name", ""},
        {"Full_Name", "Петров Иван "},
        {"Full_Name_short", "Петров И."},
        {"birth", "05 июня 2003"},
        {"birth_digit", "05.06.2003"},
        {"decision_Date", "15 марта 2023"},
        {"Issue_Out", ""},
        {"Issue_Out_digit", ""},
        {"Issue_Out_year", ""},
        {"program_Type", "профессии"},
        {"text_for_addition", "о среднем профессиональном образовании"},
        {"is_excellent", ""},
        {"is_duplicate", ""},
        {"qr_text", "Петров Иван  | 0004321 | "},
    };
    for (const auto &pair : second)
        QTest::addRow("sparse record: %s", qPrintable(pair.first)) << petrov << pair.first << pair.second;
}

// Checks each variable three ways: it must be listed under its lower-case name, variable() must
// read it with the name as written, and it must be substituted into a $V{ } placeholder written in
// upper case with blanks inside the braces. So lookup is expected to ignore both case and those
// blanks.
void DocumentFeedTest::variables()
{
    QFETCH(int, sqlDocId);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    ReportPage page;
    // true fills the detail models. The sample-mode tests below pass false and expect every model
    // to be empty.
    QVERIFY(documentFeed(&page, sqlDocId, true));
    QVERIFY2(page.variables().contains(name.toLower()), qPrintable(name));
    QCOMPARE(page.variable(name).toString(), expected);
    QCOMPARE(page.replaceVariables(QStringLiteral("$V{ %1 }").arg(name.toUpper())), expected);
}

// With HideZeroInDate set, the day in the word form loses its leading zero (5, not 05), while the
// digit form keeps it and a two-digit day such as 30 is unchanged. cleanup removes the setting
// afterwards.
void DocumentFeedTest::hideZeroInDate()
{
    Database::dataSettings()->setValue(QStringLiteral("HideZeroInDate"), true);
    ReportPage page;
    QVERIFY(documentFeed(&page, ivanov, true));
    QCOMPARE(page.variable(QStringLiteral("birth")).toString(), QStringLiteral("5 июня 2003"));
    QCOMPARE(page.variable(QStringLiteral("birth_digit")).toString(), QStringLiteral("05.06.2003"));
    QCOMPARE(page.variable(QStringLiteral("Issue_Out")).toString(), QStringLiteral("30 июня 2023"));
}

// Each row names a detail model the page exposes, one of its columns, and the ORDER BY its rows
// are expected to follow. An empty order means the table's or view's own row order.
void DocumentFeedTest::detailModelsFollowTheViews_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("order");

    QTest::newRow("hours") << "ViewSpoDetails" << "col1" << "";
    QTest::newRow("course works") << "ViewSpoCourseworks" << "cwName" << "";
    QTest::newRow("production practice") << "ProductionPracticeDetails" << "prodName1" << " ORDER BY prodId";
    QTest::newRow("study practice") << "StudyPracticeDetails" << "studyName1" << " ORDER BY studyId";
}

// The expected values are read straight from the same table or view and column for record 1, so
// the page's model must hold the same rows in the same order. Columns are found by header text
// because the headers are expected to be the query's column names.
void DocumentFeedTest::detailModelsFollowTheViews()
{
    QFETCH(QString, model);
    QFETCH(QString, column);
    QFETCH(QString, order);

    ReportPage page;
    QVERIFY(documentFeed(&page, ivanov, true));
    QAbstractItemModel *rows = page.model(model);
    QVERIFY(rows);
    const QStringList expected =
        SqlHelpers::column(QStringLiteral("SELECT %1 FROM %2 WHERE spoId = 1%3").arg(column, model, order));
    // An empty expectation would let the comparison pass with an empty model, so every model
    // listed must have seeded rows for record 1.
    QVERIFY(!expected.isEmpty());
    int columnIndex = -1;
    // columnIndex stays -1 when no header matches, and the next check turns that into a failure.
    for (int c = 0; c < rows->columnCount(); ++c)
        if (rows->headerData(c, Qt::Horizontal).toString() == column)
            columnIndex = c;
    QVERIFY2(columnIndex >= 0, "the model's headers are the query's column names");
    QStringList actual;
    for (int r = 0; r < rows->rowCount(); ++r)
        actual << rows->index(r, columnIndex).data().toString();
    QCOMPARE(actual, expected);
}

// Sample mode: id 0 with false still fills variables from the first stored record and from the
// global variables. Every detail model exists but holds no row.
void DocumentFeedTest::sampleModeTakesFirstRecordWithoutRows()
{
    ReportPage page;
    QVERIFY(documentFeed(&page, 0, false));
    QCOMPARE(page.variable(QStringLiteral("Full_Name")).toString(), QStringLiteral("Иванов Пётр Сергеевич"));
    QCOMPARE(page.variable(QStringLiteral("City")).toString(), QStringLiteral("Вологда"));
    for (const char *name : {"ViewSpoDetails", "ViewSpoCourseworks", "ProductionPracticeDetails",
                             "StudyPracticeDetails"}) {
        QVERIFY(page.model(QLatin1String(name)));
        QCOMPARE(page.model(QLatin1String(name))->rowCount(), 0);
    }
}

void DocumentFeedTest::sampleModeOnEmptyTable()
{
    // Moves every record into a temporary table so that SpoDocuments is empty for one feed. The
    // records are put back before any check runs, so a failed check cannot leave the table empty
    // for later tests.
    run("CREATE TEMP TABLE saved AS SELECT * FROM SpoDocuments");
    run("DELETE FROM SpoDocuments");
    ReportPage page;
    const bool filled = documentFeed(&page, 0, false);
    run("INSERT INTO SpoDocuments SELECT * FROM saved");
    run("DROP TABLE saved");

    // Over no record at all the feed still succeeds. The name parts become empty text (Full_Name
    // keeps its two joining blanks), programType falls back to the profession wording, qr_text
    // keeps only its separators, and global variables still come through.
    QVERIFY(filled);
    QCOMPARE(page.variable(QStringLiteral("Full_Name")).toString(), QStringLiteral("  "));
    QCOMPARE(page.variable(QStringLiteral("birth")).toString(), QString());
    QCOMPARE(page.variable(QStringLiteral("program_Type")).toString(), QStringLiteral("профессии"));
    QCOMPARE(page.variable(QStringLiteral("qr_text")).toString(), QStringLiteral("   |  | "));
    QCOMPARE(page.variable(QStringLiteral("OrgName")).toString(), QStringLiteral("БПОУ «Колледж связи»"));
}

// A missing id makes documentFeed return false and leaves the page with no variable and no model.
void DocumentFeedTest::missingRecordIsReported()
{
    ReportPage page;
    QVERIFY(!documentFeed(&page, 77, true));
    QVERIFY(page.variables().isEmpty());
    QVERIFY(page.models().isEmpty());

    // The same page is reused, so the failed feed before must not keep a later one from filling
    // it. An existing but empty record still succeeds.
    QVERIFY(documentFeed(&page, emptyRecord, true));
    QCOMPARE(page.variable(QStringLiteral("Full_Name")).toString(), QStringLiteral("  "));
}

// A batch reuses its statements: each page still gets its own record, its rows stay its own
// after the next record is fed, and a missing record in the middle is still reported.
void DocumentFeedTest::batchKeepsEveryRecordApart()
{
    // The batch object lives across the three feeds below, although the feeds themselves take no
    // batch argument.
    const DocumentFeedBatch batch;
    ReportPage first;
    ReportPage missing;
    ReportPage second;
    QVERIFY(documentFeed(&first, ivanov, true));
    QVERIFY(!documentFeed(&missing, 77, true));
    QVERIFY(documentFeed(&second, petrov, true));

    QCOMPARE(first.variable(QStringLiteral("Last_Name")).toString(), QStringLiteral("Иванов"));
    QCOMPARE(second.variable(QStringLiteral("Last_Name")).toString(), QStringLiteral("Петров"));
    QCOMPARE(second.variable(QStringLiteral("City")).toString(), QStringLiteral("Вологда"));
    for (const char *name : {"ViewSpoDetails", "ViewSpoCourseworks"}) {
        const QString model = QLatin1String(name);
        // Row counts are compared with direct queries for each record, so each page's models must
        // keep their own record's rows even after a later feed.
        QCOMPARE(first.model(model)->rowCount(),
                 SqlHelpers::column(QStringLiteral("SELECT spoId FROM %1 WHERE spoId = 1").arg(model)).size());
        QCOMPARE(second.model(model)->rowCount(),
                 SqlHelpers::column(QStringLiteral("SELECT spoId FROM %1 WHERE spoId = 2").arg(model)).size());
    }
    // If the counts were equal, the checks above could not tell one record's rows from the
    // other's. The seeded detail rows make them differ.
    QVERIFY(first.model(QStringLiteral("ViewSpoDetails"))->rowCount()
            != second.model(QStringLiteral("ViewSpoDetails"))->rowCount());
}

// Expected behaviour of shortName. The first word stays, and the later full words become capital
// initials with dots. Runs of blanks and tabs collapse. With four words the first two stay whole.
// A name whose later words are already initials, or that starts with initials, keeps its form
// apart from the collapsed blanks. A trailing dot on the last word is dropped before shortening.
void DocumentFeedTest::shortNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    QTest::newRow("three words") << "Иванов Пётр Сергеевич" << "Иванов П.С.";
    QTest::newRow("two words") << "Иванов Пётр" << "Иванов П.";
    QTest::newRow("one word") << "Кузнецова" << "Кузнецова";
    QTest::newRow("extra blanks, small letters") << "  иванов \t пётр   сергеевич " << "иванов П.С.";
    QTest::newRow("four words") << "Оглы Мамед Али Гусейн" << "Оглы Мамед А.Г.";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("initials joined") << "Иванов И.И." << "Иванов И.И.";
    QTest::newRow("initials apart") << "Иванов  И. И." << "Иванов И. И.";
    QTest::newRow("one initial") << "Иванов И." << "Иванов И.";
    QTest::newRow("initials first") << "И.И. Иванов" << "И.И. Иванов";
    QTest::newRow("hyphenated initials") << "Дюпон Ж.-Л." << "Дюпон Ж.-Л.";
    QTest::newRow("a word ending in a dot") << "Иванов Пётр Сергеевич." << "Иванов П.С.";
}

void DocumentFeedTest::shortNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(shortName(name), expected);
}

// Each row sets HideZeroInDate itself because dateInWords reads the global setting. An invalid
// QDate gives empty text.
void DocumentFeedTest::datesInWords_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<bool>("hideZero");
    QTest::addColumn<QString>("expected");

    QTest::newRow("january") << QDate(2024, 1, 9) << false << "09 января 2024";
    QTest::newRow("december, two digits") << QDate(1999, 12, 31) << false << "31 декабря 1999";
    QTest::newRow("zero hidden") << QDate(2024, 5, 1) << true << "1 мая 2024";
    QTest::newRow("two digits with zero hidden") << QDate(2024, 11, 15) << true << "15 ноября 2024";
    QTest::newRow("invalid") << QDate() << false << "";
}

void DocumentFeedTest::datesInWords()
{
    QFETCH(QDate, date);
    QFETCH(bool, hideZero);
    QFETCH(QString, expected);
    // Setting the value explicitly, false included, makes each row independent of the rows run
    // before it. cleanup removes the value after each row.
    Database::dataSettings()->setValue(QStringLiteral("HideZeroInDate"), hideZero);
    QCOMPARE(dateInWords(date), expected);
}

// The .moc include is needed because the Q_OBJECT test class is declared in this source file.
ZV_TEST_MAIN(DocumentFeedTest)
#include "tst_documentfeed.moc"
