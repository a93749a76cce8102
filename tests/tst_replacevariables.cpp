/*
 * Checks how ReportPage fills "$V{name}" references in a template with its stored variables,
 * through setVariable and replaceVariables. Each test builds a fresh page, stores values under
 * names that end up trimmed and lower-cased, and compares the filled text in one of the
 * FilledValues forms: plain text, rich text with escaped values, or the value as typed. The cases
 * fix which inputs stay as literal text, that inserted values are never searched again, that
 * unknown names are added empty, and that long or repeated values are bounded. Expected warnings
 * are declared with ignoreMessage before the call that logs them.
 */
#include "ZvReport/printablevalue.h"
#include "ZvReport/reportpage.h"
#include "ZvReport/textashtml.h"
#include "testenvironment.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

// Qt Test case; each private slot is one test, and a slot ending in _data supplies the rows that
// its namesake runs once per row.
class ReplaceVariablesTest : public QObject
{
    Q_OBJECT

private slots:
    void replace_data();
    void replace();
    void unknownNameIsAddedEmpty();
    void valueNamingItselfIsText_data();
    void valueNamingItselfIsText();
    void filledValuesAreBounded();
    void richTextKeepsTheTemplateAndEscapesValues();
    void richTextValuesAreCutBeforeEscaping();
    void setVariableStoresTrimmedLowerCase();
    void printedValuesAreBoundedWhereNothingMorePrints_data();
    void printedValuesAreBoundedWhereNothingMorePrints();
    void valuesAreCutAtTheLongestATextBoxHolds();
};

namespace {

// "name=value" pairs separated by "|".
void setVariables(ReportPage &page, const QString &pairs)
{
    // Empty pieces are skipped, so an empty string sets no variable at all, which the rows with an
    // empty first column rely on.
    const QStringList list = pairs.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    for (const QString &pair : list) {
        const int equals = pair.indexOf(QLatin1Char('='));
        // Only the first '=' splits, so a value may itself contain '='; a pair with no '=' gives
        // indexOf -1, making left(-1) and mid(0) both the whole pair.
        page.setVariable(pair.left(equals), pair.mid(equals + 1));
    }
}

}

// Each row gives "|"-separated variables, a template and the expected result, e.g. a=1 and b=2
// turn "$V{a}-$V{b}-$V{a}" into "1-2-1".
void ReplaceVariablesTest::replace_data()
{
    QTest::addColumn<QString>("variables");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain text") << "" << "Диплом" << "Диплом";
    QTest::newRow("one reference") << "fio=Иванов" << "Выдан $V{fio}." << "Выдан Иванов.";
    QTest::newRow("name trimmed, any case") << "last_name=Иванов" << "$V{ Last_NAME  }" << "Иванов";
    QTest::newRow("stored under upper case, read in lower") << "City=Тверь" << "$V{city}" << "Тверь";
    QTest::newRow("several references") << "a=1|b=2" << "$V{a}-$V{b}-$V{a}" << "1-2-1";
    QTest::newRow("unknown name is empty") << "" << "[$V{nothing}]" << "[]";
    QTest::newRow("empty reference") << "a=1" << "<$V{}>" << "<>";
    // In these C++ literals "\\n" is a backslash followed by n; in the expected column it has
    // become a real line feed.
    QTest::newRow("backslash n becomes a line feed") << "" << "первая\\nвторая" << "первая\nвторая";
    QTest::newRow("backslash n from a value") << "two=один\\nдва" << "$V{two}" << "один\nдва";
    // Values are inserted once and not scanned again, so a reference inside a value stays literal
    // even though "inner" is defined.
    QTest::newRow("a value naming another is text") << "outer=<$V{inner}>|inner=в" << "$V{outer}" << "<$V{inner}>";
    QTest::newRow("a brace in a value closes nothing") << "a=}|b=2" << "$V{a}$V{b}" << "}2";
    QTest::newRow("lower-case opener is text") << "a=1" << "$v{a}" << "$v{a}";
    // When an opener has no closing brace, or a brace comes first, the text is returned as
    // written, and its escaped "\\n" is not turned into a line feed either.
    QTest::newRow("opener without a brace") << "a=1" << "$V{a и дальше\\n" << "$V{a и дальше\\n";
    QTest::newRow("brace before the opener") << "a=1" << "} $V{a}\\n" << "} $V{a}\\n";
    // Substitutions made before an unclosed opener are kept, but the later "\\n" stays as typed.
    QTest::newRow("early return keeps earlier substitutions") << "a=1" << "$V{a}\\n $V{b" << "1\\n $V{b";
    QTest::newRow("html tags pass through") << "t=о среднем<br>с отличием" << "$V{t}" << "о среднем<br>с отличием";
}

