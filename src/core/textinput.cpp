/*
 * Keeps forbidden characters out of typed text. Line edits without a validator get one that strips
 * them, moves the cursor back once for each one removed before it, and always answers Acceptable.
 * Plain-text edits are watched, and after each change that added text, every forbidden character
 * is removed from the document in one edit block. Both ways rest on isForbiddenCharacterAt, which
 * judges a character in its context, so a surrogate is kept only next to its partner.
 */
#include "core/textinput.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace {

class CleanTextValidator : public QValidator
{
public:
    explicit CleanTextValidator(QObject *parent)
        : QValidator(parent)
    {
    }

    State validate(QString &input, int &position) const override
    {
        input = withoutForbiddenCharacters(input, &position);
        // The input is repaired in place rather than refused, so pasted text with a stray control
        // character is taken without that character.
        return Acceptable;
    }
};

bool hasForbiddenCharacter(const QString &text)
{
    for (int i = 0; i < text.size(); ++i) {
        if (isForbiddenCharacterAt(text, i))
            return true;
    }
    return false;
}

// The removal changes the document again and then finds nothing more.
void cleanAddedText(QPlainTextEdit *edit, int added)
{
    QTextDocument *document = edit->document();
    const QString text = document->toPlainText();
    // The removals below report no added characters, so the change they cause ends here.
    if (added <= 0 || !hasForbiddenCharacter(text))
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    // Works backwards, so each removal leaves the indexes of earlier characters in text still
    // valid.
    for (int i = text.size() - 1; i >= 0; --i) {
        if (!isForbiddenCharacterAt(text, i))
            continue;
        cursor.setPosition(i);
        cursor.setPosition(i + 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

}

bool isForbiddenCharacterAt(const QString &text, int index)
{
    const QChar c = text.at(index);
    const ushort code = c.unicode();
    // Tab, line feed and carriage return are the only control units kept.
    if (code < 0x20)
        return code != '\t' && code != '\n' && code != '\r';
    if (code == 0xFFFE || code == 0xFFFF)
        return true;
    // A high surrogate at the very end, or one followed by something other than a low surrogate,
    // is forbidden.
    if (c.isHighSurrogate())
        return index + 1 >= text.size() || !text.at(index + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return index == 0 || !text.at(index - 1).isHighSurrogate();
    return false;
}

QString withoutForbiddenCharacters(const QString &text, int *position)
{
    QString kept;
    kept.reserve(text.size());
    // For "a\x01b" with position 3, the result is "ab" with position 2. A removed character at or
    // after the position does not move it.
    int movedPosition = position ? *position : 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!isForbiddenCharacterAt(text, i))
            kept.append(text.at(i));
        else if (position && i < *position)
            --movedPosition;
    }
    if (position)
        *position = movedPosition;
    return kept;
}

void keepForbiddenCharactersOut(QWidget *root)
{
    for (QLineEdit *edit : root->findChildren<QLineEdit *>())
        keepForbiddenCharactersOut(edit);
    for (QPlainTextEdit *edit : root->findChildren<QPlainTextEdit *>())
        keepForbiddenCharactersOut(edit);
}

void keepForbiddenCharactersOut(QLineEdit *edit)
{
    if (!edit->validator())
        edit->setValidator(new CleanTextValidator(edit));
}

// The document is cleaned once its own change is over, not from inside it.
void keepForbiddenCharactersOut(QPlainTextEdit *edit)
{
    const char *const watched = "zvForbiddenCharactersKeptOut";
    // The property marks an edit that is already watched, so a second call adds no second
    // connection.
    if (edit->property(watched).toBool())
        return;
    edit->setProperty(watched, true);
    QObject::connect(edit->document(), &QTextDocument::contentsChange, edit, [edit](int, int, int added) {
        // Queued, so cleaning runs from the event loop after contentsChange has returned, with the
        // count from that change.
        QMetaObject::invokeMethod(edit, [edit, added]() { cleanAddedText(edit, added); }, Qt::QueuedConnection);
    });
}
