/*
 * Finds the print dialog below owner and the row whose UserRole data equals the report type, then
 * selects it, turns preview off and clicks Print, as a user would.
 */
#include "printchooser.h"

#include "print/printdialog.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

bool PrintChooser::choose(QObject *owner, ReportList::ReportType type)
{
    auto *dialog = owner->findChild<PrintDialog *>();
    if (!dialog)
        return false;
    auto *list = dialog->findChild<QListWidget *>(QStringLiteral("listWidget"));
    auto *print = dialog->findChild<QPushButton *>(QStringLiteral("pushButtonPrint"));
    // If the list or the button is absent, the loop never runs and the result is false.
    for (int row = 0; list && print && row < list->count(); ++row) {
        if (list->item(row)->data(Qt::UserRole).toInt() != int(type))
            continue;
        list->setCurrentRow(row);
        // Unchecked so that the click prints at once instead of opening a preview.
        if (auto *preview = dialog->findChild<QCheckBox *>(QStringLiteral("checkBoxPreviewBeforePrinting")))
            preview->setChecked(false);
        QTest::mouseClick(print, Qt::LeftButton);
        return true;
    }
    return false;
}
