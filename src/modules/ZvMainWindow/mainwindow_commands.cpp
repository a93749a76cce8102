// The window's commands that open the document editor, and the file commands.
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/documenteditdialog.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/SelectTemplateDialog/selecttemplatedialog.h"

#include <QCoreApplication>

// Each command opens an editor of its own; one opened before stays open.
DocumentEditDialog *MainWindow::openDocumentEditor()
{
    // Each call creates a new editor and points documentEditor at it. An earlier editor stays open
    // and still sends its updates, because its connections remain.
    documentEditor = new DocumentEditDialog(this);
    // A saved document reloads the main list, and a print request from the editor goes to the
    // engine.
    connect(documentEditor, &AbstractEditDialog::documentsUpdated, documents, &DocumentsTableAbstract::updateData);
    connect(documentEditor, &AbstractEditDialog::documentPrint, engine, &Engine::onDocumentPrint);
    return documentEditor;
}

void MainWindow::onDocumentEdit(int sqlDocId)
{
    // A negative id means no document, so the template chooser opens instead.
    if (sqlDocId < 0) {
        on_actionCreateDoc_triggered();
        return;
    }
    DocumentEditDialog *editor = openDocumentEditor();
    editor->setDocId(sqlDocId);
    editor->show();
}

void MainWindow::onDocumentFromTemplateCreate(int templateId)
{
    DocumentEditDialog *editor = openDocumentEditor();
    editor->fillFromTemplate(templateId);
    editor->show();
}

// The chooser's list follows the templates the editor saves, while the chooser is open.
DocumentEditDialog *MainWindow::openTemplateRecordEditor()
{
    DocumentEditDialog *editor = openDocumentEditor();
    // The QPointer is null once the chooser is gone, and then nothing is connected.
    if (templateChooser)
        connect(editor, &AbstractEditDialog::documentsUpdated, templateChooser,
                &SelectTemplateDialog::fillListWidget);
    return editor;
}

void MainWindow::onNewTemplate()
{
    DocumentEditDialog *editor = openTemplateRecordEditor();
    // -1 opens the editor on a new record, here a template.
    editor->setDocId(-1);
    editor->setTemplateMode(true);
    editor->show();
}

void MainWindow::onTemplateEdit(int sqlDocId)
{
    DocumentEditDialog *editor = openTemplateRecordEditor();
    editor->setDocId(sqlDocId);
    editor->setTemplateMode(true);
    editor->show();
}

void MainWindow::on_actionCreateDoc_triggered()
{
    // A new chooser is created on each call with this window as parent, and templateChooser points
    // at the newest one. Its query lists the templates, where isTemplate is 1.
    templateChooser =
        new SelectTemplateDialog(QStringLiteral("SELECT spoId, fio1 FROM SpoDocuments WHERE isTemplate=1;"), this);
    connect(templateChooser, &SelectTemplateDialog::sqlIdSelected, this, &MainWindow::onDocumentFromTemplateCreate);
    connect(templateChooser, &SelectTemplateDialog::newTemplate, this, &MainWindow::onNewTemplate);
    connect(templateChooser, &SelectTemplateDialog::editTemplate, this, &MainWindow::onTemplateEdit);
    templateChooser->show();
}

void MainWindow::on_actionSaveDb_triggered()
{
    backupDatabase();
}

void MainWindow::on_actionLoadDb_triggered()
{
    restoreDatabase();
    // After a restore the document list is reloaded from the database.
    documents->updateData();
}

void MainWindow::on_actionExit_triggered()
{
    QCoreApplication::exit(0);
}
