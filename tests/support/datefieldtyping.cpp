/*
 * Helpers for data-driven tests of typing a date into a date field. They add the columns and rows
 * of the cases, find the pixel of a given character of the field's text, click there, then type
 * and press Tab. The stepping helpers reuse the click and the character position.
 */
#include "datefieldtyping.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

void addDateTypingColumns()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("expected");
    QTest::addColumn<bool>("refused");
}

void addDateTypingRows()
{
    // Character indexes into "dd.MM.yyyy": 0 falls in the day, 4 in the month and 8 in the year.
    const int day = 0;
    const int month = 4;
    const int year = 8;
    const QDate feb15(2026, 2, 15);
    const QDate apr10(2026, 4, 10);
    const QDate nov10(2026, 11, 10);
    const QDate dec13(2026, 12, 13);
    const QDate jun20(2026, 6, 20);
    const QDate mar31(2026, 3, 31);
    QTest::newRow("30 in February") << feb15 << day << "30" << feb15 << true;
    QTest::newRow("29 in a common year") << feb15 << day << "29" << feb15 << true;
    QTest::newRow("31 in April") << apr10 << day << "31" << apr10 << true;
    QTest::newRow("31 in November") << nov10 << day << "31" << nov10 << true;
    // "3104" is read as 31 April, which the field must refuse and not change into 30 April.
    QTest::newRow("31 April is not cut to the 30th") << apr10 << day << "3104" << apr10 << true;
    QTest::newRow("31 June whole") << feb15 << day << "31062026" << feb15 << true;
    // Separators typed between the parts are accepted: dots here, commas and one-digit parts in
    // the rows below.
    QTest::newRow("dots between the parts") << dec13 << day << "30.06.2026" << QDate(2026, 6, 30) << false;
    QTest::newRow("one-digit parts with dots") << feb15 << day << "7.8.2024" << QDate(2024, 8, 7) << false;
    QTest::newRow("commas between the parts") << dec13 << day << "1,2,2025" << QDate(2025, 2, 1) << false;
    QTest::newRow("29 February of a leap year") << jun20 << day << "29022028" << QDate(2028, 2, 29) << false;
    QTest::newRow("29 February of a common year") << jun20 << day << "29022027" << jun20 << true;
    QTest::newRow("31 March whole") << feb15 << day << "31032026" << mar31 << false;
    // Day and month typed alone leave the shown year, 2026, in place.
    QTest::newRow("31 March, the year kept") << feb15 << day << "3103" << mar31 << false;
    QTest::newRow("30 June whole") << apr10 << day << "30062026" << QDate(2026, 6, 30) << false;
    QTest::newRow("a day alone") << apr10 << day << "5" << QDate(2026, 4, 5) << false;
    QTest::newRow("a click on the month") << feb15 << month << "03" << QDate(2026, 3, 15) << false;
    // Typing month 04 with the day at 31 gives 31 April, so the change is refused.
    QTest::newRow("a click on the month of the 31st") << mar31 << month << "04" << mar31 << true;
    QTest::newRow("a click on the year") << feb15 << year << "2024" << QDate(2024, 2, 15) << false;
    // A two-digit year is refused, not widened to a full year.
    QTest::newRow("a year of two digits") << feb15 << year << "24" << feb15 << true;
}

QPoint dateFieldCharacterAt(QDateEdit *edit, int character)
{
    const QLineEdit *text = edit->findChild<QLineEdit *>();
    // The middle of that character: the frame, QLineEdit's own margin of 2, the text before it.
    const QFontMetrics metrics = text->fontMetrics();
    // A blank field may show less text than the index reaches, so the widths come from
    // "00.00.0000", which has the same layout.
    const QString shown = text->text().size() > character ? text->text() : QStringLiteral("00.00.0000");
    const QPoint at(text->contentsRect().left() + 2 + metrics.horizontalAdvance(shown.left(character))
                        + metrics.horizontalAdvance(shown.mid(character, 1)) / 2,
                    text->height() / 2);
    // The point is returned in the date field's coordinates; clickIntoDateField maps it back into
    // the line edit.
    return text->mapTo(edit, at);
}

void clickIntoDateField(QDateEdit *edit, int clickAt)
{
    auto *text = edit->findChild<QLineEdit *>();
    QVERIFY(text);
    QTest::mouseClick(text, Qt::LeftButton, Qt::NoModifier, text->mapFrom(edit, dateFieldCharacterAt(edit, clickAt)));
    // The check on focus confirms that the click reached the field, so the keys that follow go to
    // it.
    QVERIFY(edit->hasFocus());
}

void typeIntoDateField(QDateEdit *edit, int clickAt, const QString &typed)
{
    clickIntoDateField(edit, clickAt);
    QTest::keyClicks(edit, typed);
    // Tab moves the focus away, so the field checks and settles the typed text before the test
    // reads its date.
    QTest::keyClick(edit, Qt::Key_Tab);
}
