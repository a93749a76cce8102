/*
 * Tests the widget helpers: SNILS grouping and digit stripping, date parsing from text, serials
 * and variants, filling a combo box from a database column by use count or alphabet, saving and
 * restoring window geometry, swapping model rows from a column onward, and marking misspelt words
 * in line and text edits. A fixture dictionary is copied into the data folder before the spell
 * checker starts. init resets the spelling switch and the combo ordering before every test, so one
 * test's settings do not reach the next. Line edits are watched through FormatSpy, which sees the
 * input-method events that carry the underline, while text edits are read back through their extra
 * selections.
 */
#include "core/spellchecker.h"
#include "core/widgethelpers.h"
#include "database/database.h"
#include "testenvironment.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cstring>
#include <new>

#include <climits>

namespace {

// Records the formats a line edit is handed through input-method events.
class FormatSpy : public QObject
{
public:
    // Only watches: the widget is neither owned nor changed.
    explicit FormatSpy(QWidget *watched)
    {
        watched->installEventFilter(this);
    }

    // Counts every input-method event, including ones with no attributes, which is how a clearing
    // event is seen.
    int events = 0;
    QList<QInputMethodEvent::Attribute> lastAttributes;

protected:
    // Returns false so each event still reaches the edit and its marks are really applied.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::InputMethod) {
            ++events;
            // Only the latest event's attributes are kept; earlier ones are overwritten.
            lastAttributes = static_cast<QInputMethodEvent *>(event)->attributes();
        }
        return false;
    }
};

// A spell-check mark is the SpellCheckUnderline style in pure red; any other style or colour
// fails.
bool isSpellCheckFormat(const QTextFormat &format)
{
    const QTextCharFormat charFormat = format.toCharFormat();
    return charFormat.underlineStyle() == QTextCharFormat::SpellCheckUnderline
           && charFormat.underlineColor() == QColor(Qt::red);
}

// Renders the widget to an image and counts pixels that are strongly red with little green and
// blue, so a red underline counts while black text and a white background do not.
int reddishPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.red() > 150 && pixel.green() < 120 && pixel.blue() < 120)
                ++count;
        }
    }
    return count;
}

// The small dictionary knows "молоко", "корова" and "zvedoc".
void installFixtureDictionary()
{
    // The copies are named ru_RU in the data folder's dict folder and must be in place before
    // SpellChecker::init in initTestCase.
    const QString folder = Database::dataPath() + QStringLiteral("/dict/");
    QDir().mkpath(folder);
    for (const char *extension : {".aff", ".dic"}) {
        const QString target = folder + QStringLiteral("ru_RU") + QLatin1String(extension);
        // QFile::copy does not overwrite an existing file, so the old copy is removed first.
        QFile::remove(target);
        QFile::copy(QStringLiteral(ZV_FIXTURES_DIR "/spell/utf8") + QLatin1String(extension), target);
    }
}

void setSpelling(bool enabled)
{
    Database::userSettings()->setValue(QStringLiteral("SpellChecker/enabled"), enabled);
}

QStringList itemTexts(const QComboBox &combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

// Empties the Bosses table, then inserts each name in order, blank and null values included; the
// first failing statement stops it with false.
bool insertBosses(const QVariantList &names)
{
    // A QSqlQuery given no database runs on the default connection.
    QSqlQuery query;
    if (!query.exec(QStringLiteral("DELETE FROM Bosses")))
        return false;
    for (const QVariant &name : names) {
        if (!query.prepare(QStringLiteral("INSERT INTO Bosses (bossFio) VALUES (?)")))
            return false;
        query.addBindValue(name);
        if (!query.exec())
            return false;
    }
    return true;
}

}

class WidgetHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void formatSnils_data();
    void formatSnils();
    void digitsOnlyVariant_data();
    void digitsOnlyVariant();
    void parseDate_data();
    void parseDate();
    void parseDateExtremeSerials();
    void variantToDate_data();
    void variantToDate();

    void fillCombo_data();
    void fillCombo();

    void geometryRoundTrip();
    void geometryUnsetRestoresNothing();

    void swapModelRows();
    void swapModelRowsOutOfRange_data();
    void swapModelRowsOutOfRange();

    void lineEditMarksMisspeltLastWord();
    void lineEditMarksAreRelativeToCursor();
    void lineEditMarksClearWhenCorrected();
    void lineEditShowsRedUnderline();
    void textEditMarksMisspeltWords();
    void textEditDeletedWhileMarking();
    void textEditKeepsTypingDuringMarking_data();
    void textEditKeepsTypingDuringMarking();
    void nothingWithoutSpellChecker();
    void installSpellCheckingWalksDescendants();
    void installSpellCheckingDisabledConnectsNothing();
};

// The dictionary is copied before SpellChecker::init so the checker starts with the fixture words.
void WidgetHelpersTest::initTestCase()
{
    QVERIFY(Database::init());
    installFixtureDictionary();
    QVERIFY(SpellChecker::init());
}

void WidgetHelpersTest::init()
{
    // Runs before every test, so a test that turns spelling off or sorts combos alphabetically
    // does not change the tests after it.
    setSpelling(true);
    Database::dataSettings()->setValue(QStringLiteral("orderComboAlphabetically"), false);
}

void WidgetHelpersTest::cleanupTestCase()
{
    SpellChecker::release();
    Database::release();
}

void WidgetHelpersTest::formatSnils_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // Digits are taken in order, grouped 3-3-3 with dashes and the last two after a space; shorter
    // input is grouped as far as it goes, so 1234 gives 123-4.
    QTest::newRow("eleven digits") << "12345678901" << "123-456-789 01";
    QTest::newRow("typed with blanks") << "123 456 789 01" << "123-456-789 01";
    QTest::newRow("already formatted") << "123-456-789 01" << "123-456-789 01";
    // Letters, dots, dashes and signs are dropped, leaving the same eleven digits.
    QTest::newRow("letters and signs") << "СНИЛС: 123.456.789-01!" << "123-456-789 01";
    QTest::newRow("four digits") << "1234" << "123-4";
    QTest::newRow("three digits") << "123" << "123";
    QTest::newRow("seven digits") << "1234567" << "123-456-7";
    QTest::newRow("ten digits") << "1234567890" << "123-456-789 0";
    // No digits gives an empty string, not a lone dash.
    QTest::newRow("no digits") << "нет" << "";
    QTest::newRow("empty") << "" << "";
}

void WidgetHelpersTest::formatSnils()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::formatSnils(text), expected);
}

void WidgetHelpersTest::digitsOnlyVariant_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("grouped") << "123-456-789 01" << "12345678901";
    // Outer blanks, the plus, the brackets and the dashes all go, leaving only digits.
    QTest::newRow("phone") << " +7 (495) 123-45-67 " << "74951234567";
    QTest::newRow("no digits") << "абв" << "";
}

void WidgetHelpersTest::digitsOnlyVariant()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(::digitsOnlyVariant(text), expected);
}

void WidgetHelpersTest::parseDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("expected");
    const QDate march15(2023, 3, 15);
    // Serial 45000 must name the same day as the text forms below. Rows 1, 2 and 61 fix the
    // offset: serial n is the day of serial 2 moved by n − 2 days, with no day skipped between 2
    // and 61.
    QTest::newRow("serial 45000") << "45000" << march15;
    QTest::newRow("serial 2") << "2" << QDate(1900, 1, 1);
    QTest::newRow("serial 1") << "1" << QDate(1899, 12, 31);
    QTest::newRow("serial 61") << "61" << QDate(1900, 3, 1);
    QTest::newRow("yyyy.MM.dd") << "2023.03.15" << march15;
    QTest::newRow("dd.MM.yyyy") << "15.03.2023" << march15;
    QTest::newRow("dd/MM/yyyy") << "15/03/2023" << march15;
    QTest::newRow("yyyy-MM-dd") << "2023-03-15" << march15;
    QTest::newRow("dd-MM-yyyy") << "15-03-2023" << march15;
    QTest::newRow("yyyy/MM/dd") << "2023/03/15" << march15;
    // A day that does not exist makes the date invalid instead of rolling into the next month.
    QTest::newRow("no such day") << "31.02.2023" << QDate();
    QTest::newRow("words") << "пятнадцатое марта" << QDate();
    // A fractional serial is rejected, not rounded.
    QTest::newRow("fraction") << "45000.5" << QDate();
    QTest::newRow("empty") << "" << QDate();
}

