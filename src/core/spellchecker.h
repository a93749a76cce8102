#ifndef SPELLCHECKER_H
#define SPELLCHECKER_H

#include <QString>

class Hunspell;
class QTextCodec;

// The user word list is a Windows-1251 file whatever the locale.
QTextCodec *legacyCodec();

// Russian spelling over hunspell, with the user's own word list.
class SpellChecker
{
public:
    SpellChecker(const QString &dictionaryBase, const QString &userDictionary);
    ~SpellChecker();

    static bool init();
    static SpellChecker *instance();
    // Frees the instance; the next init() loads the dictionaries again.
    static void release();

    bool spell(const QString &word) const;
    void addToUserWordlist(const QString &word);
    QString encodingName() const;

private:
    SpellChecker(const SpellChecker &) = delete;
    SpellChecker &operator=(const SpellChecker &) = delete;

    QByteArray toDictionary(const QString &word) const;

    Hunspell *hunspell = nullptr;
    QString userDictionary;
    QString encoding;
    QTextCodec *codec = nullptr;
};

#endif // SPELLCHECKER_H
