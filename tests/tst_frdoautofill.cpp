// The registry auto-fill: the mapping from a document into its SpoFrdo row, and the list's
// action over a selection (one unit, progress, rollback and a report on failure).
#include "database/database.h"
#include "modalanswerer.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "registry/frdoautofill.h"
#include "sqlhelpers.h"
#include "testenvironment.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

// The list whose run over a selection stops at a counted record and calls atPause there, so the
// test acts in the middle of the work however fast the machine fills.
class PausingDocumentsTable : public DocumentsTable
{
public:
    // Zero-based number of the fill call before which atPause runs. The counter starts at 0 and
    // only rises, so the default -1 is never matched and the list runs without a pause.
    int pauseAt = -1;
    // Called from inside the run, before the record at pauseAt is filled. It is invoked without a
    // check, so it must be set whenever pauseAt can be reached.
    std::function<void()> atPause;
    // How many records the returned function has been asked to fill. It is reset on each call of
    // autoFillFrdoRunVirtual, so after a run it tells how far that run got.
    int filled = 0;

    // Wraps the base per-record fill rather than replacing it, so the list's own unit, progress
    // and rollback run unchanged around the pause. With pauseAt = 1000 the check fires on the
    // 1001st call, after 1000 records were filled and before the next one is.
    std::function<bool(int)> autoFillFrdoRunVirtual() override
    {
        const std::function<bool(int)> fill = DocumentsTable::autoFillFrdoRunVirtual();
        filled = 0;
        return [this, fill](int id) {
            // Post-increment: the count is compared before it rises, so the first call is call 0.
            if (filled++ == pauseAt)
                atPause();
            return fill(id);
        };
    }
};

// Each test starts from empty SpoDocuments and SpoFrdo tables and a fresh ModalAnswerer. The list
// tests drive DocumentsTable through its action, with the answerer answering its boxes; the others
// call the per-record fill directly.
class FrdoAutoFillTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void mapping_data();
    void mapping();
    void copiesTheDocumentColumnsAndKeepsTheOthers();
    void emptyPatronymicKeepsASexChosenByHand();
    void missingDocumentLeavesAnEmptyRow();
    void failedStatementIsReported();

    void listFillsTheSelectedShownRecords();
    void listFailureLeavesEveryRecordAndReports();
    void listCancelInTheProgressLeavesEveryRecord();

private:
    // On failure this marks the current test failed, but QVERIFY2 only returns from this helper,
    // so the calling test goes on.
    static void run(const QString &sql);
    // column is pasted into the SQL text, so it may be any expression over the row, such as
    // "BirthDateFrdo IS NULL".
    static QString frdo(int id, const char *column);
    // The type parameter lets a test build PausingDocumentsTable while the others get the plain
    // list.
    template <class Table = DocumentsTable>
    std::unique_ptr<Table> makeTable();
    // Replaces the current selection with whole rows whose first column holds one of ids. An id
    // with no row in the table's model is skipped silently.
    void selectIds(DocumentsTable &table, const QList<int> &ids);

    // Built anew in init, then checked and destroyed in cleanup, so one test's expected boxes
    // never carry over into the next.
    std::unique_ptr<ModalAnswerer> answerer;
};

