// The list's sort ranks: whatever road a column takes (collation keys shared by equal texts,
// numbers and dates compared as they are, ranks made ahead by a worker or on the spot), every
// pair of rows must stand in the order the Russian collation gives them one by one.
#include "modules/DocumentsTableAbstract/cancellablesort.h"
#include "modules/DocumentsTableAbstract/columnranking.h"
#include "modules/DocumentsTableAbstract/preparedranks.h"
#include "modules/DocumentsTableAbstract/rankingwork.h"
#include "modules/DocumentsTableAbstract/rankorder.h"
#include "modules/DocumentsTableAbstract/storedrows.h"
#include "testenvironment.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <random>

namespace {

// Null last, numbers by value, texts in the collation, a number among texts as its text.
bool referenceLess(const QVariant &a, const QVariant &b)
{
    static const QCollator collator{QLocale(QLocale::Russian)};
    if (!a.isValid())
        return false;
    if (!b.isValid())
        return true;
    const bool numberA = a.userType() == QMetaType::LongLong || a.userType() == QMetaType::Double;
    const bool numberB = b.userType() == QMetaType::LongLong || b.userType() == QMetaType::Double;
    if (numberA && numberB)
        return a.toDouble() < b.toDouble();
    const QString textA = numberA ? QString::number(a.toDouble()) : a.toString();
    const QString textB = numberB ? QString::number(b.toDouble()) : b.toString();
    return collator.compare(textA, textB) < 0;
}

QString firstMisorder(const QVector<QVariant> &values, const QVector<int> &ranks)
{
    if (ranks.size() != values.size())
        return QStringLiteral("%1 ranks for %2 values").arg(ranks.size()).arg(values.size());
    for (int a = 0; a < values.size(); ++a)
        for (int b = 0; b < values.size(); ++b)
            if ((ranks.at(a) < ranks.at(b)) != referenceLess(values.at(a), values.at(b)))
                return QStringLiteral("\"%1\" (rank %2) and \"%3\" (rank %4)")
                    .arg(values.at(a).toString())
                    .arg(ranks.at(a))
                    .arg(values.at(b).toString())
                    .arg(ranks.at(b));
    return QString();
}

QVector<int> rankedByColumnRanking(const QVector<QVariant> &values)
{
    QVector<SortValue> sortValues;
    for (const QVariant &value : values)
        sortValues << SortValue::of(value);
    return ColumnRanking().ranks(sortValues);
}

// Each value's place in the reference order, equal values sharing the place of the first of them.
QVector<int> referenceRanks(const QVector<QVariant> &values)
{
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&values](int a, int b) { return referenceLess(values.at(a), values.at(b)); });
    QVector<int> ranks(values.size());
    for (int place = 0; place < order.size(); ++place) {
        const bool tied = place > 0 && !referenceLess(values.at(order.at(place - 1)), values.at(order.at(place)));
        ranks[order.at(place)] = tied ? ranks.at(order.at(place - 1)) : place;
    }
    return ranks;
}

QString randomText(QRandomGenerator &random, const QString &alphabet, int longest)
{
    QString text;
    const int length = random.bounded(longest + 1);
    for (int i = 0; i < length; ++i)
        text += alphabet.at(random.bounded(alphabet.size()));
    return text;
}