void ReplaceVariablesTest::replace()
{
    QFETCH(QString, variables);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    ReportPage page;
    setVariables(page, variables);
    // replaceVariables is called with the text alone, so the form comes from its default argument.
    QCOMPARE(page.replaceVariables(text), expected);
}

// Reading a name that was never set registers it under its trimmed lower-case key with an empty
// value, so filling grows variables() as a side effect.
void ReplaceVariablesTest::unknownNameIsAddedEmpty()
{
    ReportPage page;
    QVERIFY(!page.variables().contains(QStringLiteral("qual")));
    QCOMPARE(page.replaceVariables(QStringLiteral("$V{ QUAL }")), QString());
    QVERIFY(page.variables().contains(QStringLiteral("qual")));
    QCOMPARE(page.variable(QStringLiteral("qual")).toString(), QString());
}

void ReplaceVariablesTest::valueNamingItselfIsText_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("itself") << "$V{loop}";
    QTest::newRow("growing") << "[$V{loop}]";
    QTest::newRow("doubling") << "$V{loop}$V{loop}";
}

// The value names its own variable; it is inserted once as plain text, e.g. "[$V{loop}]" gives "до
// [$V{loop}] после", so filling cannot recurse or grow.
void ReplaceVariablesTest::valueNamingItselfIsText()
{
    QFETCH(QString, value);
    ReportPage page;
    page.setVariable(QStringLiteral("loop"), value);
    QCOMPARE(page.replaceVariables(QStringLiteral("до $V{loop} после")), QStringLiteral("до %1 после").arg(value));
}

// A template naming a long value over and over lays out no more than a few of them.
void ReplaceVariablesTest::filledValuesAreBounded()
{
    ReportPage page;
    // With 100 copies of "[$V{long}]", the characters filled from values total exactly
    // maxFilledValueCharacters, while all 200 brackets of the template stay, hence the size of max
    // plus 200.
    const QString value(32767, QChar(0x0436));
    page.setVariable(QStringLiteral("long"), value);
    // ignoreMessage fails the test if the warning is never logged, so the cut itself is checked,
    // not only tolerated.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Filled text cut at")));
    const QString filled = page.replaceVariables(QStringLiteral("[$V{long}]").repeated(100), FilledValues::AsTyped);
    QCOMPARE(filled.count(QChar(0x0436)), ReportPage::maxFilledValueCharacters);
    QCOMPARE(filled.size(), ReportPage::maxFilledValueCharacters + 200);
    // The first reference gets the whole value and later ones share what the bound leaves.
    QVERIFY(filled.startsWith(QStringLiteral("[") + value + QStringLiteral("][")));
}

