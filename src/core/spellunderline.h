#ifndef SPELLUNDERLINE_H
#define SPELLUNDERLINE_H

#include <QList>
#include <QTextLayout>

class QLineEdit;
class QTextEdit;
class QWidget;

// Live marking of misspelt words while the user types.
void underlineMisspelledInLineEdit(QLineEdit *lineEdit);
void underlineMisspelledInTextEdit(QTextEdit *textEdit);
void applyLineEditFormats(QLineEdit *lineEdit, const QList<QTextLayout::FormatRange> &ranges);
// Line edits and text edits (the widget itself or its descendants) get marked as they change,
// unless the user switched spelling off.
void installSpellChecking(QWidget *widget, const QList<QWidget *> &exclude = QList<QWidget *>());

#endif // SPELLUNDERLINE_H
