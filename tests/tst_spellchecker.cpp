/*
 * Exercises SpellChecker in two ways: through its process-wide instance (init, instance, release),
 * and as a checker built directly from small fixture affix files. The process-wide tests use a
 * Russian dictionary copied from the system's hunspell folder into the program's data folder, and
 * they skip when that dictionary is absent. Before each test, init releases any instance and
 * deletes both the user word list and the data folder's dict directory, so no test sees another's
 * dictionaries or added words. Added words are checked through spell() after a release and
 * re-init, and also through the user list's raw bytes on disk. Expected log lines are declared
 * with QTest::ignoreMessage, which also fails the test if the line never comes.
 */
#include "core/logging.h"
#include "core/spellchecker.h"
#include "database/database.h"
#include "testenvironment.h"
#include "testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextCodec>
#include <QtTest>

namespace {

// A path without extension: ".dic" is appended for the existence check, and ".aff" and ".dic" for
// the copies.
const QString systemDictionary = QStringLiteral("/usr/share/hunspell/ru_RU");

QString fixture(const QString &name)
{
    // ZV_FIXTURES_DIR is a string-literal macro joined to "/spell/" at compile time; the result is
    // handed as is to SpellChecker's constructor.
    return QStringLiteral(ZV_FIXTURES_DIR "/spell/") + name;
}

QString userListPath()
{
    // The list lives under the settings path, not the data path, so removing dataPath's dict
    // folder leaves it in place and init must remove it separately.
    return Database::settingsPath() + QStringLiteral("/dict/user.dic");
}

// A diagnostic line: "file.cpp:123", a tab, then the text.
QRegularExpression logLine(const QString &text)
{
    // The text is escaped so that '.', '%' or '/' in a path match literally, and the anchors
    // require the whole line to be the prefix plus the text, e.g. "spellchecker.cpp:57", a tab,
    // then "Encoding set to UTF-16".
    return QRegularExpression(QStringLiteral("^\\S+:\\d+\t") + QRegularExpression::escape(text) + QStringLiteral("$"));
}

bool copyRussianDictionary()
{
    const QString target = Database::dataPath() + QStringLiteral("/dict/");
    // The && chain skips the copies when mkpath fails. QFile::copy refuses to overwrite an
    // existing file, which is why init clears the folder before every test.
    return QDir().mkpath(target)
           && QFile::copy(systemDictionary + QStringLiteral(".aff"), target + QStringLiteral("ru_RU.aff"))
           && QFile::copy(systemDictionary + QStringLiteral(".dic"), target + QStringLiteral("ru_RU.dic"));
}

}

// Debian's hunspell-ru, copied into the data folder as the program expects it.
#define INSTALL_RUSSIAN_DICTIONARY()                                        \
    do {                                                                    \
        if (!QFile::exists(systemDictionary + QStringLiteral(".dic")))      \
            QSKIP("hunspell-ru is not installed");                          \
        QVERIFY(copyRussianDictionary());                                   \
    } while (false)

// QtTest runs each private slot as a test, with init before and cleanup after it; a slot ending in
// _data supplies rows to the test of the same name.
class SpellCheckerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void initFailsWithoutDictionary();
    void russianWords_data();
    void russianWords();
    void initCreatesEmptyUserList();
    void dictionaryInCyrillicFolder();
    void addedWordAcceptedAtOnceAndAfterRestart();
    void blankWordsNeverReachUserList_data();
    void blankWordsNeverReachUserList();
    void userListStopsAtFirstEmptyLine();
    void unreadableUserListStillChecks();
    void encodingFromAffixFile_data();
    void encodingFromAffixFile();
    void wideEncodingLeavesSpellingOff_data();
    void wideEncodingLeavesSpellingOff();
};

void SpellCheckerTest::init()
{
    // Release comes first so that instance() is null when each test starts, as
    // initFailsWithoutDictionary asserts.
    SpellChecker::release();
    // Tests compare the list's exact bytes, and initCreatesEmptyUserList asserts that it is
    // absent.
    QFile::remove(userListPath());
    // Also makes initFailsWithoutDictionary find no dictionary at all.
    QDir(Database::dataPath() + QStringLiteral("/dict")).removeRecursively();
}

void SpellCheckerTest::cleanup()
{
    // QtTest calls cleanup even after a failed check, so no instance outlives its test.
    SpellChecker::release();
}

void SpellCheckerTest::initFailsWithoutDictionary()
{
    // With no dict folder, init reports false and sets no instance.
    QVERIFY(!SpellChecker::init());
    QVERIFY(!SpellChecker::instance());

    // A folder of that name is no dictionary either.
    QVERIFY(QDir().mkpath(Database::dataPath() + QStringLiteral("/dict/ru_RU.dic")));
    QVERIFY(!SpellChecker::init());
    QVERIFY(!SpellChecker::instance());
}

