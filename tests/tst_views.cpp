// The views of views.sql over a small set of documents.
#include "database/database.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QApplication>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

// Test functions run in declaration order against one database, so customTotalsReplaceTheSums
// changes document 1 only after the tests that read its summed totals, and the reopening tests
// come last.
class TestViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void documentListHidesTemplates();
    void totalsSumDecimalCommas_data();
    void totalsSumDecimalCommas();
    void detailsRowsInPrintOrder();
    void detailsOfAnEmptyDocument();
    void customTotalsReplaceTheSums();
    void staleViewIsReplacedAtOpening();
    void oneDocumentIsReadThroughIndexes_data();
    void oneDocumentIsReadThroughIndexes();
    void indexesAreMadeAtOpening();
};

void TestViews::initTestCase()
{
    // The data folder is emptied before Database::init, so the fixture rows land in a database
    // holding nothing else.
    TestEnvironment::instance()->useFreshDataFolder();
    QVERIFY(Database::init());
    QString errorText;
    // The fixture must load fully; on failure the SQL error text becomes the failure message.
    QVERIFY2(SqlHelpers::runSqlFile(QStringLiteral(ZV_FIXTURES_DIR "/views_documents.sql"), &errorText),
             qPrintable(errorText));
}

void TestViews::cleanupTestCase()
{
    // Closes the database after the last test; two tests below also release and reopen it mid-run.
    Database::release();
}

void TestViews::documentListHidesTemplates()
{
    // Document 3 is absent from the list, so the view must leave it out; the double space in
    // document 2's name is expected exactly, so the view must not collapse blanks.
    QCOMPARE(SqlHelpers::textRows("SELECT spoId, fio FROM ViewSpoDocuments ORDER BY spoId"),
             QList<QStringList>({{"1", "Иванов Иван Иванович"},
                                 {"2", "Петрова  Сергеевна"},
                                 {"4", "Сидоров Пётр Ильич"},
                                 {"5", "Козлов Олег Павлович"}}));
    // Every column comes back as text; the number keeps its leading zeros, so it must never pass
    // through an integer.
    QCOMPARE(SqlHelpers::textRows("SELECT issueDate, number, regNumber, professionName, editDate FROM ViewSpoDocuments "
                  "WHERE spoId = 1"),
             QList<QStringList>({{"2024-06-28", "000101", "15", "Сварочное производство", "2024-06-20"}}));
}

void TestViews::totalsSumDecimalCommas_data()
{
    QTest::addColumn<int>("spoId");
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("audit");
    // Hours are text with a decimal comma; 36,5 and 1,5 sum to 38 only if the comma is read as a
    // decimal point rather than ending the number.
    QTest::newRow("disciplines 36,5 + 1,5") << 1 << 38.0 << 32.5;
    QTest::newRow("no disciplines, no modules") << 2 << 0.0 << 0.0;
    QTest::newRow("two disciplines, two modules") << 4 << 360.0 << 290.0;
    QTest::newRow("module with a comma") << 5 << 130.5 << 98.5;
}

void TestViews::totalsSumDecimalCommas()
{
    QFETCH(int, spoId);
    QFETCH(double, total);
    QFETCH(double, audit);
    // The caller owns the returned query; unique_ptr frees it when the row ends.
    std::unique_ptr<QSqlQuery> query(
        Database::query(QString("SELECT totalCount_, auditCount_ FROM ViewSpoTotals WHERE spoId = %1").arg(spoId)));
    QVERIFY(query->next());
    QCOMPARE(query->value(0).toDouble(), total);
    QCOMPARE(query->value(1).toDouble(), audit);
    QVERIFY(!query->value(0).isNull());
    // Each document has exactly one totals row.
    QVERIFY(!query->next());
}

void TestViews::detailsRowsInPrintOrder()
{
    // Cells that do not apply hold the Cyrillic letter х, while the defence row's hours cell holds
    // a Latin x; the two look alike but must not be swapped.
    const QString cyrillicX = QString(QChar(0x0445));
    const QString latinX = "x";
    // Order: disciplines, then each module followed by its МДК rows indented by three spaces, the
    // two totals, then the practice and attestation headings, each followed by its own rows. The
    // doubled backslashes make a cell hold a backslash followed by n, not a line break.
    QCOMPARE(SqlHelpers::textRows("SELECT col1, col2, col3 FROM ViewSpoDetails WHERE spoId = 4"),
             QList<QStringList>({
                 {"Русский язык", "72", "отлично"},
                 {"История", "48", "хорошо"},
                 {"ПМ.01 Подготовка", "150", "отлично"},
                 {"   МДК.01.01 Технология", "90", "отлично"},
                 {"   МДК.01.02 Сборка", "60", "хорошо"},
                 {"ПМ.02 Контроль качества", "90", "хорошо"},
                 {"   МДК.02.01 Дефектоскопия", "90", "хорошо"},
                 {"ВСЕГО часов теоретического обучения:", "120.5", cyrillicX},
                 {"в том числе аудиторных часов:", "100", cyrillicX},
                 {"Практика\\nв том числе:", "4 нед.\\n ", cyrillicX + "\\n "},
                 {"Учебная практика", "2", "хорошо"},
                 {"Производственная практика", "2", "отлично"},
                 {"Государственная итоговая аттестация\\nв том числе:", "6 нед.\\n ", cyrillicX + "\\n "},
                 {"Защита выпускной квалификационной работы", latinX, "отлично"},
             }));
}