// The rich-text form escapes only the value, so its "</b>" becomes "&lt;/b&gt;" while the
// template's own tags and the value's "<br>" stay; AsText inserts the value unchanged.
void ReplaceVariablesTest::richTextKeepsTheTemplateAndEscapesValues()
{
    ReportPage page;
    page.setVariable(QStringLiteral("name"), QStringLiteral("</b>Иванов & <br>Пётр"));
    QCOMPARE(page.replaceVariables(QStringLiteral("<b>$V{name}</b>"), FilledValues::AsRichText),
             QStringLiteral("<b>&lt;/b&gt;Иванов &amp; <br>Пётр</b>"));
    QCOMPARE(page.replaceVariables(QStringLiteral("<b>$V{name}</b>"), FilledValues::AsText),
             QStringLiteral("<b></b>Иванов & <br>Пётр</b>"));
}

// The bound counts the letters typed; an escaped value cut short would end inside its entity.
void ReplaceVariablesTest::richTextValuesAreCutBeforeEscaping()
{
    ReportPage page;
    page.setVariable(QStringLiteral("long"), QString(32767, QLatin1Char('<')));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Filled text cut at")));
    // Less the places to break the lines of such a long word.
    const QString filled = page.replaceVariables(QStringLiteral("[$V{long}]").repeated(5), FilledValues::AsRichText)
                               .remove(QChar(0x200B));
    // Each '<' counts once toward the bound but becomes the four characters "&lt;", and with 5
    // copies the 10 brackets remain: 4 × max + 10.
    QCOMPARE(filled.count(QStringLiteral("&lt;")), ReportPage::maxFilledValueCharacters);
    // As many '&' as "&lt;" shows that no entity was split by the cut.
    QCOMPARE(filled.count(QLatin1Char('&')), ReportPage::maxFilledValueCharacters);
    QCOMPARE(filled.size(), 4 * ReportPage::maxFilledValueCharacters + 10);
}

// Both spellings land on the single key "full_name", the later value replaces the earlier, and
// every call emits dataUpdated, including the one that replaces.
void ReplaceVariablesTest::setVariableStoresTrimmedLowerCase()
{
    ReportPage page;
    QSignalSpy updated(&page, &ReportPage::dataUpdated);
    page.setVariable(QStringLiteral("  Full_Name "), QStringLiteral("Иванов Пётр"));
    page.setVariable(QStringLiteral("FULL_NAME"), QStringLiteral("Петров Иван"));
    QCOMPARE(updated.count(), 2);
    QCOMPARE(page.variables().keys(), QStringList {QStringLiteral("full_name")});
    QCOMPARE(page.variable(QStringLiteral("Full_Name")).toString(), QStringLiteral("Петров Иван"));
}

