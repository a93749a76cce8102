#ifndef EDITDIALOGSETUP_H
#define EDITDIALOGSETUP_H

class QWidget;

// An edit dialog wires its fields 200 ms after construction, later on a loaded machine; typing
// before that marks nothing edited. True once it has: every line edit then has a validator.
bool waitForEditDialogSetUp(QWidget *dialog);

// The detail tables open their grade editors 500 ms after construction. True once every row of
// every table with a grade column has its editor.
bool waitForGradeEditors(QWidget *dialog);

// Closes an edited dialog as the user does who throws the changes away: it asks, is told
// «Discard», and is gone. True when all of that happened.
bool closeDiscarding(QWidget *dialog);

#endif // EDITDIALOGSETUP_H
