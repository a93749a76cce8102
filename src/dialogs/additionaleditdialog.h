#ifndef ADDITIONALEDITDIALOG_H
#define ADDITIONALEDITDIALOG_H

#include <QString>

// The QR text of the demonstration exam, shared by the supplement editor and the print feed.
class AdditionalEditDialog
{
public:
    // mode is the stored exam1 value: 0 main data only, 1 basic level, other values profile level.
    static QString qrText(int mode, const QString &fullName, const QString &serialNumber, const QString &issueDate,
                          const QString &enterprise, const QString &code, const QString &result);
};

#endif // ADDITIONALEDITDIALOG_H
