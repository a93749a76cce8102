#ifndef SAVEQUESTION_H
#define SAVEQUESTION_H

#include <QMessageBox>
#include <QString>

// "Сохранить изменения?" under the text: Save (the default), Discard or Cancel.
QMessageBox::StandardButton askToSaveChanges(const QString &text);

#endif // SAVEQUESTION_H