void WidgetHelpersTest::parseDate()
{
    QFETCH(QString, text);
    QFETCH(QDate, expected);
    const QDate parsed = ::parseDate(text);
    // Validity is compared first; for bad input only invalidity is required, not any particular
    // invalid value.
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(parsed, expected);
}

void WidgetHelpersTest::parseDateExtremeSerials()
{
    // The offset is taken in qint64 because INT_MIN − 2 would overflow int; serials at the int
    // limits must map at full range, not be clamped.
    QCOMPARE(::parseDate(QString::number(INT_MIN)), QDate(1900, 1, 1).addDays(qint64(INT_MIN) - 2));
    QCOMPARE(::parseDate(QString::number(INT_MAX)), QDate(1900, 1, 1).addDays(qint64(INT_MAX) - 2));
}

void WidgetHelpersTest::variantToDate_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QDate>("expected");
    const QDate march15(2023, 3, 15);
    QTest::newRow("date") << QVariant(march15) << march15;
    // The time part is dropped, even late in the day.
    QTest::newRow("date and time") << QVariant(QDateTime(march15, QTime(23, 59))) << march15;
    QTest::newRow("ISO text") << QVariant(QStringLiteral("2023-03-15")) << march15;
    QTest::newRow("Russian text") << QVariant(QStringLiteral("15.03.2023")) << march15;
    // An integer serial and the same serial as text give the same day.
    QTest::newRow("serial as integer") << QVariant(45000) << march15;
    QTest::newRow("serial as text") << QVariant(QStringLiteral("45000")) << march15;
    QTest::newRow("garbage") << QVariant(QStringLiteral("не дата")) << QDate();
    // A null variant gives an invalid date.
    QTest::newRow("null") << QVariant() << QDate();
}

void WidgetHelpersTest::variantToDate()
{
    QFETCH(QVariant, value);
    QFETCH(QDate, expected);
    const QDate parsed = ::variantToDate(value);
    QCOMPARE(parsed.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(parsed, expected);
}

void WidgetHelpersTest::fillCombo_data()
{
    QTest::addColumn<QVariantList>("bosses");
    QTest::addColumn<bool>("alphabetical");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QStringList>("itemsBefore");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    // Three, two and one uses give the order of the added names, which come after the item already
    // in the box; that item stays first.
    QTest::newRow("most used first, after the items already there")
        << QVariantList{"Петров П.П.", "Иванов И.И.", "Петров П.П.", "Сидоров С.С.", "Петров П.П.", "Сидоров С.С."}
        << false << true << QStringList{"уже было"} << 0
        << QStringList{"уже было", "Петров П.П.", "Сидоров С.С.", "Иванов И.И."};
    // Repeated names appear once, sorted by text rather than by count.
    QTest::newRow("alphabetical") << QVariantList{"Петров П.П.", "Иванов И.И.", "Петров П.П.", "Сидоров С.С."}
                                  << true << false << QStringList() << 0
                                  << QStringList{"Иванов И.И.", "Петров П.П.", "Сидоров С.С."};
    // Empty, blank-only and null values add no items.
    QTest::newRow("blanks are ignored")
        << QVariantList{QVariant(QStringLiteral("")), QVariant(QStringLiteral("   ")), QVariant(QVariant::String)}
        << false << true << QStringList() << 0 << QStringList();

    QVariantList chairmen;
    QStringList firstTen;
    for (int i = 0; i < 25; ++i) {
        // Two-digit zero padding makes text order equal number order, so with limit 10 the first
        // ten in alphabetical order are numbers 00 to 09.
        const QString name = QStringLiteral("Председатель %1").arg(i, 2, 10, QLatin1Char('0'));
        chairmen << name;
        if (i < 10)
            firstTen << name;
    }
    QTest::newRow("limit") << chairmen << true << false << QStringList() << 10 << firstTen;
}

void WidgetHelpersTest::fillCombo()
{
    QFETCH(QVariantList, bosses);
    QFETCH(bool, alphabetical);
    QFETCH(bool, editable);
    QFETCH(QStringList, itemsBefore);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);

    QVERIFY(insertBosses(bosses));
    Database::dataSettings()->setValue(QStringLiteral("orderComboAlphabetically"), alphabetical);
    QComboBox combo;
    combo.setEditable(editable);
    combo.addItems(itemsBefore);
    ::fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), &combo, limit);
    QCOMPARE(itemTexts(combo), expected);
    if (editable) {
        // An editable box is left with an empty edit field, not the first item, and its completer
        // matches case-sensitively.
        QCOMPARE(combo.lineEdit()->text(), QString());
        QCOMPARE(combo.completer()->caseSensitivity(), Qt::CaseSensitive);
    }

    ::fillCombo(QStringLiteral("Bosses"), QStringLiteral("bossFio"), nullptr, limit);
}

