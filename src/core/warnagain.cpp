/*
 * Adds a "don't warn again" checkbox tied to a caller's flag, where ticked means the flag is
 * false.
 */
#include "core/warnagain.h"

#include <QCheckBox>
#include <QMessageBox>

QCheckBox *addWarnAgainCheckBox(QMessageBox *box, bool *askAgain)
{
    auto *checkBox = new QCheckBox(QStringLiteral("Больше не предупреждать"), box);
    checkBox->setChecked(!*askAgain);
    // The flag must outlive the box, since every toggle writes through the pointer.
    QObject::connect(checkBox, &QCheckBox::toggled, box, [askAgain](bool checked) { *askAgain = !checked; });
    box->setCheckBox(checkBox);
    return checkBox;
}