// Rows of one column read through SQLite as the list reads them.
std::shared_ptr<StoredRows> storedColumn(const QVector<QVariant> &values)
{
    auto rows = std::make_shared<StoredRows>();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (v)", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &insert, nullptr);
    for (const QVariant &value : values) {
        if (value.userType() == QMetaType::LongLong)
            sqlite3_bind_int64(insert, 1, value.toLongLong());
        else if (!value.isValid())
            sqlite3_bind_null(insert, 1);
        else {
            const QByteArray text = value.toString().toUtf8();
            sqlite3_bind_text(insert, 1, text.constData(), text.size(), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM t ORDER BY rowid", -1, &select, nullptr);
    rows->startReading(1, *rows);
    while (sqlite3_step(select) == SQLITE_ROW)
        rows->appendRow(select);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// Calls itself off once it has heard of `limit` units of work.
class CancelledAfter : public RankingWork
{
public:
    explicit CancelledAfter(qint64 limit) : limit(limit) {}

    qint64 unitsAtCancel = -1;

protected:
    void advancedVirtual(qint64 unitsDone) override
    {
        if (unitsAtCancel < 0 && unitsDone >= limit) {
            unitsAtCancel = unitsDone;
            cancel();
        }
    }

private:
    const qint64 limit;
};

}

class ListSortTest : public QObject
{
    Q_OBJECT

private slots:
    void ranksFollowTheCollation_data();
    void ranksFollowTheCollation();
    void preparedRanksAreTheSameWhenever();
    void cancelledRankingStopsWithinAStep_data();
    void cancelledRankingStopsWithinAStep();
    void rowsInRankOrderAsAStableSortLeavesThem_data();
    void rowsInRankOrderAsAStableSortLeavesThem();
};

void ListSortTest::ranksFollowTheCollation_data()
{
    QTest::addColumn<QString>("alphabet");
    QTest::addColumn<bool>("withNulls");
    // Stored numbers among texts that look like numbers have no order at all (274 < "29" < 30 <
    // 274): only texts that are not numbers meet them.
    QTest::addColumn<bool>("withNumbers");
    // Texts longer than eight bytes are told apart beyond their leading bytes.
    QTest::addColumn<int>("longest");
    // Numbers and ISO dates take the road without collation keys.
    QTest::newRow("digits") << QStringLiteral("0123456789") << false << false << 4;
    QTest::newRow("dates and numbers with blanks") << QStringLiteral("0129-. ") << false << false << 4;
    QTest::newRow("digits among nulls") << QStringLiteral("0129-.") << true << false << 4;
    QTest::newRow("long numbers") << QStringLiteral("01") << false << false << 12;
    QTest::newRow("long dates among nulls") << QStringLiteral("09-. ") << true << false << 11;
    // A colon or a letter sorts otherwise than its code: the texts take collation keys.
    QTest::newRow("times") << QStringLiteral("019-.:T") << false << false << 4;
    QTest::newRow("long times") << QStringLiteral("01:") << false << false << 12;
    QTest::newRow("names") << QStringLiteral("ЕеЁёЖжАаZa -1") << false << false << 4;
    QTest::newRow("names among numbers and nulls") << QStringLiteral("ЁеЕ.") << true << true << 4;
}

void ListSortTest::ranksFollowTheCollation()
{
    QFETCH(QString, alphabet);
    QFETCH(bool, withNulls);
    QFETCH(bool, withNumbers);
    QFETCH(int, longest);
    QRandomGenerator random(7);
    QVector<QVariant> values;
    for (int i = 0; i < 400; ++i) {
        if (withNumbers && i % 7 == 3)
            values << QVariant(qlonglong(random.bounded(2000)) - 1000);
        else if (withNulls && i % 11 == 5)
            values << QVariant();
        else
            // Short texts repeat: equal texts must share their rank.
            values << QVariant(randomText(random, alphabet, longest));
    }
    const QString misorder = firstMisorder(values, rankedByColumnRanking(values));
    QVERIFY2(misorder.isEmpty(), qPrintable(misorder));

    // Ranked ahead from the rows as they are stored, where a null reads as an empty text.
    const std::shared_ptr<StoredRows> rows = storedColumn(values);
    QVector<QVariant> stored;
    for (int row = 0; row < rows->rowCount(); ++row)
        stored << rows->value(row, 0);
    const QString storedMisorder = firstMisorder(stored, PreparedRanks(rows, {0}).ranksOf(0));
    QVERIFY2(storedMisorder.isEmpty(), qPrintable(storedMisorder));
}

// Ranks asked for at once (before the worker begins the column, or while it ranks it), after the
// worker is done, or never (the object dropped at once) come out the same: the places the Russian
// collation gives the values one by one.
void ListSortTest::preparedRanksAreTheSameWhenever()
{
    QRandomGenerator random(11);
    QVector<QVariant> values;
    for (int i = 0; i < 30000; ++i)
        values << (i % 50 == 0 ? QVariant(qlonglong(i)) : QVariant(randomText(random, QStringLiteral("ЁеЕжЖ аZ"), 9)));
    const std::shared_ptr<StoredRows> rows = storedColumn(values);
    QVector<QVariant> stored;
    for (int row = 0; row < rows->rowCount(); ++row)
        stored << rows->value(row, 0);
    const QVector<int> expected = referenceRanks(stored);
    QCOMPARE(expected.size(), values.size());
    // Equal texts repeat, so the places they share are checked too.
    QVector<int> places = expected;
    std::sort(places.begin(), places.end());
    QVERIFY(std::adjacent_find(places.cbegin(), places.cend()) != places.cend());

    for (int round = 0; round < 6; ++round) {
        PreparedRanks prepared(rows, {0});
        QCOMPARE(prepared.rowCount(), values.size());
        QVERIFY(prepared.covers(0));
        QVERIFY(!prepared.covers(1));
        if (round % 2)
            QThread::msleep(5 * round);
        QVERIFY(prepared.ranksOf(0) == expected);
        QVERIFY(prepared.ranksOf(0) == expected);
    }
    for (int round = 0; round < 10; ++round)
        PreparedRanks dropped(rows, {0});
    QCOMPARE(rows.use_count(), 1L);
}

void ListSortTest::cancelledRankingStopsWithinAStep_data()
{
    // Where the work is called off, as a share of the whole: while the texts are gathered, while
    // their keys are made, while they are sorted.
    QTest::addColumn<double>("share");
    QTest::newRow("early") << 0.05;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("late") << 0.9;
}

// Called off from another thread, a ranking stops at its next step: the sort makes no more than a
// run's comparisons after the call, and the ranking hears of no more work.
void ListSortTest::cancelledRankingStopsWithinAStep()
{
    QFETCH(double, share);
    QRandomGenerator random(5);
    const int count = 60000;
    std::vector<int> items(count);
    for (int &item : items)
        item = int(random.bounded(1000000));
    qint64 compared = 0;
    RankingWork unbroken;
    std::vector<int> sorted = items;
    QVERIFY(CancellableSort::sort(sorted.begin(), sorted.end(), [&compared](int a, int b) {
        ++compared;
        return a < b;
    }, unbroken));
    QVERIFY(std::is_sorted(sorted.cbegin(), sorted.cend()));
    const qint64 allComparisons = compared;

    RankingWork work;
    const qint64 cancelAt = qint64(double(allComparisons) * share);
    compared = 0;
    QVERIFY(!CancellableSort::sort(items.begin(), items.end(), [&](int a, int b) {
        if (++compared == cancelAt)
            work.cancel();
        return a < b;
    }, work));
    const qint64 runComparisons = qint64(CancellableSort::runLength) * 12;
    QVERIFY2(compared - cancelAt <= runComparisons, qPrintable(QString::number(compared - cancelAt)));

    // Names that hardly repeat, as a college's do.
    QVector<SortValue> values;
    for (int i = 0; i < 30000; ++i)
        values << SortValue::of(QVariant(randomText(random, QStringLiteral("АаБбЕеЁёЖжКкОоЯя -"), 12)));
    RankingWork whole;
    QCOMPARE(ColumnRanking().ranks(values, whole).size(), values.size());
    CancelledAfter calledOff(qint64(double(whole.unitsDone()) * share));
    QVERIFY(ColumnRanking().ranks(values, calledOff).isEmpty());
    QVERIFY(calledOff.unitsAtCancel > 0);
    QCOMPARE(calledOff.unitsDone(), calledOff.unitsAtCancel);
}

void ListSortTest::rowsInRankOrderAsAStableSortLeavesThem_data()
{
    QTest::addColumn<QVector<QVariant>>("values");
    // The rows as the list shows them before the sort: all, some (the rest filtered out), none.
    QTest::addColumn<QVector<int>>("shown");
    QTest::addColumn<bool>("descending");
    const QVector<QVariant> names{"Ёлкин", "Ежов", "елкин", "Ежов", "Абрамов", "Ёлкин", "Ежов"};
    QTest::newRow("ties") << names << QVector<int>{0, 1, 2, 3, 4, 5, 6} << false;
    QTest::newRow("ties descending") << names << QVector<int>{0, 1, 2, 3, 4, 5, 6} << true;
    QTest::newRow("ties shown in another order") << names << QVector<int>{6, 3, 5, 0, 4, 1, 2} << false;
    QTest::newRow("ties shown in another order, descending") << names << QVector<int>{6, 3, 5, 0, 4, 1, 2} << true;
    QTest::newRow("filtered") << names << QVector<int>{5, 1, 0, 6} << true;
    QTest::newRow("nothing shown") << names << QVector<int>{} << true;
    const QVector<QVariant> blanks{QVariant(), "Б", "", QVariant(), "А", "", "Б"};
    QTest::newRow("empty values") << blanks << QVector<int>{0, 1, 2, 3, 4, 5, 6} << false;
    QTest::newRow("empty values descending") << blanks << QVector<int>{2, 0, 1, 3, 4, 5, 6} << true;
    const QVector<QVariant> numbers{qlonglong(10), qlonglong(9), qlonglong(100), QVariant(), qlonglong(9), 2.5};
    QTest::newRow("numbers") << numbers << QVector<int>{0, 1, 2, 3, 4, 5} << false;
    QTest::newRow("numbers descending") << numbers << QVector<int>{5, 4, 3, 2, 1, 0} << true;
    QTest::newRow("all equal descending") << QVector<QVariant>(5, "Иванов") << QVector<int>{3, 1, 4, 0, 2} << true;

    QRandomGenerator random(3);
    QVector<QVariant> many;
    QVector<int> some;
    for (int row = 0; row < 3000; ++row) {
        many << (row % 13 == 0 ? QVariant() : QVariant(randomText(random, QStringLiteral("ЁеЕж "), 3)));
        if (random.bounded(3) != 0)
            some << row;
    }
    std::shuffle(some.begin(), some.end(), std::mt19937(3));
    QTest::newRow("many, filtered and shuffled") << many << some << false;
    QTest::newRow("many, filtered and shuffled, descending") << many << some << true;
}

// The rows stand as the stable sort of the rows shown by the values would leave them: equal
// values keep the order shown, in either direction.
void ListSortTest::rowsInRankOrderAsAStableSortLeavesThem()
{
    QFETCH(QVector<QVariant>, values);
    QFETCH(QVector<int>, shown);
    QFETCH(bool, descending);
    const QVector<int> ranks = referenceRanks(values);
    QVector<int> expected = shown;
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        return descending ? referenceLess(values.at(b), values.at(a)) : referenceLess(values.at(a), values.at(b));
    });
    QCOMPARE(orderByRanks(shown, ranks, descending ? Qt::DescendingOrder : Qt::AscendingOrder), expected);
}

ZV_TEST_MAIN(ListSortTest)
#include "tst_listsort.moc"