void WidgetHelpersTest::geometryRoundTrip()
{
    QWidget saved;
    saved.setObjectName(QStringLiteral("ProbeDialog"));
    saved.setGeometry(110, 120, 430, 270);
    // The key is built from the object name, so widgets sharing a name share one saved geometry.
    saveWindowGeometry(&saved);
    // sync writes the settings out so the file read below sees the entry.
    Database::userSettings()->sync();

    QSettings file(Database::settingsPath() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    // The ini file is opened on its own to show the value reached disk under the object name plus
    // Geometry.
    QVERIFY(file.contains(QStringLiteral("Zvedoc/ProbeDialogGeometry")));

    QWidget restored;
    restored.setObjectName(QStringLiteral("ProbeDialog"));
    restored.setGeometry(0, 0, 50, 40);
    restoreWindowGeometry(&restored);
    // The restored widget takes the saved geometry in place of its own.
    QCOMPARE(restored.geometry(), saved.geometry());

    // Both calls must accept a null widget.
    saveWindowGeometry(nullptr);
    restoreWindowGeometry(nullptr);
}

// Another window's saved geometry is there to be taken by mistake.
void WidgetHelpersTest::geometryUnsetRestoresNothing()
{
    QWidget other;
    other.setObjectName(QStringLiteral("OtherDialog"));
    other.setGeometry(150, 160, 500, 300);
    // Saved under another object name, so it must not be applied below.
    saveWindowGeometry(&other);

    QWidget widget;
    widget.setObjectName(QStringLiteral("NeverSavedDialog"));
    widget.setGeometry(10, 20, 300, 200);
    restoreWindowGeometry(&widget);
    // With nothing saved for its name, the widget keeps its own geometry.
    QCOMPARE(widget.geometry(), QRect(10, 20, 300, 200));
}

namespace {

QStandardItemModel *gridModel(QObject *parent)
{
    // Each cell holds r, its row, c and its column, so any moved cell shows by its text.
    auto *model = new QStandardItemModel(3, 3, parent);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column)
            model->setItem(row, column, new QStandardItem(QStringLiteral("r%1c%2").arg(row).arg(column)));
    }
    return model;
}

QStringList cells(const QAbstractItemModel *model)
{
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            texts << model->index(row, column).data().toString();
    }
    return texts;
}

}

void WidgetHelpersTest::swapModelRows()
{
    QObject owner;
    QStandardItemModel *model = gridModel(&owner);
    ::swapModelRows(model, 0, 2, 1);
    QCOMPARE(cells(model), QStringList({"r0c0", "r2c1", "r2c2",
                                        "r1c0", "r1c1", "r1c2",
                                        "r2c0", "r0c1", "r0c2"}));
}

