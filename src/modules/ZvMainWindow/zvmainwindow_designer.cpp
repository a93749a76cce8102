// The road from the main window into the template designer.
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "core/logging.h"
#include "core/warnagain.h"
#include "database/database.h"
#include "engine.h"
#include "print/printdialog.h"

#include <QMessageBox>

namespace {
const QString editorWarning = QStringLiteral(
    "<p align='justify'>Внимание!<br><br>Вы переходите в раздел \"Редактор шаблонов\".<br><br>"
    "Данный ресурс не предназначен для ввода данных учащихся и данных об образовательной организации.<br><br>"
    "Редактор шаблонов предназначен для небольшой корректировки расположения полей.<br><br>Продолжить?<br></p>");
}

void ZvMainWindow::openTemplateEditor()
{
    // The QPointer clears itself when the chooser is destroyed, so a second one is refused only
    // while the first still exists.
    if (editorPrintDialog)
        return;
    // Once the user ticks the box in confirmTemplateEditor, askBeforeEditor turns false and later
    // calls go straight to the chooser.
    if (askBeforeEditor && !confirmTemplateEditor())
        return;
    auto *dialog = new PrintDialog(this);
    editorPrintDialog = dialog;
    dialog->setEditMode();
    connect(dialog, &PrintDialog::reportTypeSelected, this,
            [this](ReportList::ReportType type, bool, bool) { editTemplateOfType(type); });
    dialog->show();
}

bool ZvMainWindow::confirmTemplateEditor()
{
    QMessageBox box(QMessageBox::Information, QString(), editorWarning, QMessageBox::Yes | QMessageBox::No);
    // Rich text so the fixed warning's paragraph and line breaks are laid out.
    box.setTextFormat(Qt::RichText);
    // No is the default, so Enter alone does not open the editor.
    box.setDefaultButton(QMessageBox::No);
    addWarnAgainCheckBox(&box, &askBeforeEditor);
    return box.exec() == QMessageBox::Yes;
}

void ZvMainWindow::editTemplateOfType(ReportList::ReportType type)
{
    const QString path = Engine::reportFilePath(type);
    // A missing template is logged and reported; the engine is not asked to open it.
    if (fileExists(path)) {
        engine->onGuiEdit(type);
        return;
    }
    zvDebug() << "cant find report file " << path;
    emit engine->error(QStringLiteral("Шаблон отчёта %1 не найден.").arg(path), QStringLiteral("Ошибка"));
}
