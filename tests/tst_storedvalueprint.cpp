// A stored value is the text a user typed: whatever markup it holds, a diploma with it prints as
// quickly and in as little memory as one with a plain surname, and shows the value as typed. The
// template's own text keeps its markup, and no value can close or open it.
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "childprocess.h"
#include "modalanswerer.h"
#include "print/documentfeed.h"
#include "printfixture.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"

#include <QApplication>
#include <QHash>
#include <QMetaEnum>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardItemModel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>

using namespace PrintOutput;

class StoredValuePrintTest : public QObject
{
    Q_OBJECT

public:
    // Where a stored value prints: three text fields of the diploma, a subject cell of the supplement.
    enum Place { Surname, Profession, OrganisationName, Subject };
    Q_ENUM(Place)

private slots:
    void initTestCase();
    void hostileValuePrintsLikeAPlainOne_data();
    void hostileValuePrintsLikeAPlainOne();
    void templateMarkupPrintsAroundValuesAsTyped_data();
    void templateMarkupPrintsAroundValuesAsTyped();
    void qrCodeCarriesValuesAsTyped();

private:
    struct Cost
    {
        bool printed = false;
        qint64 cpuMilliseconds = 0;
        long grownKilobytes = 0;
        QString pdf;
    };
    // Stores the value at its place in the fixture's first record, prints the first sheet of the
    // blank that shows it in a fresh child process a few times, and puts the fixture's value back.
    // The least processor time and the most memory of the repetitions.
    Cost printWithValue(Place place, const QString &value);
    Cost printOnce(Place place);

    QTemporaryDir dir;
    QHash<Place, Cost> plain;
};

