#ifndef DOCUMENTEDITDIALOG_H
#define DOCUMENTEDITDIALOG_H

#include "core/loadedvalues.h"
#include "dialogs/abstracteditdialog.h"

#include <QString>

#include <functional>

class QSqlQuery;

namespace Ui {
class DocumentEditDialog;
}

// The issue data of one document (one row of SpoDocuments); in template mode the editor of a
// template record.
class DocumentEditDialog : public AbstractEditDialog
{
    Q_OBJECT
public:
    explicit DocumentEditDialog(QWidget *parent);
    ~DocumentEditDialog() override;

    void setDocId(int id);
    // A new document filled from template record templateDocId (0: an empty one).
    void fillFromTemplate(int templateDocId);
    void setTemplateMode(bool on);

    bool loadSql(int id) override;

public slots:
    // Pasting a whole name into the surname field fills surname, name and patronymic.
    void splitFullName(const QString &text);
    void on_pushButtonAdditonal_clicked();
    void on_pushButtonFrdo_clicked();

protected:
    bool updateSql() override;
    bool insertSql() override;
    bool validate() override;

private:
    void installValidators();
    void updateButtons();
    // Opens an editor of the record shown once the record's own changes are settled.
    void openRecordEditor(const std::function<AbstractEditDialog *()> &create);
    void readRecord(const QSqlQuery &record);
    bool insertEmptyRecord();
    bool copyTemplateSupplement();
    bool copyTemplateDetails();
    QStringList uniquenessProblems() const;

    Ui::DocumentEditDialog *form;
    LoadedValues loaded;
    int templateDocId = 0;
    bool templateMode = false;
};

#endif // DOCUMENTEDITDIALOG_H
