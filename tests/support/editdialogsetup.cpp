#include "editdialogsetup.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

bool waitForEditDialogSetUp(QWidget *dialog)
{
    const auto wired = [dialog]() {
        for (const QLineEdit *edit : dialog->findChildren<QLineEdit *>()) {
            if (!edit->validator())
                return false;
        }
        return true;
    };
    if (QTest::qWaitFor(wired, 30000))
        return true;
    qWarning("the edit dialog's set-up did not run");
    return false;
}