// An empty "printed" column means the printed form equals the typed value. Runs that print nothing
// are shortened to maxRoomlessRun characters, and a long run with no break point gets a zero-width
// space after every 200 letters.
void ReplaceVariablesTest::printedValuesAreBoundedWhereNothingMorePrints_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");

    const QChar zeroWidthSpace(0x200B);
    const QChar acute(0x0301);
    const QString letters200(200, QChar(0x0416));
    const QString same;
    QTest::newRow("a stress mark") << QStringLiteral("Ива\u0301нов") << same;
    QTest::newRow("two marks on a letter") << QStringLiteral("Nguye\u0302\u0303n") << same;
    QTest::newRow("a flag of tag characters") << QStringLiteral("\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F")
                                               << same;
    QTest::newRow("emoji joined") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << same;
    QTest::newRow("right-to-left text between marks") << QStringLiteral("\u200F\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD\u200F")
                                                      << same;
    // Three words of 199 letters, each ended by a space, stay under the 200-letter run, so nothing
    // is inserted.
    QTest::newRow("words of a line") << (QString(199, QChar(0x0416)) + QLatin1Char(' ')).repeated(3) << same;
    QTest::newRow("zero-width spaces") << QString(100, zeroWidthSpace) << QString(maxRoomlessRun, zeroWidthSpace);
    QTest::newRow("direction marks before a name")
        << QString(40, QChar(0x200F)) + QStringLiteral("Иванов") << QString(maxRoomlessRun, QChar(0x200F)) + QStringLiteral("Иванов");
    QTest::newRow("marks stacked on a letter") << QStringLiteral("в") + QString(100, acute) + QStringLiteral("а")
                                               << QStringLiteral("в") + QString(maxRoomlessRun, acute) + QStringLiteral("а");
    QTest::newRow("format characters and marks in one run")
        << (QString(zeroWidthSpace) + acute).repeated(20) << (QString(zeroWidthSpace) + acute).repeated(maxRoomlessRun / 2);
    QTest::newRow("a long word breaks every 200 letters")
        << QString(450, QChar(0x0416)) << letters200 + zeroWidthSpace + letters200 + zeroWidthSpace + QString(50, QChar(0x0416));
    QTest::newRow("a no-break space does not let it break")
        << QString(150, QChar(0x0416)) + QChar(0x00A0) + QString(100, QChar(0x0416))
        << QString(150, QChar(0x0416)) + QChar(0x00A0) + QString(49, QChar(0x0416)) + zeroWidthSpace + QString(51, QChar(0x0416));
    QTest::newRow("a marked line break stays whole and breaks the run")
        << QString(198, QChar(0x0416)) + QStringLiteral("<br>") + letters200 + QStringLiteral("\\n") + letters200 << same;
    QTest::newRow("never between a letter and its mark")
        << letters200 + acute + QStringLiteral("Ж") << letters200 + acute + zeroWidthSpace + QStringLiteral("Ж");
    QTest::newRow("characters past the basic plane count once")
        << QStringLiteral("\U0001F600").repeated(201) << QStringLiteral("\U0001F600").repeated(200) + zeroWidthSpace + QStringLiteral("\U0001F600");
}

// Laid out, a value prints as typed; only what prints nothing more, or a place to break a line
// no line is long enough to reach, differs. A QR code carries the value as typed.
void ReplaceVariablesTest::printedValuesAreBoundedWhereNothingMorePrints()
{
    QFETCH(QString, value);
    QFETCH(QString, printed);
    // The empty column is replaced here by the value itself.
    if (printed.isEmpty())
        printed = value;
    ReportPage page;
    page.setVariable(QStringLiteral("value"), value);
    const QString text = QStringLiteral("[$V{value}]");
    // Filling turns a marked "\\n" into a line feed in every form.
    const auto filled = [](QString expected) {
        // replace changes the lambda's own copy, so the row's strings stay untouched for the next
        // comparison.
        return QStringLiteral("[%1]").arg(expected.replace(QLatin1String("\\n"), QLatin1String("\n")));
    };
    // Text and rich text both print the bounded form, the rich one passed through textAsHtml, and
    // AsTyped always yields the value unchanged.
    QCOMPARE(page.replaceVariables(text, FilledValues::AsText), filled(printed));
    QCOMPARE(page.replaceVariables(text, FilledValues::AsRichText), filled(textAsHtml(printed)));
    QCOMPARE(page.replaceVariables(text, FilledValues::AsTyped), filled(value));
}

// A value from outside (an imported database) may be longer than any text box lets anyone type.
void ReplaceVariablesTest::valuesAreCutAtTheLongestATextBoxHolds()
{
    // A value of 300000 characters is cut to maxFilledCharactersPerValue, and the short value
    // after it is still filled in full.
    ReportPage page;
    page.setVariable(QStringLiteral("long"), QStringLiteral("<b>").repeated(100000));
    page.setVariable(QStringLiteral("short"), QStringLiteral("Иванов"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Filled text cut at 32767")));
    const QString filled = page.replaceVariables(QStringLiteral("$V{long}|$V{short}"), FilledValues::AsTyped);
    QCOMPARE(filled, QStringLiteral("<b>").repeated(100000).left(maxFilledCharactersPerValue) + QStringLiteral("|Иванов"));
}

ZV_TEST_MAIN(ReplaceVariablesTest)
#include "tst_replacevariables.moc"
