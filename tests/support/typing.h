#ifndef TYPING_H
#define TYPING_H

#include <QString>

class QWidget;

// Types text into a widget key by key, as a user would; unlike QTest::keyClicks any letter
// (Cyrillic included) goes through.
void typeText(QWidget *widget, const QString &text);

#endif // TYPING_H
