/*
 * Sends one key click per character, carrying the character as text; only a space gets a real key
 * code.
 */
#include "typing.h"

#include <QTest>

void typeText(QWidget *widget, const QString &text)
{
    for (const QChar letter : text)
        QTest::sendKeyEvent(QTest::Click, widget, letter == QLatin1Char(' ') ? Qt::Key_Space : Qt::Key_unknown,
                            QString(letter), Qt::NoModifier);
}
