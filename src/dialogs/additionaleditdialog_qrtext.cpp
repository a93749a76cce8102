#include "dialogs/additionaleditdialog.h"
#include "ui_additionaleditdialog.h"

QString AdditionalEditDialog::qrText(int mode, const QString &fullName, const QString &serialNumber,
                                     const QString &issueDate, const QString &enterprise, const QString &code,
                                     const QString &result)
{
    QString text = QStringLiteral("%1 | %2 | %3").arg(fullName, serialNumber, issueDate);
    // The main data alone are read back as entered, blanks and all.
    if (mode == 0)
        return text;

    if (mode == 1)
        text += QStringLiteral(" | базовый уровень | ");
    else
        text += QStringLiteral(" | профильный уровень | %1 | ").arg(enterprise);

    text += code.isEmpty() ? QStringLiteral(" |") : QStringLiteral("КОД %1 |").arg(code);
    text += result.isEmpty() ? QStringLiteral(" ") : QStringLiteral(" результат: %1 из 100 баллов").arg(result);
    return text.simplified();
}

// The preview follows the widgets; the database gets the values when the supplement is saved.
void AdditionalEditDialog::updateLabelQr()
{
    const QString enterprise = form->comboBoxExam_2->lineEdit()->text();
    const QString code = form->comboBoxExam_3->lineEdit()->text();
    const QString result = form->lineEditExam_4->text();
    const int mode = form->comboBoxExam_1->currentIndex();
    const QString text = qrText(mode, fullName, serialNumber, issueDateText, enterprise, code, result);
    form->labelQr->setText(QStringLiteral("\n%1\n").arg(text));
}
