#include "exportprogressdialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>

namespace {
constexpr int showAfterMs = 500;
}

ExportProgressDialog::ExportProgressDialog(int records, QWidget *parent)
    : QProgressDialog(QStringLiteral("Экспорт в Excel…"), QStringLiteral("Отмена"), 0, records, parent)
{
    setWindowTitle(QStringLiteral("Экспорт в Excel"));
    setWindowModality(Qt::WindowModal);
    setMinimumDuration(showAfterMs);
    // Reaching the last record is not the end: the workbook is still to be saved.
    setAutoReset(false);
    setAutoClose(false);
    disconnect(this, SIGNAL(canceled()), this, SLOT(cancel()));
    connect(this, &QProgressDialog::canceled, this, &ExportProgressDialog::requestCancel);
    shownAfter.start();
}

XlsxExport::Result ExportProgressDialog::run(QWidget *parent, const ExportProfile &profile, const QList<int> &ids,
                                             const QString &fileName, const QXlsx::Format &headerFormat,
                                             const QXlsx::Format &dataFormat, QString *errorText)
{
    ExportProgressDialog dialog(ids.size(), parent);
    return XlsxExport::write(profile, ids, fileName, headerFormat, dataFormat, errorText,
                             [&dialog](XlsxExport::Stage stage, int rows) { return dialog.update(stage, rows); });
}

bool ExportProgressDialog::update(XlsxExport::Stage stage, int rowsWritten)
{
    if (stage == XlsxExport::Stage::Saving && maximum() != 0 && !cancelRequested) {
        setLabelText(QStringLiteral("Сохранение файла…"));
        // A bar without an end moves by itself while the background work goes on.
        setRange(0, 0);
    } else if (stage == XlsxExport::Stage::Rows) {
        setValue(rowsWritten);
    }
    if (!isVisible() && shownAfter.hasExpired(showAfterMs))
        show();
    // Until the dialog stands in front of the window, a click would reach the window itself.
    QCoreApplication::processEvents(isVisible() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    return !cancelRequested;
}

void ExportProgressDialog::reject()
{
    requestCancel();
}

void ExportProgressDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    requestCancel();
}

void ExportProgressDialog::requestCancel()
{
    if (cancelRequested)
        return;
    cancelRequested = true;
    setLabelText(QStringLiteral("Экспорт прерывается…"));
    if (auto *button = findChild<QPushButton *>())
        button->setEnabled(false);
}