namespace {
// Printing any stored value costs at most plainRatio times the processor time (not the clock's
// time, which a machine busy with other work stretches; the least of a few prints) of a plain value
// of words of the same length at the same place, printed in the same run, and memory within a few
// megabytes of the fixture's own value; a sanitizer build, whose allocations carry guards and are
// held back a while after they are freed, is allowed sanitizerSlowdown times the memory. Bounded
// values take one to five times the plain one. Unbounded markup took 44 s and 580 MB from 8,000
// letters, and past two minutes from 40,000; 32,767 zero-width spaces took 0.3-1.9 s, ten to a
// hundred times the plain value.
constexpr qint64 plainRatio = 5;
constexpr long extraKilobytesAllowed = 10 * 1024;
constexpr int repetitions = 3;
constexpr int childTimeoutMs = 60000;

QString nestedTables(int levels, const QString &text)
{
    return QStringLiteral("<table><tr><td>").repeated(levels) + text + QStringLiteral("</td></tr></table>").repeated(levels);
}

// Words and spaces, as a clerk types them, of the given length.
QString plainWords(int length)
{
    const QString words = QStringLiteral("Иванов Пётр Сергеевич ");
    return words.repeated(length / words.size() + 1).left(length);
}

QString corpusFile(const QString &name)
{
    QFile file(QStringLiteral(ZV_SOURCE_DIR "/fuzz/corpus/richtext/") + name);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString simplifiedPdfText(const QString &pdf)
{
    return pdfText(pdf).simplified();
}

// Whether the PDF embeds a bold font, which only markup asks for here.
bool hasBoldFont(const QString &pdf)
{
    QProcess fonts;
    fonts.start(QStringLiteral("pdffonts"), {pdf});
    if (!fonts.waitForFinished(30000) || fonts.exitCode() != 0)
        return false;
    return QString::fromUtf8(fonts.readAllStandardOutput()).contains(QLatin1String("Bold"));
}

qint64 cpuMilliseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The column that holds the value, and the row of the fixture's first record it stands in.
struct Storage
{
    QString table;
    QString column;
    QString row;
};

Storage storageOf(StoredValuePrintTest::Place place)
{
    const QString record = QStringLiteral("spoId = %1").arg(PrintFixture::ivanov);
    switch (place) {
    case StoredValuePrintTest::Surname:
        return {QStringLiteral("SpoDocuments"), QStringLiteral("fio1"), record};
    case StoredValuePrintTest::Profession:
        return {QStringLiteral("SpoDocuments"), QStringLiteral("professionName"), record};
    case StoredValuePrintTest::OrganisationName:
        return {QStringLiteral("Variables"), QStringLiteral("Value"), QStringLiteral("Name = 'OrgName_1'")};
    case StoredValuePrintTest::Subject:
        break;
    }
    return {QStringLiteral("DisciplineDetails"), QStringLiteral("disciplineName"),
            QStringLiteral("discId = (SELECT MIN(discId) FROM DisciplineDetails WHERE %1)").arg(record)};
}

bool readStored(StoredValuePrintTest::Place place, QString *value)
{
    const Storage storage = storageOf(place);
    QSqlQuery read;
    if (!read.exec(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(storage.column, storage.table, storage.row))
        || !read.next()) {
        qWarning("%s", qPrintable(read.lastError().text()));
        return false;
    }
    *value = read.value(0).toString();
    return true;
}

bool store(StoredValuePrintTest::Place place, const QString &value)
{
    const Storage storage = storageOf(place);
    QSqlQuery write;
    write.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3").arg(storage.table, storage.column, storage.row));
    write.addBindValue(value);
    if (!write.exec() || write.numRowsAffected() != 1) {
        qWarning("%s", qPrintable(write.lastError().text()));
        return false;
    }
    return true;
}

QString blankOf(StoredValuePrintTest::Place place)
{
    return QStringLiteral(ZV_SOURCE_DIR "/default_reports/%1.zvrpt")
        .arg(place == StoredValuePrintTest::Subject ? QStringLiteral("id121") : QStringLiteral("id120"));
}

QString placeName(StoredValuePrintTest::Place place)
{
    return QString::fromLatin1(QMetaEnum::fromType<StoredValuePrintTest::Place>().valueToKey(place));
}

enum TemplatePlace { TextFieldText, TableColumn };

const QString upperCaseSpan = QStringLiteral("<span style=\"text-transform: uppercase\">%1</span>");
}

void StoredValuePrintTest::initTestCase()
{
    QVERIFY(dir.isValid());
    if (!startPrintTestCase())
        return;
    for (Place place : {Surname, Profession, OrganisationName, Subject}) {
        QString value;
        QVERIFY(readStored(place, &value));
        const Cost cost = printWithValue(place, value);
        QVERIFY(cost.printed);
        plain.insert(place, cost);
        qInfo("plain %s: %lld ms of processor time, %ld MB more at the peak", qPrintable(placeName(place)),
              cost.cpuMilliseconds, cost.grownKilobytes / 1024);
    }
}

StoredValuePrintTest::Cost StoredValuePrintTest::printWithValue(Place place, const QString &value)
{
    QString original;
    if (!readStored(place, &original) || !store(place, value))
        return Cost();
    Cost least;
    for (int i = 0; i < repetitions; ++i) {
        const Cost cost = printOnce(place);
        if (!cost.printed) {
            least = cost;
            break;
        }
        const long grown = qMax(least.grownKilobytes, cost.grownKilobytes);
        if (i == 0 || cost.cpuMilliseconds < least.cpuMilliseconds)
            least = cost;
        least.grownKilobytes = grown;
    }
    if (!store(place, original))
        return Cost();
    return least;
}

StoredValuePrintTest::Cost StoredValuePrintTest::printOnce(Place place)
{
    ReportPage page;
    if (!page.load(blankOf(place)))
        return Cost();
    documentFeed(&page, PrintFixture::ivanov, true);
    // The child prints from what the parent read; it does not touch the database.
    for (QAbstractItemModel *model : page.models())
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());

    const QString parent = dir.path();
    const ChildProcess::Result child = ChildProcess::run(
        [&page, parent] {
            // A subject cell taller than the supplement's table is cut when the clerk agrees.
            ModalAnswerer answerer;
            answerer.expectBox(QStringLiteral("Внимание"), QStringLiteral("не помещаются"), QDialogButtonBox::Yes);
            const long before = ChildProcess::peakKilobytes();
            const qint64 start = cpuMilliseconds();
            const QString pdf = printFirstSheet(page, parent);
            const qint64 used = cpuMilliseconds() - start;
            return QStringLiteral("%1 %2 %3").arg(used).arg(ChildProcess::peakKilobytes() - before).arg(pdf).toUtf8();
        },
        childTimeoutMs);
    Cost cost;
    const QStringList figures = QString::fromUtf8(child.output).split(QLatin1Char(' '));
    if (!child.finished || child.exitCode != 0 || figures.size() != 3 || !QFile::exists(figures.at(2)))
        return cost;
    cost.printed = true;
    cost.cpuMilliseconds = figures.at(0).toLongLong();
    cost.grownKilobytes = figures.at(1).toLong();
    cost.pdf = figures.at(2);
    return cost;
}

