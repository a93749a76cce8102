#ifndef PRINTPROMPTS_H
#define PRINTPROMPTS_H

#include <QMessageBox>
#include <QString>

// The questions and notices printing puts to the user, over the active window.
namespace PrintPrompts {

// Yes is the default answer.
bool askYesNo(QMessageBox::Icon icon, const QString &title, const QString &text);
bool confirmBackgroundPrinting(QMessageBox::Icon icon);
// An untitled box with OK only.
void showNotice(const QString &text);

}

#endif // PRINTPROMPTS_H
