#ifndef TIPSDIALOG_H
#define TIPSDIALOG_H

#include <QDialog>
#include <QStringList>

namespace Ui {
class TipsDialog;
}

// "Совет дня": one tip at a time from the tips resource, from a random one on, and the switch
// that opens the tips at start-up.
class TipsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TipsDialog(QWidget *parent);
    ~TipsDialog() override;

    // The tips of a text that separates them with "**"; the line feed after a separator is dropped.
    static QStringList splitTips(const QString &text);

public slots:
    void on_pushButtonClose_clicked();
    void on_pushButtonNext_clicked();

private:
    void loadTips();
    void showNextTip();

    Ui::TipsDialog *ui;
    QStringList tips;
    int index = 0;
};

#endif // TIPSDIALOG_H
