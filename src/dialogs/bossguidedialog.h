#ifndef BOSSGUIDEDIALOG_H
#define BOSSGUIDEDIALOG_H

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

class QCloseEvent;
class QSqlTableModel;
class QTableView;

namespace Ui {
class BossGuideDialog;
}

// The directory of examination commission chairs (table Bosses). It may be opened while a record
// is open for editing: every change to a chair is stored at once, on its own, not with the record.
class BossGuideDialog : public QDialog
{
    Q_OBJECT
public:
    explicit BossGuideDialog(QWidget *parent = nullptr);
    ~BossGuideDialog() override;

signals:
    void bossesUpdated();
    void bossSelected(const QString &bossFio);

private slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonDelete_clicked();
    void on_pushButtonAdd_clicked();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void on_tableView_doubleClicked(const QModelIndex &index);
    void storeRenames();

private:
    // changed: the model took the change; otherwise its error is the reason.
    bool storeChanges(bool changed, QString *reason);
    void showWriteError(const QString &what, const QString &reason);
    void closeDirectory();
    void closeEvent(QCloseEvent *event) override;

    Ui::BossGuideDialog *form;
    QPointer<QSqlTableModel> model;
    QPointer<QTableView> view;
};

#endif // BOSSGUIDEDIALOG_H