void WidgetHelpersTest::swapModelRowsOutOfRange_data()
{
    QTest::addColumn<int>("rowA");
    QTest::addColumn<int>("rowB");
    QTest::addColumn<int>("firstColumn");
    // 3 equals the count of rows and columns of the 3×3 model, so it is out of range; like a
    // negative row, it must leave all nine cells as they were.
    QTest::newRow("row equal to row count") << 0 << 3 << 0;
    QTest::newRow("first row equal to row count") << 3 << 0 << 0;
    QTest::newRow("negative row") << -1 << 1 << 0;
    QTest::newRow("column equal to column count") << 0 << 1 << 3;
}

void WidgetHelpersTest::swapModelRowsOutOfRange()
{
    QFETCH(int, rowA);
    QFETCH(int, rowB);
    QFETCH(int, firstColumn);
    QObject owner;
    QStandardItemModel *model = gridModel(&owner);
    const QStringList before = cells(model);
    ::swapModelRows(model, rowA, rowB, firstColumn);
    QCOMPARE(cells(model), before);
    ::swapModelRows(nullptr, 0, 1, 0);
}

void WidgetHelpersTest::lineEditMarksMisspeltLastWord()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("молоко, малако"));
    FormatSpy spy(&edit);
    underlineMisspelledInLineEdit(&edit);

    // Exactly one event, holding one mark for малако only; the comma after молоко is not part of a
    // word.
    QCOMPARE(spy.events, 1);
    QCOMPARE(spy.lastAttributes.size(), 1);
    const QInputMethodEvent::Attribute mark = spy.lastAttributes.first();
    QCOMPARE(mark.type, QInputMethodEvent::TextFormat);
    // Mark starts are relative to the cursor: setText leaves it at the end, 14, so the start is 8
    // − 14 = −6, and start plus cursor gives the word's offset 8.
    QCOMPARE(mark.start + edit.cursorPosition(), 8);
    QCOMPARE(mark.length, 6);
    QVERIFY(isSpellCheckFormat(qvariant_cast<QTextFormat>(mark.value)));
}

void WidgetHelpersTest::lineEditMarksAreRelativeToCursor()
{
    QLineEdit edit;
    // 2023 is digits, not a word, and корова is known, so only сабака at 0 and малако at 19 are
    // marked.
    edit.setText(QStringLiteral("сабака 2023 корова малако"));
    edit.setCursorPosition(3);
    FormatSpy spy(&edit);
    underlineMisspelledInLineEdit(&edit);

    QCOMPARE(spy.lastAttributes.size(), 2);
    // With the cursor at 3, the starts become 0 − 3 and 19 − 3.
    QCOMPARE(spy.lastAttributes.at(0).start, 0 - 3);
    QCOMPARE(spy.lastAttributes.at(0).length, 6);
    QCOMPARE(spy.lastAttributes.at(1).start, 19 - 3);
    QCOMPARE(spy.lastAttributes.at(1).length, 6);
}

void WidgetHelpersTest::lineEditMarksClearWhenCorrected()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("малако"));
    underlineMisspelledInLineEdit(&edit);
    edit.setText(QStringLiteral("молоко"));
    FormatSpy spy(&edit);
    // Once the word is corrected, one event with no attributes is sent, which clears the earlier
    // mark instead of leaving it.
    underlineMisspelledInLineEdit(&edit);
    QCOMPARE(spy.events, 1);
    QVERIFY(spy.lastAttributes.isEmpty());
}

void WidgetHelpersTest::lineEditShowsRedUnderline()
{
    QLineEdit edit;
    // Width 300 leaves room for both words to be drawn in full.
    edit.resize(300, edit.sizeHint().height());
    edit.setText(QStringLiteral("молоко корова"));
    underlineMisspelledInLineEdit(&edit);
    // Correct words draw no red pixels at all.
    QCOMPARE(reddishPixels(&edit), 0);

    edit.setText(QStringLiteral("молоко малако"));
    underlineMisspelledInLineEdit(&edit);
    // More than ten red pixels shows the underline is really painted, not only sent.
    QVERIFY(reddishPixels(&edit) > 10);
}

