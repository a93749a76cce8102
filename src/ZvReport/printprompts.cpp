/*
 * Modal message boxes parented to the active window; each call blocks until the user answers.
 */
#include "printprompts.h"

#include <QApplication>

namespace PrintPrompts {

bool askYesNo(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Yes);
    // Any answer other than Yes, including closing the box, gives false.
    return box.exec() == QMessageBox::Yes;
}

bool confirmBackgroundPrinting(QMessageBox::Icon icon)
{
    return askYesNo(icon, QStringLiteral("Внимание!"), QStringLiteral("Включена печать фона.\nПродолжить?!"));
}

void showNotice(const QString &text)
{
    QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}