void SpellCheckerTest::russianWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<bool>("correct");
    // The rows show that case matters: "Москва" passes while the lowercase form fails, and the
    // misspelling "малако" fails.
    QTest::newRow("молоко") << QStringLiteral("молоко") << true;
    QTest::newRow("малако") << QStringLiteral("малако") << false;
    QTest::newRow("Москва") << QStringLiteral("Москва") << true;
    QTest::newRow("москва") << QStringLiteral("москва") << false;
}

void SpellCheckerTest::russianWords()
{
    QFETCH(QString, word);
    QFETCH(bool, correct);
    // Skips the row when the system dictionary is absent; otherwise a failed copy fails the row.
    INSTALL_RUSSIAN_DICTIONARY();
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance());
    // The system affix file must declare UTF-8, and encodingName reports what the checker read
    // from it.
    QCOMPARE(SpellChecker::instance()->encodingName(), QStringLiteral("UTF-8"));
    QCOMPARE(SpellChecker::instance()->spell(word), correct);
}

void SpellCheckerTest::initCreatesEmptyUserList()
{
    INSTALL_RUSSIAN_DICTIONARY();
    QVERIFY(!QFile::exists(userListPath()));
    QVERIFY(SpellChecker::init());
    QVERIFY(fileExists(userListPath()));
    // init creates the list as an empty file.
    QCOMPARE(QFileInfo(userListPath()).size(), qint64(0));

    SpellChecker *first = SpellChecker::instance();
    // A second init while an instance exists keeps the same object instead of replacing it.
    QVERIFY(SpellChecker::init());
    QCOMPARE(SpellChecker::instance(), first);
}

void SpellCheckerTest::dictionaryInCyrillicFolder()
{
    // The macro is not used here because its QVERIFY would return before the data path is put
    // back.
    if (!QFile::exists(systemDictionary + QStringLiteral(".dic")))
        QSKIP("hunspell-ru is not installed");
    TestEnvironment *environment = TestEnvironment::instance();
    const QString previous = environment->dataPath();
    // A folder name with Cyrillic letters and spaces, so the dictionary's path is not plain ASCII.
    environment->setDataPath(environment->root() + QStringLiteral("/данные учебной части"));
    const bool copied = copyRussianDictionary();
    // Each step's result is kept in a bool, and && skips later steps after a failure.
    const bool loaded = copied && SpellChecker::init();
    const bool correct = loaded && SpellChecker::instance()->spell(QStringLiteral("молоко"));
    // Release and restore happen before any QVERIFY, since a failed QVERIFY returns at once and
    // would leave later tests on this folder.
    SpellChecker::release();
    environment->setDataPath(previous);
    QVERIFY(copied);
    QVERIFY(loaded);
    QVERIFY(correct);
}

void SpellCheckerTest::addedWordAcceptedAtOnceAndAfterRestart()
{
    INSTALL_RUSSIAN_DICTIONARY();
    QVERIFY(SpellChecker::init());
    // Rejected first, so a later pass can only come from the addition.
    QVERIFY(!SpellChecker::instance()->spell(QStringLiteral("малако")));

    SpellChecker::instance()->addToUserWordlist(QStringLiteral("малако"));
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("малако")));

    // After a release and fresh init the word still passes, so it was written to the list and read
    // back.
    SpellChecker::release();
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("малако")));
    // An unrelated misspelling still fails, so the list does not make everything pass.
    QVERIFY(!SpellChecker::instance()->spell(QStringLiteral("сабака")));

    // Windows-1251 bytes of "малако", one word a line.
    QCOMPARE(TestFiles::readFile(userListPath()), QByteArray("\xEC\xE0\xEB\xE0\xEA\xEE\n"));
}

void SpellCheckerTest::blankWordsNeverReachUserList_data()
{
    QTest::addColumn<QString>("blank");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    QTest::newRow("tab") << QStringLiteral("\t");
    // The userListStopsAtFirstEmptyLine test shows that reading stops at an empty line. An empty
    // line written from this value would therefore hide any word stored after it.
    QTest::newRow("line break inside") << QStringLiteral("сабака\n\nкошька");
}

void SpellCheckerTest::blankWordsNeverReachUserList()
{
    QFETCH(QString, blank);
    INSTALL_RUSSIAN_DICTIONARY();
    QVERIFY(SpellChecker::init());
    // The blank goes in before a real word, so a blank line written to the list would cut that
    // word off on reload.
    SpellChecker::instance()->addToUserWordlist(blank);
    SpellChecker::instance()->addToUserWordlist(QStringLiteral("малако"));

    SpellChecker::release();
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("малако")));
    QVERIFY(!SpellChecker::instance()->spell(QStringLiteral("сабака")));
    QVERIFY(!SpellChecker::instance()->spell(QStringLiteral("кошька")));
    // The file holds only the real word.
    QCOMPARE(TestFiles::readFile(userListPath()), QByteArray("\xEC\xE0\xEB\xE0\xEA\xEE\n"));
}