void StoredValuePrintTest::hostileValuePrintsLikeAPlainOne_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("value");
    // What the printed sheet shows of it, white space simplified.
    QTest::addColumn<QString>("shown");

    const QString name = QStringLiteral("Иванов");
    for (int count : {1000, 5000}) {
        const QString cells = name + QStringLiteral("<td>").repeated(count) + QStringLiteral("<tr>").repeated(count);
        QTest::addRow("cells then rows, %d each", count) << Surname << cells << name + QStringLiteral("<td><td><td>");
    }
    const QString namingItself = name + QStringLiteral("$V{Last_Name}<td></tr>");
    QTest::newRow("naming itself among stray cells") << Surname << namingItself << namingItself;
    QTest::newRow("naming itself, many times")
        << Surname << name + QStringLiteral("$V{Last_Name}<td>").repeated(3000)
        << name + QStringLiteral("$V{Last_Name}<td>$V{Last_Name}");
    QTest::newRow("22 nested tables") << Surname << nestedTables(22, name) << QStringLiteral("<table><tr><td><table>");
    QTest::newRow("picture of /dev/zero") << Surname << name + QStringLiteral("<img src=/dev/zero>")
                                          << name + QStringLiteral("<img src=/dev/zero>");
    QTest::newRow("entities") << Surname << QStringLiteral("&lt;Иванов&amp;") << QStringLiteral("&lt;Иванов&amp;");
    QTest::newRow("longest text box value") << Surname << QString(32767, QChar(0x0416)) << QString(20, QChar(0x0416));
    QTest::newRow("line breaks") << Surname << name + QStringLiteral("<br>").repeated(8000) << name;
    for (const QString &found : {QStringLiteral("timeout-stray-cells-naming-itself"),
                                 QStringLiteral("timeout-self-reference-unclosed-tags")}) {
        const QString value = corpusFile(found).replace(QStringLiteral("$V{value}"), QStringLiteral("$V{Last_Name}"));
        QVERIFY(!value.isEmpty());
        QTest::newRow(qPrintable(found)) << Surname << value.repeated(32767 / value.size())
                                         << QStringLiteral("$V{Last_Name}");
    }

    // The longest value a text box holds, of characters that print nothing or nothing beside the
    // letter they follow, and of letters without a space that a wrapped line must break anywhere.
    const QList<QPair<const char *, QChar>> filling{{"zero-width spaces", QChar(0x200B)},
                                                    {"right-to-left marks", QChar(0x200F)},
                                                    {"combining marks", QChar(0x0301)},
                                                    {"letters without a space", QChar(0x0416)}};
    for (Place place : {Surname, Profession, OrganisationName, Subject}) {
        for (const auto &kind : filling)
            QTest::addRow("%s, %s", kind.first, qPrintable(placeName(place))) << place << QString(32767, kind.second)
                                                                            << QString();
        // An imported database holds values longer than a text box lets anyone type. A subject cell
        // of it is taller than the supplement's table, which is cut.
        QTest::addRow("300,000 characters of nested bold, %s", qPrintable(placeName(place)))
            << place << QStringLiteral("<b>").repeated(100000)
            << (place == Subject ? QString() : QStringLiteral("<b><b><b>"));
    }
}

