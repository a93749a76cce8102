// The list's search texts: folded stored bytes must find exactly what a search of the folded
// texts as QStrings finds, whichever thread folded them and whenever the search comes.
#include "modules/DocumentsTableAbstract/listsearch.h"
#include "modules/DocumentsTableAbstract/searchtext.h"
#include "modules/DocumentsTableAbstract/storedrows.h"
#include "testenvironment.h"

#include <QRandomGenerator>
#include <QtTest>

#include <sqlite3.h>

#include <memory>

namespace {

// Pieces of stored values: Latin and Cyrillic in both cases, letters whose folding changes their
// length in UTF-8 or takes several letters, characters of three and four bytes, a NUL, and bytes
// that are not UTF-8 at all.
const QList<QByteArray> pieces{
    "a", "Z", " ", "1", "ss", "k",
    "Ё", "ё", "е", "Е", "И", "и", "ван", "ОВ", "Ѐ", "ѐ", "Ѡ", "ѡ",
    "ß", "ẞ", "ſ", "İ", "ı", "K" /* Kelvin sign */, "Σ", "ς", "σ", "µ", "Μ",
    "€", "№", "😀", QByteArray("\0", 1),
    "\xFF", "\x80", "\xC0\x80", "\xD0", "\xED\xA0\xBD", "\xF0\x9F",
};

QByteArray randomValue(QRandomGenerator &random)
{
    QByteArray value;
    const int count = random.bounded(12);
    for (int i = 0; i < count; ++i)
        value += pieces.at(random.bounded(pieces.size()));
    return value;
}

// Rows read through SQLite as the list reads them: the values, then the same values backwards,
// with values of other types among them.
std::shared_ptr<StoredRows> storedColumns(const QList<QByteArray> &values)
{
    auto rows = std::make_shared<StoredRows>();
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t (v, w)", nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < values.size(); ++i) {
        for (int column = 0; column < 2; ++column) {
            const int n = column ? values.size() - 1 - i : i;
            const QByteArray &value = values.at(n);
            if (n % 97 == 5)
                sqlite3_bind_int64(insert, column + 1, n);
            else if (n % 97 == 7)
                sqlite3_bind_double(insert, column + 1, n + 0.5);
            else if (n % 97 == 9)
                sqlite3_bind_null(insert, column + 1);
            else
                sqlite3_bind_text(insert, column + 1, value.constData(), value.size(), SQLITE_TRANSIENT);
        }
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_stmt *select = nullptr;
    sqlite3_prepare_v2(db, "SELECT v, w FROM t ORDER BY rowid", -1, &select, nullptr);
    rows->startReading(2, *rows);
    while (sqlite3_step(select) == SQLITE_ROW)
        rows->appendRow(select);
    sqlite3_finalize(select);
    sqlite3_close(db);
    return rows;
}

// What the filter asks for, folded as the list folds what the user typed.
QString typed(const QString &text)
{
    QString folded = foldForSearch(text);
    folded.remove(QChar(0));
    return folded;
}

// The rows a plain QString search finds.
QVector<bool> expectedRows(const StoredRows &rows, int column, const QString &needle)
{
    QVector<bool> found(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        QString text = foldForSearch(rows.value(row, column).toString());
        text.replace(QChar(0), QLatin1Char(' '));
        found[row] = text.contains(needle);
    }
    return found;
}

QVector<bool> searchedRows(ListSearch &search, int rows, int column, const QString &needle)
{
    QVector<bool> found(rows, true);
    search.keepRowsContaining(column, needle, found);
    return found;
}

QString firstDifference(const QVector<bool> &found, const QVector<bool> &expected, const StoredRows &rows, int column)
{
    for (int row = 0; row < found.size(); ++row)
        if (found.at(row) != expected.at(row))
            return QStringLiteral("row %1 (%2): found %3")
                .arg(row)
                .arg(rows.value(row, column).toString())
                .arg(found.at(row));
    return QString();
}

}

class ListSearchTest : public QObject
{
    Q_OBJECT

private slots:
    void everyShortCharacterFoldsAsTheGeneralWay();
    void searchFindsWhatTextSearchFinds();
    void searchRightAfterStartOrRestart();
};