void SpellCheckerTest::userListStopsAtFirstEmptyLine()
{
    INSTALL_RUSSIAN_DICTIONARY();
    // Mixes CRLF and LF endings and puts an empty line before "сабака"; it is encoded with
    // legacyCodec() before being written.
    const QByteArray list = legacyCodec()->fromUnicode(QStringLiteral("малако\r\nкошька\n\nсабака\n"));
    QVERIFY(TestFiles::writeFile(userListPath(), list));
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("малако")));
    // Both CRLF- and LF-ended lines are read, so a trailing carriage return is not part of the
    // word.
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("кошька")));
    // Reading stops at the empty line, so the word after it is never loaded.
    QVERIFY(!SpellChecker::instance()->spell(QStringLiteral("сабака")));
}

void SpellCheckerTest::unreadableUserListStillChecks()
{
    INSTALL_RUSSIAN_DICTIONARY();
    // A directory at the list's path makes opening the list fail.
    QVERIFY(QDir().mkpath(userListPath()));
    QTest::ignoreMessage(QtWarningMsg, logLine(QStringLiteral("User dictionary in %1could not be opened")
                                                   .arg(userListPath())));
    // init still succeeds, and checking works without the list.
    QVERIFY(SpellChecker::init());
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("молоко")));

    QTest::ignoreMessage(QtWarningMsg, logLine(QStringLiteral(
        "User dictionary in %1could not be opened for appending a new word").arg(userListPath())));
    // Appending fails with its own warning, yet the word passes for the rest of this session.
    SpellChecker::instance()->addToUserWordlist(QStringLiteral("малако"));
    QVERIFY(SpellChecker::instance()->spell(QStringLiteral("малако")));
}

void SpellCheckerTest::encodingFromAffixFile_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("knownWord");

    QTest::newRow("UTF-8") << "utf8" << "UTF-8" << QStringLiteral("молоко");
    QTest::newRow("KOI8-R after a comment") << "koi8" << "KOI8-R" << QStringLiteral("корова");
    // encodingName reports hunspell's own name for the encoding, not a Qt codec name.
    QTest::newRow("hunspell's name for Windows-1251") << "cp1251" << "microsoft-cp1251"
                                                       << QStringLiteral("молоко");
    // A SET line after an empty line is still found, unlike the user list, which stops at one.
    QTest::newRow("SET after an empty line") << "lateset" << "ISO8859-15" << QStringLiteral("zvedoc");
    // The affix file names an encoding without a codec; the checker falls back to ISO8859-15 and
    // reports that name.
    QTest::newRow("encoding without codec") << "unknown" << "ISO8859-15" << QStringLiteral("zvedoc");
}

void SpellCheckerTest::encodingFromAffixFile()
{
    QFETCH(QString, base);
    QFETCH(QString, encoding);
    QFETCH(QString, knownWord);

    if (base == QLatin1String("unknown")) {
        QTest::ignoreMessage(QtWarningMsg, logLine(QStringLiteral(
            "No text codec for the encoding X-NO-SUCH-CODE, words are converted as ISO8859-15")));
    }
    // Built on the stack rather than through init(), so the process-wide instance is untouched and
    // the checker is destroyed at the end.
    SpellChecker checker(fixture(base), QString());
    QCOMPARE(checker.encodingName(), encoding);
    QVERIFY(checker.spell(knownWord));
    QVERIFY(!checker.spell(QStringLiteral("малако")));

    // ISO8859-15 has no Cyrillic letters, so adding "сабака" under it must not stop the Latin word
    // added after it from passing.
    checker.addToUserWordlist(QStringLiteral("сабака"));
    checker.addToUserWordlist(QStringLiteral("pelmeni"));
    QVERIFY(checker.spell(QStringLiteral("pelmeni")));
}

void SpellCheckerTest::wideEncodingLeavesSpellingOff_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("UTF-16") << "UTF-16";
    QTest::newRow("UTF-32") << "UTF-32";
    QTest::newRow("UTF-16LE") << "UTF-16LE";
}

// Words with zero bytes inside reached hunspell cut short, and most misspellings passed.
void SpellCheckerTest::wideEncodingLeavesSpellingOff()
{
    QFETCH(QString, encoding);
    // Needs no system dictionary, so nothing is skipped: a one-word dictionary is written straight
    // into the data folder.
    const QString folder = Database::dataPath() + QStringLiteral("/dict/");
    QVERIFY(TestFiles::writeFile(folder + QStringLiteral("ru_RU.aff"), "SET " + encoding.toLatin1() + "\nTRY a\n"));
    QVERIFY(TestFiles::writeFile(folder + QStringLiteral("ru_RU.dic"), "1\nmoloko\n"));
    // The debug line that the encoding was read must come first, then the warning that spell
    // checking is off.
    QTest::ignoreMessage(QtDebugMsg, logLine(QStringLiteral("Encoding set to ") + encoding));
    QTest::ignoreMessage(QtWarningMsg, logLine(QStringLiteral("Dictionary encoding %1 is not supported, spell checking is off").arg(encoding)));
    // init refuses the dictionary and leaves no instance.
    QVERIFY(!SpellChecker::init());
    QVERIFY(!SpellChecker::instance());
}

ZV_TEST_MAIN(SpellCheckerTest)
#include "tst_spellchecker.moc"
