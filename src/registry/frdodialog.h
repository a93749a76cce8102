#ifndef FRDODIALOG_H
#define FRDODIALOG_H

#include "dialogs/abstracteditdialog.h"

#include <QHash>
#include <QSqlRecord>
#include <QVariant>

class FrdoForm;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QSqlQuery;

// The registry (ФРДО) data of one document: its SpoFrdo row, on three tabs. A field the user
// leaves alone is written back exactly as it was stored, also where the form cannot show it
// (a text longer than a line edit holds, a date it cannot read, a list text from outside the list).
class FrdoDialog : public AbstractEditDialog
{
    Q_OBJECT
public:
    explicit FrdoDialog(QWidget *parent);
    ~FrdoDialog() override;

    bool loadSql(int id) override;

public slots:
    void on_pushButtonAutoFill_clicked();
    void on_radioButtonStateDuplicate_toggled(bool checked);

protected:
    bool updateSql() override;

private:
    struct TextField
    {
        QLineEdit *edit;
        const char *column;
        const char *parameter;
        bool trimmed;
    };
    struct DateField
    {
        QDateEdit *edit;
        const char *column;
        const char *parameter;
    };
    struct ChoiceField
    {
        QComboBox *combo;
        const char *column;
    };

    void describeFields();
    void showRecord();
    void rememberShownValues();
    bool insertMissingRow();
    void bindFields(QSqlQuery &query) const;
    QVariant storedUnlessChanged(const QWidget *widget, const char *column, const QVariant &shown,
                                 const QVariant &changed) const;
    QVariant snilsValue() const;
    void cleanUpSnils();

    FrdoForm *form;
    QList<TextField> textFields;
    QList<DateField> dateFields;
    QList<ChoiceField> choiceFields;
    // The row as read, and what each field showed of it.
    QSqlRecord stored;
    QHash<const QWidget *, QVariant> shownAtLoad;
};

#endif // FRDODIALOG_H
