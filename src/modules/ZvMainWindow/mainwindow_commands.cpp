// The window's commands that open the document editor, and the file commands.
#include "modules/ZvMainWindow/mainwindow.h"

#include "dialogs/documenteditdialog.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstable.h"

#include <QCoreApplication>

// Each command opens an editor of its own; one opened before stays open.
DocumentEditDialog *MainWindow::openDocumentEditor()
{
    documentEditor = new DocumentEditDialog(this);
    connect(documentEditor, &AbstractEditDialog::documentsUpdated, documents, &DocumentsTableAbstract::updateData);
    connect(documentEditor, &AbstractEditDialog::documentPrint, engine, &Engine::onDocumentPrint);
    return documentEditor;
}

void MainWindow::onDocumentEdit(int sqlDocId)
{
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

void MainWindow::onNewTemplate()
{
    DocumentEditDialog *editor = openDocumentEditor();
    editor->setDocId(-1);
    editor->setTemplateMode(true);
    editor->show();
}

void MainWindow::onTemplateEdit(int sqlDocId)
{
    DocumentEditDialog *editor = openDocumentEditor();
    editor->setDocId(sqlDocId);
    editor->setTemplateMode(true);
    editor->show();
}

// There is no chooser of template records yet: a new document starts empty.
void MainWindow::on_actionCreateDoc_triggered()
{
    onDocumentFromTemplateCreate(0);
}

void MainWindow::on_actionSaveDb_triggered()
{
    backupDatabase();
}

void MainWindow::on_actionLoadDb_triggered()
{
    restoreDatabase();
    documents->updateData();
}

void MainWindow::on_actionExit_triggered()
{
    QCoreApplication::exit(0);
}