void WidgetHelpersTest::textEditMarksMisspeltWords()
{
    QTextEdit edit;
    // Guillemets, brackets, commas and the full stop are not part of words, and 2023 is skipped as
    // a number.
    edit.setPlainText(QStringLiteral("«молоко» малако,\nкорова (сабака) 2023."));
    QTextCursor userCursor = edit.textCursor();
    userCursor.setPosition(3);
    edit.setTextCursor(userCursor);

    underlineMisspelledInTextEdit(&edit);

    const QList<QTextEdit::ExtraSelection> selections = edit.extraSelections();
    QStringList marked;
    for (const QTextEdit::ExtraSelection &selection : selections) {
        marked << selection.cursor.selectedText();
        QVERIFY(isSpellCheckFormat(selection.format));
    }
    // Marks follow the text order and cover the bare words.
    QCOMPARE(marked, QStringList({"малако", "сабака"}));
    // Marking must not move the user's cursor.
    QCOMPARE(edit.textCursor().position(), 3);

    edit.setPlainText(QStringLiteral("молоко корова"));
    underlineMisspelledInTextEdit(&edit);
    // Once the text is correct, the old marks are removed.
    QVERIFY(edit.extraSelections().isEmpty());
}

void WidgetHelpersTest::textEditDeletedWhileMarking()
{
    // Marking lets events run between words; the dialog may be closed meanwhile. The edit lives in
    // memory of the test's own, spoilt once it is gone, so any later use of it crashes at once.
    alignas(QTextEdit) static unsigned char storage[sizeof(QTextEdit)];
    // Placement new puts the edit in static storage, so it is destroyed by hand with no delete,
    // and its bytes can then be overwritten.
    auto *edit = new (storage) QTextEdit;
    edit->setPlainText(QStringLiteral("малако сабака ").repeated(50));
    bool gone = false;
    // The zero timer fires the first time marking lets events run; it destroys the edit and fills
    // its bytes.
    QTimer::singleShot(0, [edit, &gone]() {
        edit->~QTextEdit();
        std::memset(storage, 0xA5, sizeof(storage));
        gone = true;
    });
    underlineMisspelledInTextEdit(edit);
    // gone shows the destruction happened inside the call, and reaching this line shows marking
    // stopped using the edit after it.
    QVERIFY(gone);
}

void WidgetHelpersTest::textEditKeepsTypingDuringMarking_data()
{
    QTest::addColumn<bool>("cursorAtEnd");
    QTest::newRow("cursor at the end") << true;
    QTest::newRow("cursor at the start") << false;
}

void WidgetHelpersTest::textEditKeepsTypingDuringMarking()
{
    // Marking lets events run between words, so the user may type meanwhile.
    QFETCH(bool, cursorAtEnd);
    const int pairs = 100;
    // Two hundred words; the first of each pair is misspelt.
    const QString text = QStringLiteral("малако молоко ").repeated(pairs);
    QTextEdit edit;
    edit.setPlainText(text);
    edit.moveCursor(cursorAtEnd ? QTextCursor::End : QTextCursor::Start);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));

    // Type once several words into the run, after misspelt words were passed.
    QTimer ticker;
    // A zero interval fires each time events run, so the fifth tick lands a few words into
    // marking.
    ticker.setInterval(0);
    int ticks = 0;
    bool typed = false;
    QObject::connect(&ticker, &QTimer::timeout, [&]() {
        if (++ticks < 5)
            return;
        ticker.stop();
        // One keypress types an a at the user's cursor while marking is still going.
        QTest::keyClick(&edit, Qt::Key_A);
        typed = true;
    });
    ticker.start();
    underlineMisspelledInTextEdit(&edit);
    // typed shows the keypress came during marking, not after it.
    QVERIFY(typed);

    const QString expected = cursorAtEnd ? text + QLatin1Char('a') : QLatin1Char('a') + text;
    QCOMPARE(edit.toPlainText(), expected);
    // The text gains the letter at the cursor and the cursor sits just after it, so marking
    // neither moved the cursor nor lost the typing.
    QCOMPARE(edit.textCursor().position(), cursorAtEnd ? expected.length() : 1);
    // The typed "a" is a word of its own that the small dictionary does not know.
    QStringList marked;
    for (const QTextEdit::ExtraSelection &selection : edit.extraSelections())
        marked << selection.cursor.selectedText();
    // With any mark on the typed letter removed, exactly one mark per misspelt word must remain:
    // none lost and none doubled by the edit.
    marked.removeAll(QStringLiteral("a"));
    QCOMPARE(marked.size(), pairs);
    QCOMPARE(marked.count(QStringLiteral("малако")), pairs);
}