void TestViews::detailsOfAnEmptyDocument()
{
    // A document with no disciplines, modules or practice still yields the four fixed totals and
    // heading rows, with zero hours in the totals.
    const QList<QStringList> details = SqlHelpers::textRows("SELECT col1, col2, col3 FROM ViewSpoDetails WHERE spoId = 2");
    QCOMPARE(details.size(), 4);
    // mid(0, 2) compares only the first two columns and leaves the mark column unchecked.
    QCOMPARE(details[0].mid(0, 2), QStringList({"ВСЕГО часов теоретического обучения:", "0"}));
    QCOMPARE(details[1].mid(0, 2), QStringList({"в том числе аудиторных часов:", "0"}));
    QCOMPARE(details[2][0], QString("Практика\\nв том числе:"));
    // The heading carries a literal backslash-n sequence, never a real newline character.
    QVERIFY(!details[2][0].contains('\n'));
    QCOMPARE(details[3][0], QString("Государственная итоговая аттестация\\nв том числе:"));
}

void TestViews::customTotalsReplaceTheSums()
{
    // Before the switch, document 1's total row still shows the summed 38.
    std::unique_ptr<QSqlQuery> sums(Database::query("SELECT col2 FROM ViewSpoDetails WHERE spoId = 1 "
                                                    "AND col1 LIKE 'ВСЕГО%'"));
    QVERIFY(sums->next());
    QCOMPARE(sums->value(0).toDouble(), 38.0);

    // The change stays in the database for the rest of the run; the tests after this one read
    // other documents or none.
    std::unique_ptr<QSqlQuery> custom(Database::query("UPDATE SpoDocuments SET customTotals = 1, "
                                                      "customTotalCount = '40,5', customAuditCount = '33,5' "
                                                      "WHERE spoId = 1"));
    QVERIFY(!custom->lastError().isValid());
    const QList<QStringList> totals = SqlHelpers::textRows("SELECT col2 FROM ViewSpoDetails WHERE spoId = 1 AND col3 = 'х'");
    // With customTotals set, the two rows marked х show the custom strings with the comma turned
    // into a point, in place of the sums.
    QCOMPARE(totals, QList<QStringList>({{"40.5"}, {"33.5"}}));
}

// The check drops every view at opening and views.sql brings them back as written.
void TestViews::staleViewIsReplacedAtOpening()
{
    // Each result is deleted at once because only the side effect is wanted. The replacement view
    // returns 1 for every total, a value no document here gives.
    delete Database::query("DROP VIEW ViewSpoTotals");
    delete Database::query("CREATE VIEW ViewSpoTotals AS SELECT spoId, 1 AS totalCount_, 1 AS auditCount_ "
                           "FROM SpoDocuments");
    delete Database::query("CREATE VIEW ViewForeign AS SELECT 1");
    // Releasing and reopening runs the opening check again.
    Database::release();
    QVERIFY(Database::init());
    // 130.5 rather than 1 shows the definition from views.sql is back.
    QCOMPARE(SqlHelpers::textRows("SELECT totalCount_ FROM ViewSpoTotals WHERE spoId = 5"), QList<QStringList>({{"130.5"}}));
    // Six views remain, so the ViewForeign made above is not kept alongside them.
    QCOMPARE(SqlHelpers::textRows("SELECT COUNT(*) FROM sqlite_master WHERE type = 'view'"), QList<QStringList>({{"6"}}));
}

void TestViews::oneDocumentIsReadThroughIndexes_data()
{
    QTest::addColumn<QString>("view");
    // One row for each view filtered by spoId.
    for (const char *view : {"ViewSpoDetails", "ViewSpoTotals", "ViewSpoCourseworks"})
        QTest::newRow(view) << QString(view);
}

// At 50,000 documents a whole scan of any table for one document's rows takes seconds to minutes.
void TestViews::oneDocumentIsReadThroughIndexes()
{
    QFETCH(QString, view);
    // The last column of each plan row is the step text, such as a SCAN or a SEARCH using an
    // index.
    const QList<QStringList> plan = SqlHelpers::textRows("EXPLAIN QUERY PLAN SELECT * FROM " + view + " WHERE spoId = 4");
    QVERIFY(!plan.isEmpty());
    // Only a view's or subquery's rows, already filtered to the one document, may be walked through.
    const QRegularExpression wholeScan("^SCAN (?!\\(subquery|t$|View)");
    // A step fails when it starts with SCAN followed by a table name; a SCAN of a subquery, of a
    // name beginning with View, or of t alone is allowed.
    for (const QStringList &step : plan)
        QVERIFY2(!step.last().contains(wholeScan), qPrintable(view + ": " + step.last()));
}

void TestViews::indexesAreMadeAtOpening()
{
    // LIKE '%(spoId)%' matches only indexes whose column list is spoId alone.
    const QString indexes = "SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND sql LIKE '%(spoId)%' "
                            "ORDER BY tbl_name";
    // Dropping one index before reopening shows that opening recreates a missing index instead of
    // only keeping the ones there.
    delete Database::query("DROP INDEX ModuleDetails_spoId");
    Database::release();
    QVERIFY(Database::init());
    // Each of the eight detail tables appears once in name order: none missing and none doubled.
    QCOMPARE(SqlHelpers::column(indexes),
             QStringList({"AttestationDetails", "CourseworkDetails", "DMDetails", "DisciplineDetails", "ModuleDetails",
                          "PracticeDetails", "ProductionPracticeDetails", "StudyPracticeDetails"}));
}

ZV_TEST_MAIN(TestViews)
#include "tst_views.moc"