void FrdoAutoFillTest::run(const QString &sql)
{
    const QString error = SqlHelpers::run(sql);
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

QString FrdoAutoFillTest::frdo(int id, const char *column)
{
    return SqlHelpers::scalar(QStringLiteral("SELECT %1 FROM SpoFrdo WHERE spoId = %2").arg(column).arg(id));
}

void FrdoAutoFillTest::initTestCase()
{
    // Runs once for the whole case. init only empties the tables, so every test works on this one
    // database.
    QVERIFY(Database::init());
}

void FrdoAutoFillTest::init()
{
    answerer.reset(new ModalAnswerer);
    // Both tables are emptied and any refuse trigger a test left behind is dropped, so each test
    // starts with no rows and no refusal.
    run("DELETE FROM SpoDocuments");
    run("DELETE FROM SpoFrdo");
    run("DROP TRIGGER IF EXISTS temp.refuse");
}

void FrdoAutoFillTest::cleanup()
{
    // Both answers are read before the reset and checked after it, so the answerer is destroyed
    // even when a check fails and returns early.
    const QStringList unexpected = answerer->unexpected();
    const bool answered = answerer->allAnswered();
    answerer.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
    QVERIFY(answered);
}

template <class Table>
std::unique_ptr<Table> FrdoAutoFillTest::makeTable()
{
    // The table is sized and shown before use. The unique_ptr deletes it when the test returns,
    // also after a failed check.
    auto table = std::make_unique<Table>();
    table->resize(1000, 400);
    table->show();
    return table;
}

void FrdoAutoFillTest::selectIds(DocumentsTable &table, const QList<int> &ids)
{
    table.clearSelection();
    // Rows are walked in the model's order, and the id is read from column 0 of each row.
    for (int row = 0; row < table.model()->rowCount(); ++row)
        if (ids.contains(table.model()->index(row, 0).data().toInt()))
            table.selectionModel()->select(table.model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void FrdoAutoFillTest::mapping_data()
{
    // The inputs are the document's patronymic (fio3) and birth date. The expected values are
    // SexIsMale as text (1 male, -1 female, 0 undecided) and BirthDateFrdo as ISO text, empty for
    // NULL.
    QTest::addColumn<QVariant>("patronymic");
    QTest::addColumn<QVariant>("birthDate");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("birthDateFrdo");

    // A null QVariant of string type binds as SQL NULL rather than as an empty text; the "empty"
    // row covers the empty text.
    const QVariant null(QVariant::String);
    QTest::newRow("woman") << QVariant("Ивановна") << QVariant("2003-06-05") << "-1" << "2003-06-05";
    // Case and a trailing blank do not matter: "ивановна " still gives -1, and a day-first date
    // with dots gives the same ISO date.
    QTest::newRow("small letters, trailing blank") << QVariant("ивановна ") << QVariant("05.06.2003") << "-1"
                                                   << "2003-06-05";
    QTest::newRow("capitals") << QVariant("ИВАНОВНА") << QVariant("2003/06/05") << "-1" << "2003-06-05";
    QTest::newRow("man") << QVariant("Иванович") << QVariant("не указана") << "1" << "";
    // The Latin "Ivanovna" gives 1, not -1.
    QTest::newRow("Latin a") << QVariant("Ivanovna") << null << "1" << "";
    QTest::newRow("empty") << QVariant("") << QVariant("") << "0" << "";
    // Blanks alone count as empty (0), and an impossible date such as 31 February stores NULL.
    QTest::newRow("blanks") << QVariant("   ") << QVariant("31.02.2003") << "0" << "";
    // A NULL patronymic gives 0, and the text 37777 is stored as 2003-06-05.
    QTest::newRow("none") << null << QVariant("37777") << "0" << "2003-06-05";
}

void FrdoAutoFillTest::mapping()
{
    QFETCH(QVariant, patronymic);
    QFETCH(QVariant, birthDate);
    QFETCH(QString, sex);
    QFETCH(QString, birthDateFrdo);
    // Bound values are used so that the NULL rows reach the table as NULL.
    QSqlQuery insert(QSqlDatabase::database());
    insert.prepare("INSERT INTO SpoDocuments (spoId, fio1, fio3, birthDate) VALUES (7, 'Иванова', ?, ?)");
    insert.addBindValue(patronymic);
    insert.addBindValue(birthDate);
    QVERIFY(insert.exec());

    // Twice: still one row, with the same values.
    for (int round = 0; round < 2; ++round) {
        QVERIFY(DocumentsTable::autoFillFrdo(7));
        QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoFrdo"), QString("1"));
        QCOMPARE(frdo(7, "SexIsMale"), sex);
        QCOMPARE(frdo(7, "BirthDateFrdo"), birthDateFrdo);
        // frdo() shows NULL and '' alike, so the IS NULL column tells them apart. Each row that
        // expects an empty text expects NULL.
        QCOMPARE(frdo(7, "BirthDateFrdo IS NULL"), QString(birthDateFrdo.isEmpty() ? "1" : "0"));
    }
}

// Every column taken from the document is written over, a NULL serial included: the old DocSerial
// "112405" becomes NULL. Columns the document has no source for keep their values.
void FrdoAutoFillTest::copiesTheDocumentColumnsAndKeepsTheOthers()
{
    run("INSERT INTO SpoDocuments (spoId, fio1, fio2, fio3, birthDate, issueDate, serial, number, regNumber, "
        "professionCode, professionName, qual, isDuplicate) VALUES (3, 'Петров', 'Пётр', 'Петрович', "
        "'2004-02-29', '30.06.2024', NULL, '0001235', '126', '43.01.09', 'Повар, кондитер', 'Повар', 1)");
    run("INSERT INTO SpoFrdo (spoId, DocName, snils, Frdo21, DocSerial, Frdo15, StudyFormat) VALUES "
        "(3, 'Диплом', '12345678901', 'Нет', '112405', 'Старая квалификация', 'Очная')");
    QVERIFY(DocumentsTable::autoFillFrdo(3));
    // "30.06.2024" is stored as 2024-06-30, qual replaces the old Frdo15, isDuplicate 1 becomes
    // StateDuplicate 1, and fio1 to fio3 are copied into fio1orig to fio3orig.
    QCOMPARE(SqlHelpers::textRows("SELECT SexIsMale, BirthDateFrdo, IssueDateFrdo, DocSerial IS NULL, DocNumber, "
                                  "RegNumberFrdo, ProfessionCodeFrdo, ProfessionNameFrdo, Frdo15, StateDuplicate, "
                                  "fio1orig, fio2orig, fio3orig FROM SpoFrdo"),
             (QList<QStringList>{{"1", "2004-02-29", "2024-06-30", "1", "0001235", "126", "43.01.09",
                                  "Повар, кондитер", "Повар", "1", "Петров", "Пётр", "Петрович"}}));
    QCOMPARE(SqlHelpers::textRows("SELECT DocName, snils, Frdo21, StudyFormat FROM SpoFrdo"),
             (QList<QStringList>{{"Диплом", "12345678901", "Нет", "Очная"}}));
}

// Record 5 has a NULL patronymic over a stored -1; record 6 has a female patronymic over a stored
// 1.
void FrdoAutoFillTest::emptyPatronymicKeepsASexChosenByHand()
{
    run("INSERT INTO SpoDocuments (spoId, fio1, fio3) VALUES (5, 'Ким', NULL), (6, 'Ли', 'Сергеевна')");
    run("INSERT INTO SpoFrdo (spoId, SexIsMale) VALUES (5, -1), (6, 1)");
    QVERIFY(DocumentsTable::autoFillFrdo(5));
    QVERIFY(DocumentsTable::autoFillFrdo(6));
    // With nothing to tell the sex, the stored -1 is kept rather than set to 0 as it would be on a
    // fresh row.
    QCOMPARE(frdo(5, "SexIsMale"), QString("-1"));
    // A patronymic that tells wins over an earlier choice.
    QCOMPARE(frdo(6, "SexIsMale"), QString("-1"));
}

// No document with spoId 42 exists, yet the fill succeeds and leaves a SpoFrdo row with that id
// and NULL columns.
void FrdoAutoFillTest::missingDocumentLeavesAnEmptyRow()
{
    QVERIFY(DocumentsTable::autoFillFrdo(42));
    QCOMPARE(SqlHelpers::textRows("SELECT spoId, SexIsMale IS NULL, fio1orig IS NULL FROM SpoFrdo"),
             (QList<QStringList>{{"42", "1", "1"}}));
}

void FrdoAutoFillTest::failedStatementIsReported()
{
    run("INSERT INTO SpoDocuments (spoId, fio1) VALUES (8, 'Орлов')");
    // The temporary trigger aborts any UPDATE of SpoFrdo with the message "отказано". The fill
    // failing here shows that it writes its values through an UPDATE.
    run("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON SpoFrdo BEGIN SELECT RAISE(ABORT, 'отказано'); END");
    // FrdoAutoFill is used instead of the static DocumentsTable::autoFillFrdo because only the
    // object gives errorText.
    FrdoAutoFill fill;
    QVERIFY(!fill.fill(8));
    // The database's message must reach errorText, not just a false result.
    QVERIFY2(fill.errorText().contains("отказано"), qPrintable(fill.errorText()));
}

// The fio filter keeps records 1, 2 and 4, whose surnames contain "ов". The selection is made both
// before and after the filter.
void FrdoAutoFillTest::listFillsTheSelectedShownRecords()
{
    run("INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio2, fio3, serial) VALUES "
        "(1, 0, 'Иванов', 'Иван', 'Иванович', '1'), (2, 0, 'Петрова', 'Анна', 'ПЕТРОВНА', '2'), "
        "(3, 0, 'Сидоренко', 'Пётр', 'Ильич', '3'), (4, 0, 'Орлова', 'Ольга', 'Олеговна', '4')");
    auto table = makeTable();
    selectIds(*table, {1, 2, 3});
    // Record 3 is selected but hidden by the filter; record 4 is shown but not selected.
    table->onFiltersChanged({{"fio", "ов"}});
    selectIds(*table, {1, 2, 3});
    // Only records 1 and 2 are both selected and shown.
    QCOMPARE(table->selectedVisibleIds().size(), 2);
    // The box is matched by a fragment of its text; the plural wording goes with more than one
    // selected record.
    answerer->expectBox("Внимание!", "автоматическое заполнение ФРДО для выделенных документов?",
                        QDialogButtonBox::Ok);
    table->autoFillFrdoAction()->trigger();
    // Record 1 gives 1 from "Иванович" and record 2 gives -1 from the capitals of "ПЕТРОВНА";
    // DocSerial comes from serial. Records 3 and 4 get no row.
    QCOMPARE(SqlHelpers::textRows("SELECT spoId, SexIsMale, DocSerial FROM SpoFrdo ORDER BY spoId"),
             (QList<QStringList>{{"1", "1", "1"}, {"2", "-1", "2"}}));

    selectIds(*table, {4});
    // One selected record takes the singular wording. Cancel stores nothing, so the count stays 2.
    answerer->expectBox("Внимание!", "для выделенного документа?", QDialogButtonBox::Cancel);
    table->autoFillFrdoAction()->trigger();
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoFrdo"), QString("2"));
}

void FrdoAutoFillTest::listFailureLeavesEveryRecordAndReports()
{
    run("INSERT INTO SpoDocuments (spoId, fio1, fio3, serial) VALUES (1, 'Иванов', 'Иванович', '1'), "
        "(2, 'Петров', 'Петрович', '2'), (3, 'Сидоров', 'Ильич', '3')");
    // Record 1 already has a row, and its old DocSerial must survive the failed run.
    run("INSERT INTO SpoFrdo (spoId, DocSerial) VALUES (1, 'прежняя')");
    // Only the update of record 3 is refused, so the writes for records 1 and 2 happen before the
    // failure and must be undone with it.
    run("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON SpoFrdo WHEN NEW.spoId = 3 BEGIN "
        "SELECT RAISE(ABORT, 'отказано'); END");
    auto table = makeTable();
    selectIds(*table, {1, 2, 3});
    answerer->expectBox("Внимание!", "выделенных документов?", QDialogButtonBox::Ok);
    // The second box reports the failure and that the changes were undone.
    answerer->expectBox("Ошибка", "Не удалось выполнить автоматическое заполнение ФРДО. Изменения отменены.");
    table->autoFillFrdoAction()->trigger();
    // Record 1 keeps "прежняя", and no row for 2 or 3 remains.
    QCOMPARE(SqlHelpers::textRows("SELECT spoId, DocSerial FROM SpoFrdo"), (QList<QStringList>{{"1", "прежняя"}}));

    // Nothing was left open: the next run stores at once.
    run("DROP TRIGGER temp.refuse");
    selectIds(*table, {1, 2, 3});
    answerer->expectBox("Внимание!", "выделенных документов?", QDialogButtonBox::Ok);
    table->autoFillFrdoAction()->trigger();
    QCOMPARE(SqlHelpers::column("SELECT DocSerial FROM SpoFrdo ORDER BY spoId"), (QStringList{"1", "2", "3"}));
    // The successful run must have committed its unit on the default connection.
    QVERIFY(!transactionIsOpen(QSqlDatabase::database()));
}

void FrdoAutoFillTest::listCancelInTheProgressLeavesEveryRecord()
{
    // This is enough records that the pause at record 1000 falls well before the end of the run.
    const int records = 60000;
    // A recursive CTE counts from 1 to records. Each document gets spoId i, serial i and a female
    // patronymic.
    run(QString("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO SpoDocuments (spoId, isTemplate, fio1, fio3, serial) "
                "SELECT i, 0, 'Фамилия ' || i, 'Ивановна', i FROM n")
            .arg(records));
    auto table = makeTable<PausingDocumentsTable>();
    table->selectAllAction()->trigger();
    // selectAllAction must leave all 60000 records both selected and shown.
    QCOMPARE(table->selectedVisibleCount(), records);
    answerer->expectBox("Внимание!", "выделенных документов?", QDialogButtonBox::Ok);

    // The work waits at a counted record until its progress comes up by itself, and the progress's
    // cancel button is pressed there.
    bool progressSeen = false;
    QString label;
    // The pause comes before the 1001st record is filled.
    table->pauseAt = 1000;
    table->atPause = [&] {
        QProgressDialog *progress = table->findChild<QProgressDialog *>();
        // qWaitFor runs the event loop from inside the fill, so the progress can come up on its
        // own timing. If it does not come up within the wait, the lambda returns without pressing
        // anything and progressSeen stays false.
        progressSeen = progress && QTest::qWaitFor([progress] { return progress->isVisible(); });
        if (!progressSeen)
            return;
        label = progress->labelText();
        // The first QPushButton child of the progress is taken as its cancel button.
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
    };
    table->autoFillFrdoAction()->trigger();
    QVERIFY(progressSeen);
    QCOMPARE(label, QString("Автоматическое заполнение ФРДО..."));
    // The run stopped short of the last record; the failure message prints how far it got.
    QVERIFY2(table->filled < records, qPrintable(QString::number(table->filled)));
    // The progress was answered here, not by the answerer.
    QVERIFY(answerer->allAnswered());
    // The progress shows as a modal that the answerer logs as unexpected, and only such entries
    // are allowed.
    for (const QString &modal : answerer->unexpected())
        QVERIFY2(modal.startsWith("QProgressDialog "), qPrintable(modal));
    // A fresh answerer keeps cleanup from failing on the logged progress.
    answerer.reset(new ModalAnswerer);
    // The 1000 records filled before the cancel are undone as well.
    QCOMPARE(SqlHelpers::scalar("SELECT COUNT(*) FROM SpoFrdo"), QString("0"));
    QVERIFY(!transactionIsOpen(QSqlDatabase::database()));
}

ZV_TEST_MAIN(FrdoAutoFillTest)
#include "tst_frdoautofill.moc"
