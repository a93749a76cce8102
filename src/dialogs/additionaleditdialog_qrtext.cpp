#include "dialogs/additionaleditdialog.h"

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
