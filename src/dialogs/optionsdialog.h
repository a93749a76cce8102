/*
 * Declares the requisites dialog. It owns form and deletes it in its destructor. loaded keeps the
 * values read by loadOptions for saveOptions, and saveError holds the text of the last failed
 * save.
 */
#ifndef OPTIONSDIALOG_H
#define OPTIONSDIALOG_H

#include "core/loadedvalues.h"

#include <QDialog>

namespace Ui {
class OptionsDialog;
}

// The organisation's requisites in the Variables table, which every printed blank reads.
class OptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit OptionsDialog(QWidget *parent = nullptr);
    ~OptionsDialog() override;

signals:
    void updateOptions();

public slots:
    bool saveOptions();
    void loadOptions();

private slots:
    void on_pushButtonSave_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonBossGuide_clicked();

private:
    void refillBosses();

    Ui::OptionsDialog *form;
    LoadedValues loaded;
    QString saveError;
};

#endif // OPTIONSDIALOG_H
