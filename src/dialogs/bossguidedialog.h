#ifndef BOSSGUIDEDIALOG_H
#define BOSSGUIDEDIALOG_H

#include <QDialog>
#include <QModelIndex>
#include <QPointer>

class QSqlTableModel;
class QTableView;

namespace Ui {
class BossGuideDialog;
}

// The directory of examination commission chairs (table Bosses).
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

private:
    void showWriteError(const QString &what, const QString &consequence = QString());
    void onRenameWritten();

    Ui::BossGuideDialog *form;
    QPointer<QSqlTableModel> model;
    QPointer<QTableView> view;
};

#endif // BOSSGUIDEDIALOG_H
