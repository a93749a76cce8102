/*
 * Wraps a Hunspell dictionary for spell checking, with one process-wide instance that init makes
 * and release frees. Words go into Hunspell as bytes in the dictionary's own encoding, which is
 * read from the SET line of the affix file and mapped to a Qt codec. The user's own words are kept
 * in a separate list file, one per line, in windows-1251 or the locale codec. The constructor
 * loads them into Hunspell, and addToUserWordlist appends to them. init declines when the .dic
 * file is missing or when its encoding would put zero bytes into words.
 */
#include "spellchecker.h"

#include "database/database.h"
#include "logging.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTextCodec>
#include <QTextStream>

#include <hunspell.hxx>

#include <string>

// Falls back to the locale's codec where windows-1251 is not available; the lookup runs once and
// is kept in the static.
QTextCodec *legacyCodec()
{
    static QTextCodec *codec = QTextCodec::codecForName("windows-1251");
    return codec ? codec : QTextCodec::codecForLocale();
}

namespace {

SpellChecker *spellCheckerInstance = nullptr;

// Used when the affix file cannot be opened, names no encoding, or names one Qt has no codec for.
const char *defaultEncoding = "ISO8859-15";

// The affix file names its encoding on a SET line; only the lines before the
// first empty one are looked at.
QString encodingOfAffixFile(const QString &affixPath)
{
    QFile affix(affixPath);
    if (!affix.open(QIODevice::ReadOnly))
        return QString::fromLatin1(defaultEncoding);
    // The line "SET UTF-8" yields "UTF-8": letters, digits and hyphens after SET at the start of a
    // line, in any case.
    static const QRegularExpression setLine(QStringLiteral("^\\s*SET\\s+([A-Z0-9\\-]+)\\s*"),
                                            QRegularExpression::CaseInsensitiveOption);
    while (!affix.atEnd()) {
        QByteArray line = affix.readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // An empty line stops the search, so a SET line after it is not seen and the default
        // applies.
        if (line.isEmpty())
            break;
        const QRegularExpressionMatch match = setLine.match(QString::fromLatin1(line));
        if (match.hasMatch()) {
            const QString encoding = match.captured(1);
            zvDebug() << "Encoding set to " + encoding;
            return encoding;
        }
    }
    return QString::fromLatin1(defaultEncoding);
}

// hunspell spells some encodings its own way; Qt knows them by other names.
QTextCodec *codecForDictionaryEncoding(const QString &encoding)
{
    // Qt's own name is tried first; only names it does not know go through the table, looked up in
    // upper case.
    if (QTextCodec *codec = QTextCodec::codecForName(encoding.toLatin1()))
        return codec;
    static const QHash<QString, QByteArray> hunspellNames = {
        {QStringLiteral("MICROSOFT-CP1251"), QByteArrayLiteral("windows-1251")},
        {QStringLiteral("TIS620-2533"), QByteArrayLiteral("TIS-620")},
    };
    const QByteArray alias = hunspellNames.value(encoding.toUpper());
    return alias.isEmpty() ? nullptr : QTextCodec::codecForName(alias);
}

// Encodings of two or four bytes a letter (UTF-16, UTF-32) put zero bytes into the words, which
// hunspell's byte strings end at: most misspellings would pass. Spelling stays off with them.
bool isSupportedEncoding(const QString &encoding)
{
    const QTextCodec *codec = codecForDictionaryEncoding(encoding);
    // A Latin and a Cyrillic letter are encoded; a zero byte marks a two- or four-byte encoding,
    // as UTF-16 puts one beside the "a". No codec at all counts as supported, since the
    // constructor then falls back to the default.
    return !codec || !codec->fromUnicode(QStringLiteral("aя")).contains('\0');
}

bool isStorableWord(const QString &word)
{
    // Blank, whitespace-only and multi-line words are refused, since each would break the
    // one-word-per-line list.
    return !word.trimmed().isEmpty() && !word.contains(QLatin1Char('\n')) && !word.contains(QLatin1Char('\r'));
}

}

