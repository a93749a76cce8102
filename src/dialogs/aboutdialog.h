#ifndef ABOUTDIALOG_H
#define ABOUTDIALOG_H

#include <QDialog>
#include <QString>

namespace Ui {
class AboutDialog;
}

// "О программе": the title with version, build and architectures, the description, the maker's
// details, the release notes and Qt's own About box.
class AboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AboutDialog(QWidget *parent);
    ~AboutDialog() override;

    // Product, version, build and architectures. The report library's version is read from a
    // Windows version resource; elsewhere its line is left out, as when the library is missing.
    static QString titleLine();

private:
    Ui::AboutDialog *ui;
};

#endif // ABOUTDIALOG_H
