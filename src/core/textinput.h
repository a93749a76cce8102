#ifndef TEXTINPUT_H
#define TEXTINPUT_H

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// Characters that no text typed into the program may hold: control characters other than tab,
// line feed and carriage return, U+FFFE, U+FFFF and surrogates without their pair. XML refuses
// them (the exports would be unreadable) and SQLite reads a leading U+FFFE as a byte-order mark.
bool isForbiddenCharacterAt(const QString &text, int index);
// Removes them; position, when given, moves with the text before it.
QString withoutForbiddenCharacters(const QString &text, int *position = nullptr);

// Keeps them out of what the user types, pastes or drops: every line edit below root that has no
// validator of its own (those already take less) and every plain-text edit.
void keepForbiddenCharactersOut(QWidget *root);
void keepForbiddenCharactersOut(QLineEdit *edit);
void keepForbiddenCharactersOut(QPlainTextEdit *edit);

#endif // TEXTINPUT_H
