#ifndef EXPORTPROGRESSDIALOG_H
#define EXPORTPROGRESSDIALOG_H

#include "registry/xlsxexport.h"

#include <QElapsedTimer>
#include <QProgressDialog>

// The progress of an XLSX export on screen. It appears once the export has taken half a
// second, counts the records, then moves while the workbook is packed and copied in the
// background; the window keeps answering throughout. "Отмена" (or Escape) asks the export to
// stop, and the dialog stays, saying so, until it has: the export owns the window until then.
class ExportProgressDialog : public QProgressDialog
{
    Q_OBJECT

public:
    ExportProgressDialog(int records, QWidget *parent);

    // The export of these documents with this dialog showing its progress.
    static XlsxExport::Result run(QWidget *parent, const ExportProfile &profile, const QList<int> &ids,
                                  const QString &fileName, const QXlsx::Format &headerFormat,
                                  const QXlsx::Format &dataFormat, QString *errorText);

    // The export's progress (XlsxExport::Progress); false once the user asked to stop.
    bool update(XlsxExport::Stage stage, int rowsWritten);

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void requestCancel();

private:
    QElapsedTimer shownAfter;
    bool cancelRequested = false;
};

#endif // EXPORTPROGRESSDIALOG_H