void StoredValuePrintTest::hostileValuePrintsLikeAPlainOne()
{
    QFETCH(Place, place);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    const Cost floor = printWithValue(place, plainWords(value.size()));
    QVERIFY(floor.printed);
    const Cost cost = printWithValue(place, value);
    QVERIFY2(cost.printed, "no sheet within a minute");
    qInfo("%s: %lld ms of processor time (plain words %lld ms), %ld MB more at the peak", QTest::currentDataTag(),
          cost.cpuMilliseconds, floor.cpuMilliseconds, cost.grownKilobytes / 1024);
    QVERIFY2(cost.cpuMilliseconds <= qMax<qint64>(floor.cpuMilliseconds, 1) * plainRatio,
             qPrintable(QString("%1 ms, plain words %2 ms").arg(cost.cpuMilliseconds).arg(floor.cpuMilliseconds)));
    QVERIFY2(cost.grownKilobytes < plain.value(place).grownKilobytes + extraKilobytesAllowed * sanitizerSlowdown,
             qPrintable(QString::number(cost.grownKilobytes)));
    const QString text = simplifiedPdfText(cost.pdf);
    QVERIFY2(text.contains(shown), qPrintable(text.left(2000)));
}

void StoredValuePrintTest::templateMarkupPrintsAroundValuesAsTyped_data()
{
    QTest::addColumn<int>("place");
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<QString>("value");
    // What the printed sheet shows, white space simplified.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("bold");

    QTest::newRow("bold template text, tags in the value")
        << int(TextFieldText) << QStringLiteral("<b>Диплом</b> $V{value}") << QStringLiteral("<b>x</b>")
        << QStringLiteral("Диплом <b>x</b>") << true;
    // A value that could close the span would leave its letters in lower case.
    QTest::newRow("value closing the template's span, text field")
        << int(TextFieldText) << upperCaseSpan.arg(QStringLiteral("$V{value}")) + QStringLiteral(" конец")
        << QStringLiteral("</span>иванов &amp; <i>") << QStringLiteral("</SPAN>ИВАНОВ &AMP; <I> конец") << false;
    QTest::newRow("the record feed's line break stays one")
        << int(TextFieldText) << upperCaseSpan.arg(QStringLiteral("$V{value}")) << QStringLiteral("ab<br>cd")
        << QStringLiteral("AB CD") << false;
    QTest::newRow("value closing the template's span, table cell")
        << int(TableColumn) << upperCaseSpan.arg(QStringLiteral("$D{rows.value} $V{value}"))
        << QStringLiteral("</span>иванов") << QStringLiteral("</SPAN>ИВАНОВ </SPAN>ИВАНОВ") << false;
    QTest::newRow("bold template column")
        << int(TableColumn) << QStringLiteral("<b>Оценка:</b> $D{rows.value}") << QStringLiteral("<b>5</b>")
        << QStringLiteral("Оценка: <b>5</b>") << true;
}

void StoredValuePrintTest::templateMarkupPrintsAroundValuesAsTyped()
{
    QFETCH(int, place);
    QFETCH(QString, templateText);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(bool, bold);
    ReportPage page;
    page.setVariable(QStringLiteral("value"), value);
    if (place == TableColumn) {
        page.addModel(QStringLiteral("rows"), ReportFields::makeModel({"value"}, {{value}}), true);
        ReportFields::addTable(page, QStringLiteral("rows"), {templateText}, {180.0});
    } else {
        ReportFields::addText(page, 20.0, 20.0, 180.0, 40.0, templateText);
    }
    const QString pdf = printFirstSheet(page, dir.path());
    const QString text = simplifiedPdfText(pdf);
    QVERIFY2(text.contains(shown), qPrintable(text));
    QCOMPARE(hasBoldFont(pdf), bold);
}

void StoredValuePrintTest::qrCodeCarriesValuesAsTyped()
{
    ReportPage page;
    const QString value = QStringLiteral("<b>Иванов</b> & \"Пётр\" &amp; <br>$V{other}");
    page.setVariable(QStringLiteral("value"), value);
    ReportFields::addField<QrField>(page, 20.0, 20.0, 60.0, 60.0, QStringLiteral("<i>$V{value}</i> &lt;"));
    const QString pdf = printFirstSheet(page, dir.path());
    const QString png = QFileInfo(pdf).absolutePath() + QStringLiteral("/qr");
    QVERIFY(pdfToPng(pdf, png, 300));
    QCOMPARE(qrCodes(png + QStringLiteral(".png")), QStringList{QStringLiteral("<i>") + value + QStringLiteral("</i> &lt;")});
}

ZV_TEST_MAIN(StoredValuePrintTest)
#include "tst_storedvalueprint.moc"
