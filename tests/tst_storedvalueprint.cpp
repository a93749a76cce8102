// A stored value is the text a user typed: whatever markup it holds, a diploma with it prints as
// quickly and in as little memory as one with a plain surname, and shows the value as typed. The
// template's own text keeps its markup, and no value can close or open it.
#include "ZvReport/qrfield.h"
#include "ZvReport/reportpage.h"
#include "childprocess.h"
#include "print/documentfeed.h"
#include "printfixture.h"
#include "printoutput.h"
#include "reportfields.h"
#include "reportsheets.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QStandardItemModel>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintOutput;

class StoredValuePrintTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hostileSurnamePrintsLikeAPlainOne_data();
    void hostileSurnamePrintsLikeAPlainOne();
    void templateMarkupPrintsAroundValuesAsTyped_data();
    void templateMarkupPrintsAroundValuesAsTyped();
    void qrCodeCarriesValuesAsTyped();

private:
    struct Cost
    {
        bool printed = false;
        qint64 milliseconds = 0;
        long grownKilobytes = 0;
        QString pdf;
    };
    // Stores the surname in the fixture's diploma and prints its first sheet in a child process.
    Cost printDiplomaWithSurname(const QString &surname);

    QTemporaryDir dir;
    Cost plain;
};

namespace {
// Bounded work costs as much as a plain surname give or take a few milliseconds and megabytes;
// the margins leave room for a machine busy with other work. Unbounded markup took 44 s and
// 580 MB from 8,000 letters, and past two minutes from 40,000.
constexpr qint64 extraMillisecondsAllowed = 2000;
constexpr long extraKilobytesAllowed = 150 * 1024;
constexpr int childTimeoutMs = 60000;

QString nestedTables(int levels, const QString &text)
{
    return QStringLiteral("<table><tr><td>").repeated(levels) + text + QStringLiteral("</td></tr></table>").repeated(levels);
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

enum Place { TextFieldText, TableColumn };

const QString upperCaseSpan = QStringLiteral("<span style=\"text-transform: uppercase\">%1</span>");
}

void StoredValuePrintTest::initTestCase()
{
    QVERIFY(dir.isValid());
    if (!startPrintTestCase())
        return;
    plain = printDiplomaWithSurname(QStringLiteral("Иванов"));
    QVERIFY(plain.printed);
    qInfo("plain surname: %lld ms, %ld MB more at the peak", plain.milliseconds, plain.grownKilobytes / 1024);
}

StoredValuePrintTest::Cost StoredValuePrintTest::printDiplomaWithSurname(const QString &surname)
{
    QSqlQuery store;
    store.prepare(QStringLiteral("UPDATE SpoDocuments SET fio1 = ? WHERE spoId = ?"));
    store.addBindValue(surname);
    store.addBindValue(PrintFixture::ivanov);
    if (!store.exec()) {
        qWarning("%s", qPrintable(store.lastError().text()));
        return Cost();
    }
    ReportPage page;
    if (!page.load(QStringLiteral(ZV_SOURCE_DIR "/default_reports/id120.zvrpt")))
        return Cost();
    documentFeed(&page, PrintFixture::ivanov, true);
    // The child prints from what the parent read; it does not touch the database.
    for (QAbstractItemModel *model : page.models())
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());

    const QString parent = dir.path();
    const ChildProcess::Result child = ChildProcess::run(
        [&page, parent] {
            const long before = ChildProcess::peakKilobytes();
            QElapsedTimer timer;
            timer.start();
            const QString pdf = printFirstSheet(page, parent);
            const qint64 elapsed = timer.elapsed();
            return QStringLiteral("%1 %2 %3").arg(elapsed).arg(ChildProcess::peakKilobytes() - before).arg(pdf).toUtf8();
        },
        childTimeoutMs);
    Cost cost;
    const QStringList figures = QString::fromUtf8(child.output).split(QLatin1Char(' '));
    if (!child.finished || child.exitCode != 0 || figures.size() != 3 || !QFile::exists(figures.at(2)))
        return cost;
    cost.printed = true;
    cost.milliseconds = figures.at(0).toLongLong();
    cost.grownKilobytes = figures.at(1).toLong();
    cost.pdf = figures.at(2);
    return cost;
}

void StoredValuePrintTest::hostileSurnamePrintsLikeAPlainOne_data()
{
    QTest::addColumn<QString>("surname");
    // What the printed sheet shows of it, white space simplified.
    QTest::addColumn<QString>("shown");

    const QString name = QStringLiteral("Иванов");
    for (int count : {1000, 5000}) {
        const QString cells = name + QStringLiteral("<td>").repeated(count) + QStringLiteral("<tr>").repeated(count);
        QTest::addRow("cells then rows, %d each", count) << cells << name + QStringLiteral("<td><td><td>");
    }
    const QString namingItself = name + QStringLiteral("$V{Last_Name}<td></tr>");
    QTest::newRow("naming itself among stray cells") << namingItself << namingItself;
    QTest::newRow("naming itself, many times") << name + QStringLiteral("$V{Last_Name}<td>").repeated(3000)
                                               << name + QStringLiteral("$V{Last_Name}<td>$V{Last_Name}");
    QTest::newRow("22 nested tables") << nestedTables(22, name) << QStringLiteral("<table><tr><td><table>");
    QTest::newRow("picture of /dev/zero") << name + QStringLiteral("<img src=/dev/zero>")
                                          << name + QStringLiteral("<img src=/dev/zero>");
    QTest::newRow("entities") << QStringLiteral("&lt;Иванов&amp;") << QStringLiteral("&lt;Иванов&amp;");
    QTest::newRow("longest text box value") << QString(32767, QChar(0x0416)) << QString(20, QChar(0x0416));
    QTest::newRow("line breaks") << name + QStringLiteral("<br>").repeated(8000) << name;
    for (const QString &found : {QStringLiteral("timeout-stray-cells-naming-itself"),
                                 QStringLiteral("timeout-self-reference-unclosed-tags")}) {
        const QString value = corpusFile(found).replace(QStringLiteral("$V{value}"), QStringLiteral("$V{Last_Name}"));
        QVERIFY(!value.isEmpty());
        QTest::newRow(qPrintable(found)) << value.repeated(32767 / value.size()) << QStringLiteral("$V{Last_Name}");
    }
}

void StoredValuePrintTest::hostileSurnamePrintsLikeAPlainOne()
{
    QFETCH(QString, surname);
    QFETCH(QString, shown);
    const Cost cost = printDiplomaWithSurname(surname);
    QVERIFY2(cost.printed, "no diploma within a minute");
    qInfo("%s: %lld ms, %ld MB more at the peak", QTest::currentDataTag(), cost.milliseconds, cost.grownKilobytes / 1024);
    QVERIFY2(cost.milliseconds < plain.milliseconds + extraMillisecondsAllowed * sanitizerSlowdown,
             qPrintable(QString::number(cost.milliseconds)));
    QVERIFY2(cost.grownKilobytes < plain.grownKilobytes + extraKilobytesAllowed,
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
