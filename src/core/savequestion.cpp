/*
 * Shows a modal box with the given text and a fixed question below it, and returns the button
 * chosen as a StandardButton.
 */
#include "core/savequestion.h"

QMessageBox::StandardButton askToSaveChanges(const QString &text)
{
    QMessageBox box;
    box.setText(text);
    box.setInformativeText(QStringLiteral("Сохранить изменения?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    return QMessageBox::StandardButton(box.exec());
}
