// The XLSX exports of the records shown in the document list.
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "core/logging.h"
#include "core/warnagain.h"
#include "engine.h"
#include "modules/DocumentsTableAbstract/documentstableabstract.h"
#include "registry/exportprogressdialog.h"

#include <QDate>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

namespace {

QList<int> shownDocumentIds()
{
    DocumentsTableAbstract *list = DocumentsTableAbstract::instance();
    // Without a list instance the result is empty, which exportToXlsx treats as nothing shown.
    return list ? list->visibleIds() : QList<int>();
}

void tellNothingIsShown()
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Внимание!"),
                    QStringLiteral("Не выбрано ни одной записи."), QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}

}

void ZvMainWindow::warnBeforeExport(bool *askAgain)
{
    // The flag comes by pointer so each export keeps its own switch, and the check box writes the
    // user's choice straight into it.
    if (!*askAgain)
        return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Внимание!"),
                    QStringLiteral("При экспорте в Excel будут применены текущие настройки фильтрации"),
                    QMessageBox::Ok);
    box.setDefaultButton(QMessageBox::Ok);
    addWarnAgainCheckBox(&box, askAgain);
    box.exec();
}

void ZvMainWindow::_on_actionFrdo_triggered()
{
    warnBeforeExport(&askBeforeExportFrdo);
    // Default-constructed formats leave the layout to the writer's defaults.
    exportToXlsx(QStringLiteral("FRDO"), QXlsx::Format(), QXlsx::Format());
}

void ZvMainWindow::exportToXlsx(const QString &key, QXlsx::Format headerFormat, QXlsx::Format dataFormat)
{
    // An unknown key is only logged; the user sees nothing.
    if (!exportProfiles.contains(key)) {
        zvDebug() << "exportToXlsx " << "Empty!";
        return;
    }
    const ExportProfile &profile = exportProfiles[key];
    // Only the ids the list currently shows, so the list's filter decides what is exported.
    const QList<int> ids = shownDocumentIds();
    if (ids.isEmpty()) {
        tellNothingIsShown();
        return;
    }
    const QString fileName = QFileDialog::getSaveFileName(
        this, QStringLiteral("Экспорт в Excel"),
        XlsxExport::defaultFileName(documentsFolder, profile.name, QDate::currentDate()),
        QStringLiteral("Excel files (*.xlsx)"));
    if (fileName.isEmpty())
        return;

    QString error;
    const XlsxExport::Result result =
        ExportProgressDialog::run(this, profile, ids, fileName, headerFormat, dataFormat, &error);
    // Any result other than Failed or Written ends without a message.
    if (result == XlsxExport::Result::Failed) {
        emit engine->error(QStringLiteral("Экспорт в Excel не выполнен.\n%1").arg(error), QStringLiteral("Ошибка"));
        return;
    }
    // The workbook is opened with the system's handler for .xlsx; if that fails, the saved file
    // stays and only a warning is shown.
    if (result == XlsxExport::Result::Written && !QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        emit engine->error(QStringLiteral("Файл %1 сохранён, но открыть его не удалось.").arg(fileName),
                           QStringLiteral("Внимание!"));
}
