#ifndef SELECTTEMPLATEDIALOG_H
#define SELECTTEMPLATEDIALOG_H

#include <QDialog>
#include <QString>

class QListWidgetItem;

namespace Ui {
class SelectTemplateDialog;
}

// How a new document starts: empty, from a template record, or as a new template. Template
// records are edited through the main window; copy and delete happen here.
class SelectTemplateDialog : public QDialog
{
    Q_OBJECT
public:
    // sql yields (id, text) rows, one per template record.
    SelectTemplateDialog(const QString &sql, QWidget *parent);
    ~SelectTemplateDialog() override;

signals:
    // 0 for an empty document, else the template to fill it from.
    void sqlIdSelected(int sqlId);
    void editTemplate(int sqlId);
    void newTemplate();

public slots:
    void fillListWidget();
    void onItemDoubleClicked(QListWidgetItem *item);
    void onCurrentRowChanged(int currentRow);
    void onCreateEmpty();
    void onCreateWithTemplate();
    void onNewTemplate();
    void onEditTemplate();
    void onDeleteTemplate();
    void onCopyTemplate();

private:
    // The template of the current row; 0 when no row is current.
    int currentTemplateId() const;
    // A choice that ends the dialog is made once: the dialog is disabled before anything is emitted.
    bool beginClosingChoice();
    void selectTemplate(int sqlId);

    Ui::SelectTemplateDialog *form;
    QString sql;
};

#endif // SELECTTEMPLATEDIALOG_H
