#ifndef ADDITIONALEDITDIALOG_H
#define ADDITIONALEDITDIALOG_H

#include <QString>

// Editor of a document's supplement. For now only the QR text of the
// demonstration exam, which the print feed shares with the editor.
class AdditionalEditDialog
{
public:
    // mode is the stored exam1 value: 0 main data only, 1 basic level, other values profile level.
    static QString qrText(int mode, QString fullName, QString serialNumber, QString issueDate,
                          QString enterprise, QString code, QString result);
};

#endif // ADDITIONALEDITDIALOG_H
