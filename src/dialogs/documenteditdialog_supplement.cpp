// The supplement of the record shown, edited once the record's own changes are settled.
#include "dialogs/documenteditdialog.h"

#include "dialogs/additionaleditdialog.h"

void DocumentEditDialog::on_pushButtonAdditonal_clicked()
{
    if (!maybeSave())
        return;
    auto *supplement = new AdditionalEditDialog(this);
    supplement->loadSql(recordId);
    supplement->show();
}
