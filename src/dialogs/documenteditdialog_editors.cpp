// The supplement and the registry data of the record shown, edited once the record's own
// changes are settled.
#include "dialogs/documenteditdialog.h"

#include "dialogs/additionaleditdialog.h"
#include "registry/frdodialog.h"

void DocumentEditDialog::on_pushButtonAdditonal_clicked()
{
    openRecordEditor([this] { return new AdditionalEditDialog(this); });
}

void DocumentEditDialog::on_pushButtonFrdo_clicked()
{
    openRecordEditor([this] { return new FrdoDialog(this); });
}

void DocumentEditDialog::openRecordEditor(const std::function<AbstractEditDialog *()> &create)
{
    if (!maybeSave())
        return;
    AbstractEditDialog *editor = create();
    editor->loadSql(recordId);
    editor->show();
}
