#ifndef EDITDIALOGSETUP_H
#define EDITDIALOGSETUP_H

class QWidget;

// An edit dialog wires its fields 200 ms after construction, later on a loaded machine; typing
// before that marks nothing edited. True once it has: every line edit then has a validator.
bool waitForEditDialogSetUp(QWidget *dialog);

#endif // EDITDIALOGSETUP_H
