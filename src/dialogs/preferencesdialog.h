#ifndef PREFERENCESDIALOG_H
#define PREFERENCESDIALOG_H

#include "core/loadedvalues.h"

#include <QDialog>
#include <QString>

class DataFolderTransfer;

namespace Ui {
class PreferencesDialog;
}

// The program's own settings: display options, the proxy, spelling with the user's word list, and
// where the data folder lies (moving or copying the data there) with the restore of the default templates.
class PreferencesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PreferencesDialog(QWidget *parent);
    ~PreferencesDialog() override;

    // Asks before creating a missing folder; false, after telling why, when the folder cannot hold the data.
    bool checkDataPath(const QString &path);
    // Carries the data into the folder of the path field, moving or copying it, then ends the program.
    void transferData(bool move);
    // Points the data folder at path (after asking and checking when ask holds), then ends the program.
    void changeDataPath(const QString &path, bool ask);

signals:
    void updateOptions();

public slots:
    // False when the data settings file could not be written.
    bool saveOptions();
    void loadOptions();
    void on_pushButtonSave_clicked();
    void on_pushButtonCancel_clicked();
    void on_pushButtonAddWord_clicked();
    void on_pushButtonBrowse_clicked();
    void on_pushButtonCopyData_clicked();
    void on_pushButtonMoveData_clicked();
    void on_pushButtonSetDataPath_clicked();
    void on_pushButtonRestoreReports_clicked();

private:
    // The folder of the path field, or the default one, with "." and ".." taken out.
    QString chosenDataPath() const;
    // Tells, and true, when path is the data folder already, under whatever name.
    bool refuseCurrentFolder(const QString &path);
    // After a move: removes the sources and names what stays in the old folder.
    void tellWhatStayed(DataFolderTransfer &transfer);
    // Nothing may hold the database while it is copied: no open transaction, no editor.
    bool databaseIsFree();
    bool confirmTransfer(const QString &newPath, bool move);
    // The only road that writes dataPath; false, after telling, when the setting could not be written.
    bool storeDataPath(const QString &path);
    void announceRestartAndQuit();

    Ui::PreferencesDialog *form;
    QString passwordKey;
    QString dataPath;
    LoadedValues loaded;
};

#endif // PREFERENCESDIALOG_H
