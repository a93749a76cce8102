/*
 * Marks misspelt words in line edits and text edits by asking the shared SpellChecker about each
 * word and drawing a red spell-check underline over it, without changing the text. Line edits get
 * their marks as text-format attributes sent in an input method event. Text edits get them as
 * extra selections, which replace the previous set after a full scan. installSpellChecking
 * connects a widget, or each line edit and text edit below it that is not excluded, to re-mark on
 * every textChanged, and marks it once straight away. Nothing is marked while
 * SpellChecker::instance() returns null, and nothing is connected while the user setting switches
 * spelling off.
 */
#include "spellunderline.h"

#include "database/database.h"
#include "spellchecker.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QTextCharFormat>
#include <QTextEdit>

namespace {

// The one look shared by both kinds of edit: the platform's spell-check underline style, drawn in
// red.
QTextCharFormat spellCheckFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(QStringLiteral("red")));
    return format;
}

// Digits count as word characters, so "abc123" reaches spell() as one word in a line edit.
bool isWordCharacter(QChar character)
{
    return character.isLetter() || character.isDigit();
}

// Narrows the selection to start with a letter. Guillemets and other marks that
// Qt does not treat as word separators are dropped from the end as well.
QString selectedWordFromFirstLetter(QTextCursor &cursor)
{
    QString text = cursor.selectedText();
    // Each pass moves the anchor one character right and keeps the position, so "«слово" loses "«"
    // and then reads "слово". The anchor check stops the loop once the selection is empty.
    while (!text.isEmpty() && !text.at(0).isLetter() && cursor.anchor() < cursor.position()) {
        const int position = cursor.position();
        cursor.setPosition(cursor.anchor() + 1);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    // Trims from the end by moving the position left, so "слово»," becomes "слово". The caller's
    // cursor is left selecting only this trimmed word.
    while (!text.isEmpty() && !isWordCharacter(text.at(text.length() - 1))) {
        cursor.setPosition(cursor.position() - 1, QTextCursor::KeepAnchor);
        text = cursor.selectedText();
    }
    return text;
}

bool spellingEnabled()
{
    // A missing setting counts as enabled.
    return Database::userSettings()->value(QStringLiteral("SpellChecker/enabled"), true).toBool();
}

}

void underlineMisspelledInLineEdit(QLineEdit *lineEdit)
{
    // Without a checker instance, nothing is sent and the edit keeps whatever formats it last got.
    const SpellChecker *checker = SpellChecker::instance();
    if (!lineEdit || !checker)
        return;
    // The blank closes the last word.
    const QString text = lineEdit->text() + QLatin1Char(' ');
    const QTextCharFormat format = spellCheckFormat();
    QList<QTextLayout::FormatRange> ranges;
    int wordStart = 0;
    int wordLength = 0;
    for (int i = 0; i < text.length(); ++i) {
        // A run of word characters grows here. Every other character ends the run, and the
        // appended blank ends the last one.
        if (isWordCharacter(text.at(i))) {
            ++wordLength;
            continue;
        }
        // For "ok teh" with "teh" rejected, the range has start 3 and length 3.
        if (wordLength > 0 && !checker->spell(text.mid(wordStart, wordLength))) {
            QTextLayout::FormatRange range;
            range.start = wordStart;
            range.length = wordLength;
            range.format = format;
            ranges.append(range);
        }
        // The next word can begin no earlier than the character after this separator.
        wordStart = i + 1;
        wordLength = 0;
    }
    // The full list replaces the edit's formats, so an empty list clears marks left from earlier
    // text.
    applyLineEditFormats(lineEdit, ranges);
}

void applyLineEditFormats(QLineEdit *lineEdit, const QList<QTextLayout::FormatRange> &ranges)
{
    if (!lineEdit)
        return;
    // Pre-edit formats are placed relative to the cursor.
    QList<QInputMethodEvent::Attribute> attributes;
    // Starts become offsets from the cursor. A word at 3 with the cursor at 6 is sent as -3.
    for (const QTextLayout::FormatRange &range : ranges) {
        attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat,
                                                       range.start - lineEdit->cursorPosition(),
                                                       range.length, range.format));
    }
    // An empty pre-edit string carries only the formats, so the edit's text stays as it is.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(lineEdit, &event);
}