// The one-pass fold takes a character only where it gives the very bytes of the general fold.
void ListSearchTest::everyShortCharacterFoldsAsTheGeneralWay()
{
    int taken = 0;
    for (ushort c = 0; c < 0x800; ++c) {
        const QString text(1, QChar(c));
        const QByteArray utf8 = text.toUtf8();
        QByteArray fast(utf8.size(), '\0');
        const int written = foldUtf8ForSearch(std::string_view(utf8.constData(), size_t(utf8.size())), fast.data());
        if (written < 0)
            continue;
        ++taken;
        QString folded = foldForSearch(text);
        folded.replace(QChar(0), QLatin1Char(' '));
        QCOMPARE(fast.left(written), searchBytes(folded));
    }
    // Latin and Cyrillic go the fast way, Ё and Ѐ among them.
    QVERIFY2(taken > 0x700, qPrintable(QString::number(taken)));
    QByteArray out(16, '\0');
    QCOMPARE(foldUtf8ForSearch("ЁЛКА Ѐ", out.data()), 11);
    QCOMPARE(out.left(11), QByteArray("елка ѐ"));
}

// Values over several blocks of rows in two columns, searched for tricky needles and for pieces
// of the values; the second column first, while the first may still be folded.
void ListSearchTest::searchFindsWhatTextSearchFinds()
{
    QRandomGenerator random(20);
    QList<QByteArray> values;
    for (int i = 0; i < 10000; ++i)
        values << randomValue(random);
    const std::shared_ptr<StoredRows> rows = storedColumns(values);
    ListSearch search;
    search.start(rows, {0, 1});

    QStringList needles{"и", "ё", "ЕЕ", "ss", "ß", "s", "ſ", "k", "K", "İ", "i̇", "σ", "ς", "µ",
                        "😀", QString(QChar(0xD83D)), QString(QChar(0xDE00)), QString(QChar(0xFFFD)),
                        "ё ", " а", "ван", "ВАНОВ", "€№", "5", "7.5", QString(QChar(0)) + "и", "ѡ"};
    for (int i = 0; i < 60; ++i) {
        const QString value = QString::fromUtf8(values.at(random.bounded(values.size())));
        const int from = value.isEmpty() ? 0 : random.bounded(value.size());
        needles << value.mid(from, 1 + random.bounded(4));
    }
    for (int column : {1, 0}) {
        for (const QString &text : needles) {
            const QString needle = typed(text);
            if (needle.isEmpty())
                continue;
            const QVector<bool> found = searchedRows(search, rows->rowCount(), column, needle);
            const QVector<bool> expected = expectedRows(*rows, column, needle);
            QVERIFY2(found == expected, qPrintable(text + ": " + firstDifference(found, expected, *rows, column)));
        }
    }
    // A column that was not folded keeps every row.
    QCOMPARE(searchedRows(search, 3, 2, "и"), QVector<bool>(3, true));
}

// A search may come while the workers fold, or just after a new start stopped the last ones.
void ListSearchTest::searchRightAfterStartOrRestart()
{
    QList<QByteArray> values;
    for (int i = 0; i < 20000; ++i)
        values << (i % 3 ? QByteArray("Иванова Анна") : QByteArray("Петров Ёжик")) + QByteArray::number(i);
    const std::shared_ptr<StoredRows> rows = storedColumns(values);
    const QString needle = typed("ЕЖИК1");
    const QVector<bool> expected = expectedRows(*rows, 0, needle);
    ListSearch search;
    for (int round = 0; round < 20; ++round) {
        search.start(rows, {0, 1});
        if (round % 2)
            search.start(rows, {0, 1});
        QVERIFY(searchedRows(search, rows->rowCount(), 0, needle) == expected);
        search.clear();
        QVERIFY(!search.isStarted());
    }
    // Started and dropped at once: the workers stop with it.
    for (int round = 0; round < 20; ++round) {
        ListSearch dropped;
        dropped.start(rows, {1, 0});
    }
    QCOMPARE(rows.use_count(), 1L);
}

ZV_TEST_MAIN(ListSearchTest)
#include "tst_listsearch.moc"