SpellChecker::SpellChecker(const QString &dictionaryBase, const QString &userDictionary)
    : userDictionary(userDictionary)
{
    const QString affixPath = dictionaryBase + QStringLiteral(".aff");
    // Hunspell opens both files itself, so it gets their names in the file system's encoding.
    hunspell = new Hunspell(QFile::encodeName(affixPath).constData(),
                            QFile::encodeName(dictionaryBase + QStringLiteral(".dic")).constData());

    encoding = encodingOfAffixFile(affixPath);
    codec = codecForDictionaryEncoding(encoding);
    if (!codec) {
        // The default is close to what hunspell itself falls back to for a name it does not know.
        zvWarning() << "No text codec for the encoding " + encoding + ", words are converted as "
                           + QString::fromLatin1(defaultEncoding);
        // Name and codec are reset together, so encodingName reports the encoding words are really
        // converted with.
        encoding = QString::fromLatin1(defaultEncoding);
        codec = QTextCodec::codecForName(defaultEncoding);
    }

    if (userDictionary.isEmpty()) {
        zvDebug() << "User dictionary not set.";
        return;
    }
    QFile list(userDictionary);
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text)) {
        zvWarning() << "User dictionary in " + userDictionary + "could not be opened";
        return;
    }
    QTextStream stream(&list);
    // The list is read with the same codec addToUserWordlist writes with, not the dictionary's
    // codec.
    stream.setCodec(legacyCodec());
    while (!stream.atEnd()) {
        const QString word = stream.readLine();
        // Reading stops at the first empty line, so words after a blank line are not loaded.
        if (word.isEmpty())
            break;
        // Each loaded word goes into Hunspell in the dictionary's encoding.
        hunspell->add(toDictionary(word).toStdString());
    }
}

SpellChecker::~SpellChecker()
{
    delete hunspell;
}

bool SpellChecker::init()
{
    // A second init keeps the existing instance and reports success.
    if (spellCheckerInstance)
        return true;
    const QString dictionaryBase = Database::dataPath() + QStringLiteral("/dict/ru_RU");
    const QString userFolder = Database::settingsPath() + QStringLiteral("/dict");
    const QString userList = userFolder + QStringLiteral("/user.dic");
    // Only the .dic file's presence is checked; a missing .aff makes encodingOfAffixFile return
    // the default.
    if (!fileExists(dictionaryBase + QStringLiteral(".dic")))
        return false;
    const QString encoding = encodingOfAffixFile(dictionaryBase + QStringLiteral(".aff"));
    if (!isSupportedEncoding(encoding)) {
        zvWarning() << "Dictionary encoding " + encoding + " is not supported, spell checking is off";
        return false;
    }

    // The user list is created empty so the constructor finds a file to open; a failure is only
    // logged and the checker is still made.
    QDir().mkpath(userFolder);
    if (!QFile::exists(userList)) {
        QFile empty(userList);
        if (!empty.open(QIODevice::WriteOnly))
            zvWarning() << "User dictionary in " + userList + "could not be created";
    }
    spellCheckerInstance = new SpellChecker(dictionaryBase, userList);
    return true;
}

SpellChecker *SpellChecker::instance()
{
    return spellCheckerInstance;
}

void SpellChecker::release()
{
    // Deleting null does nothing, so release may be called without a successful init, and twice.
    delete spellCheckerInstance;
    spellCheckerInstance = nullptr;
}

bool SpellChecker::spell(const QString &word) const
{
    const QByteArray bytes = toDictionary(word);
    // The byte count is passed, so a word is not cut short at a zero byte on its way into
    // std::string.
    return hunspell->spell(std::string(bytes.constData(), size_t(bytes.size())));
}

void SpellChecker::addToUserWordlist(const QString &word)
{
    // An empty line ends the list when it is loaded, so blank words would hide every word after them.
    if (!isStorableWord(word)) {
        zvDebug() << "Word not added to the user dictionary: '" + word + "'";
        return;
    }
    // Added to the running Hunspell first, so the word passes at once even when the list file
    // cannot be written.
    hunspell->add(toDictionary(word).toStdString());

    if (userDictionary.isEmpty()) {
        zvDebug() << "User dictionary not set.";
        return;
    }
    QFile list(userDictionary);
    if (!list.open(QIODevice::WriteOnly | QIODevice::Append)) {
        zvWarning() << "User dictionary in " + userDictionary + "could not be opened for appending a new word";
        return;
    }
    // One word per line in the legacy codec, the way the constructor reads the list back.
    const QByteArray line = legacyCodec()->fromUnicode(word) + '\n';
    // A short write or a failed flush is only logged; the word still passes for the rest of this
    // session.
    if (list.write(line) != line.size() || !list.flush())
        zvWarning() << "User dictionary in " + userDictionary + "could not be written: " + list.errorString();
}

QString SpellChecker::encodingName() const
{
    return encoding;
}

QByteArray SpellChecker::toDictionary(const QString &word) const
{
    return codec->fromUnicode(word);
}