void underlineMisspelledInTextEdit(QTextEdit *textEdit)
{
    if (!textEdit || !SpellChecker::instance())
        return;
    // The user's cursor is left alone: keys typed while events run land where the user put it.
    QPointer<QTextEdit> guard(textEdit);
    // A separate cursor on the document. The scan starts at the beginning each time and checks the
    // whole text.
    QTextCursor cursor(textEdit->document());
    cursor.movePosition(QTextCursor::Start);
    const QTextCharFormat format = spellCheckFormat();
    QList<QTextEdit::ExtraSelection> selections;

    while (!cursor.atEnd()) {
        // Long texts must not freeze the window; the edit may go away meanwhile.
        QCoreApplication::processEvents();
        // The checker is fetched again after every processEvents, since release() may free it
        // meanwhile.
        const SpellChecker *checker = SpellChecker::instance();
        if (!guard || !checker)
            return;
        const int wordFrom = cursor.position();
        // From a mark such as "(", EndOfWord may select marks only; selectedWordFromFirstLetter
        // then trims that to an empty word.
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        const QString word = selectedWordFromFirstLetter(cursor);
        if (!word.isEmpty() && !checker->spell(word)) {
            QTextEdit::ExtraSelection selection;
            // The trimmed selection, so the underline covers the word without its surrounding
            // marks.
            selection.cursor = cursor;
            selection.format = format;
            selections.append(selection);
        }
        // After a run of marks such as "(" the cursor already stands on the next word,
        // which NextWord would skip.
        const bool passedMarksOnly = word.isEmpty() && cursor.position() > wordFrom;
        cursor.clearSelection();
        if (!passedMarksOnly)
            cursor.movePosition(QTextCursor::NextWord);
        // If no move got past wordFrom, one character is stepped. At the end of the document even
        // that fails and the scan stops, instead of repeating one position forever.
        if (cursor.position() <= wordFrom && !cursor.movePosition(QTextCursor::NextCharacter))
            break;
    }
    // Reached only after a complete scan, so an interrupted scan leaves the earlier marks in
    // place.
    textEdit->setExtraSelections(selections);
}

void installSpellChecking(QWidget *widget, const QList<QWidget *> &exclude)
{
    if (!widget || !spellingEnabled())
        return;
    if (auto *lineEdit = qobject_cast<QLineEdit *>(widget)) {
        // The edit is the connection's context, so the connection goes away with the edit.
        QObject::connect(lineEdit, &QLineEdit::textChanged, lineEdit,
                         [lineEdit]() { underlineMisspelledInLineEdit(lineEdit); });
        underlineMisspelledInLineEdit(lineEdit);
        return;
    }
    if (auto *textEdit = qobject_cast<QTextEdit *>(widget)) {
        QObject::connect(textEdit, &QTextEdit::textChanged, textEdit,
                         [textEdit]() { underlineMisspelledInTextEdit(textEdit); });
        underlineMisspelledInTextEdit(textEdit);
        return;
    }
    // findChildren searches all descendants. Each edit found is installed through the branches
    // above, so none is visited twice by this call.
    const QList<QLineEdit *> lineEdits = widget->findChildren<QLineEdit *>();
    for (QLineEdit *lineEdit : lineEdits) {
        // The exclude list is checked only for descendants. A widget passed directly is installed
        // even if it is listed.
        if (!exclude.contains(lineEdit))
            installSpellChecking(lineEdit, exclude);
    }
    const QList<QTextEdit *> textEdits = widget->findChildren<QTextEdit *>();
    for (QTextEdit *textEdit : textEdits) {
        if (!exclude.contains(textEdit))
            installSpellChecking(textEdit, exclude);
    }
}