void WidgetHelpersTest::nothingWithoutSpellChecker()
{
    // With the checker released, both helpers must do nothing, for null widgets too.
    SpellChecker::release();
    QLineEdit lineEdit(QStringLiteral("малако"));
    FormatSpy spy(&lineEdit);
    underlineMisspelledInLineEdit(&lineEdit);
    QTextEdit textEdit;
    textEdit.setPlainText(QStringLiteral("малако"));
    underlineMisspelledInTextEdit(&textEdit);
    underlineMisspelledInLineEdit(nullptr);
    underlineMisspelledInTextEdit(nullptr);
    // The checker is started again before any compare, so a failing check below cannot leave later
    // tests without it.
    QVERIFY(SpellChecker::init());

    QCOMPARE(spy.events, 0);
    QVERIFY(textEdit.extraSelections().isEmpty());
}

void WidgetHelpersTest::installSpellCheckingWalksDescendants()
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *name = new QLineEdit(&form);
    auto *excluded = new QLineEdit(&form);
    auto *combo = new QComboBox(&form);
    combo->setEditable(true);
    auto *notes = new QTextEdit(&form);
    for (QWidget *child : QList<QWidget *>{name, excluded, combo, notes})
        layout->addWidget(child);

    FormatSpy nameSpy(name);
    FormatSpy excludedSpy(excluded);
    FormatSpy comboSpy(combo->lineEdit());
    // Installing marks the name field right away, before any text changes.
    installSpellChecking(&form, {excluded});
    QCOMPARE(nameSpy.events, 1);

    // Later edits in the name field are checked as they happen.
    name->setText(QStringLiteral("малако"));
    QCOMPARE(nameSpy.lastAttributes.size(), 1);
    excluded->setText(QStringLiteral("малако"));
    // The excluded field gets no event at all.
    QCOMPARE(excludedSpy.events, 0);
    combo->setEditText(QStringLiteral("сабака"));
    // An editable combo's inner line edit is checked too.
    QCOMPARE(comboSpy.lastAttributes.size(), 1);
    notes->setPlainText(QStringLiteral("молоко сабака"));
    // A text edit among the descendants gets one mark, for сабака.
    QCOMPARE(notes->extraSelections().size(), 1);
}

void WidgetHelpersTest::installSpellCheckingDisabledConnectsNothing()
{
    setSpelling(false);
    QWidget form;
    auto *name = new QLineEdit(&form);
    auto *notes = new QTextEdit(&form);
    FormatSpy spy(name);
    installSpellChecking(&form);
    // Installing on the line edit itself is tried as well.
    installSpellChecking(name);

    // Turning spelling on afterwards changes nothing: no checking was connected, so neither edit
    // is marked.
    setSpelling(true);
    name->setText(QStringLiteral("малако"));
    notes->setPlainText(QStringLiteral("малако"));
    QCOMPARE(spy.events, 0);
    QVERIFY(notes->extraSelections().isEmpty());
}

ZV_TEST_MAIN(WidgetHelpersTest)
#include "tst_widgethelpers.moc"
