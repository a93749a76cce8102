// The data folder tab: where the data lies, carrying it elsewhere, and the default templates.
#include "dialogs/preferencesdialog.h"
#include "ui_preferencesdialog.h"

#include "core/fileidentity.h"
#include "core/producttypeinfo.h"
#include "core/safefilecopy.h"
#include "database/database.h"
#include "database/database_connection.h"
#include "dialogs/datafoldertransfer.h"
#include "print/defaulttemplates.h"
#include "print/reportlist.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QSqlDatabase>
#include <QStorageInfo>
#include <QTime>
#include <QVariant>

#include <algorithm>

namespace {

// This is the title of every box that tell and ask show.
const QString attention = QStringLiteral("Внимание!");

void tell(const QString &text, QWidget *parent = nullptr)
{
    // exec blocks until the box is closed.
    QMessageBox box(QMessageBox::NoIcon, attention, text, QMessageBox::Ok, parent);
    box.exec();
}

bool ask(const QString &text, QWidget *parent = nullptr)
{
    QMessageBox box(QMessageBox::NoIcon, attention, text, QMessageBox::Yes | QMessageBox::No, parent);
    // Any answer other than Yes, including closing the box, counts as no.
    return box.exec() == QMessageBox::Yes;
}

// "«Диплом» (id120.zvrpt)" for each template file named.
QString templateList(const QStringList &fileNames)
{
    QStringList lines;
    // Lines follow the order of ReportList::entries, not of fileNames. A file name with no entry
    // there is left out.
    for (const ReportInfo &info : ReportList::entries()) {
        const QString file = info.templateId + QStringLiteral(".zvrpt");
        if (fileNames.contains(file))
            lines << QStringLiteral("«%1» (%2)").arg(info.shortTitle, file);
    }
    return lines.join(QLatin1Char('\n'));
}

QString whyFolderTakesNoWrites(const QString &path)
{
    const QStorageInfo disk(path);
    if (disk.isValid() && disk.isReadOnly())
        return QStringLiteral("Диск, на котором находится каталог %1, доступен только для чтения.").arg(path);
    if (!QFileInfo(path).isWritable())
        return QStringLiteral("У вас недостаточно прав для записы в выбранный каталог");
    return QStringLiteral("Не удалось записать в каталог %1: %2.")
        .arg(path, SafeFileCopy::writeFailureReason(path, 1, QStringLiteral("система не назвала причину")));
}

// At most this many names in a box; the rest are counted.
QString fileList(const QStringList &paths)
{
    const int shown = 15;
    // With 20 paths, for example, 15 names are listed, followed by "… и ещё 5".
    QStringList lines = paths.mid(0, shown);
    if (paths.size() > shown)
        lines << QStringLiteral("… и ещё %1").arg(paths.size() - shown);
    return lines.join(QLatin1Char('\n'));
}

bool isEditDialog(const QWidget *widget)
{
    // The check goes by class name, so any top-level window of that class or a subclass counts as
    // an open editor.
    return widget->inherits("AbstractEditDialog");
}

}

// "…/data/new/.." is the folder "…/data": Qt creates folders along the cleaned path, so that is the
// path checked and stored. Where a link in the path leads elsewhere than the cleaned path, the folder
// the link reaches is meant.
QString PreferencesDialog::chosenDataPath() const
{
    const QString typed = form->lineEditDataPath->text().trimmed();
    if (typed.isEmpty())
        return defaultDataPath();
    const QString clean = QDir::cleanPath(typed);
    // A link is only resolved when the typed path is absolute, exists, and leads somewhere other
    // than its cleaned form. canonicalPath then gives the folder the link actually reaches.
    if (QDir::isRelativePath(typed) || !QFileInfo::exists(typed) || isSameFileOrFolder(typed, clean))
        return clean;
    return QDir(typed).canonicalPath();
}

bool PreferencesDialog::refuseCurrentFolder(const QString &path)
{
    // The same folder may be reached by another name (a bind mount, a second mount of a share).
    if (!isSameFileOrFolder(path, dataPath))
        return false;
    // The second name is only added to the message when path and dataPath differ as QDir paths.
    const bool otherName = QDir(path) != QDir(dataPath);
    tell(QStringLiteral("Настройки уже хранятся в указанном каталоге")
         + (otherName ? QStringLiteral(":\n%1 — другое имя каталога %2.").arg(path, dataPath) : QString()));
    return true;
}

bool PreferencesDialog::checkDataPath(const QString &path)
{
    // The current folder is refused before anything else, so a path that names it is never created
    // or probed.
    if (refuseCurrentFolder(path))
        return false;
    if (QDir::isRelativePath(path)) {
        tell(QStringLiteral("Каталог введён некорректно."));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        if (!ask(QStringLiteral("Указаный каталог не существует!\nСоздать указанный каталог?")))
            return false;
        // mkpath(".") creates the folder and any missing parents. Existence is checked again
        // because success alone is not taken as proof.
        if (!QDir(path).mkpath(QStringLiteral(".")) || !QFileInfo::exists(path)) {
            tell(QStringLiteral("Не удалось создать указанный каталог"));
            return false;
        }
        // What was created may be the data folder after all (a path through a link).
        if (refuseCurrentFolder(path))
            return false;
    }
    // The probe folder is named like "Temp143005" from the clock. Making and removing it shows
    // that the folder accepts writes.
    const QString probe = QStringLiteral("Temp") + QTime::currentTime().toString(QStringLiteral("hhmmss"));
    QDir folder(path);
    if (folder.mkdir(probe) && folder.rmdir(probe))
        return true;
    tell(whyFolderTakesNoWrites(path));
    // Removes the probe in case mkdir succeeded and only the first rmdir failed.
    folder.rmdir(probe);
    return false;
}

bool PreferencesDialog::confirmTransfer(const QString &newPath, bool move)
{
    if (!ask(QStringLiteral("Вы уверены, что хотите %1 файлы базы данных, настроек и шаблонов бланков в каталог '%2?'")
                 .arg(move ? QStringLiteral("перенести") : QStringLiteral("скопировать"), newPath)))
        return false;
    // An empty destination needs no second question.
    if (QDir(newPath).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        return true;
    return ask(QStringLiteral("Указаный каталог уже содержит файлы!\nНастоятельно рекомендуем %1 настройки в пустой "
                              "каталог\nПродолжить всё равно?")
                   .arg(move ? QStringLiteral("переносить") : QStringLiteral("копировать")));
}

bool PreferencesDialog::databaseIsFree()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool editorOpen = std::any_of(windows.cbegin(), windows.cend(), isEditDialog);
    // false keeps database() from opening the default connection just to ask about a transaction.
    if (!editorOpen && !transactionIsOpen(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false)))
        return true;
    tell(QStringLiteral("Пока открыты окна редактирования документов, перенести данные нельзя.\n"
                        "Закройте их и повторите."));
    return false;
}

void PreferencesDialog::transferData(bool move)
{
    const QString newPath = chosenDataPath();
    // Checks run in this order, so nothing is asked or created while the database is busy, and
    // nothing is copied until the user agrees.
    if (!databaseIsFree() || !checkDataPath(newPath) || !confirmTransfer(newPath, move))
        return;
    DataFolderTransfer transfer(dataPath, newPath);
    // Another live process working in the destination stops the transfer before any file is
    // copied.
    if (transfer.claimDestination() == WorkLock::Result::HeldByLiveProcess) {
        tell(QStringLiteral("С каталогом %1 работает другая запущенная копия программы.\nНи один файл не "
                            "скопирован, программа по-прежнему работает с каталогом %2.")
                 .arg(newPath, dataPath));
        return;
    }
    if (transfer.destinationDatabaseInUse()) {
        tell(QStringLiteral("Базой данных в каталоге %1 сейчас пользуется другая программа.\nЗакройте её и "
                            "повторите. Ни один файл не скопирован, программа по-прежнему работает с каталогом %2.")
                 .arg(newPath, dataPath));
        return;
    }
    // The normal cursor returns while the question is open, and the wait cursor comes back
    // afterwards for the rest of the copy.
    auto overwrite = [](const QString &destination) {
        QApplication::restoreOverrideCursor();
        const bool yes = ask(QStringLiteral("Файл %1 уже существует.\nПерезаписать?").arg(destination));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        return yes;
    };
    QString failedFile;
    QString reason;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // copyAll asks through overwrite about every file that already exists; on failure it names the
    // failed file and the reason.
    const bool copied = transfer.copyAll(overwrite, &failedFile, &reason);
    QApplication::restoreOverrideCursor();
    if (!copied) {
        tell(QStringLiteral("Не удалось скопировать файл %1 в каталог %2: %3.\nНи один файл не удалён, в каталоге %2 "
                            "всё осталось как было, программа по-прежнему работает с каталогом %4.")
                 .arg(failedFile, newPath, reason, dataPath));
        return;
    }
    // The new path is stored only after every copy has succeeded. If storing fails, the program
    // stays on dataPath and the copies remain in newPath.
    if (!storeDataPath(newPath))
        return;
    // The database is closed before a move removes its sources from the old folder.
    Database::close();
    if (move)
        tellWhatStayed(transfer);
    announceRestartAndQuit();
}

void PreferencesDialog::tellWhatStayed(DataFolderTransfer &transfer)
{
    const QStringList notRemoved = transfer.removeCopiedSources();
    if (!notRemoved.isEmpty()) {
        tell(QStringLiteral("Файлы скопированы в новый каталог, но из прежнего не удалось удалить:\n")
             + fileList(notRemoved));
    }
    QStringList notCarried = transfer.leftInSource();
    // Files that could not be removed were already named in the first box, so they are dropped
    // from the second.
    for (const QString &path : notRemoved)
        notCarried.removeOne(path);
    if (!notCarried.isEmpty())
        tell(QStringLiteral("В прежнем каталоге %1 остались файлы, которые программа не переносит:\n%2")
                 .arg(dataPath, fileList(notCarried)));
}

void PreferencesDialog::changeDataPath(const QString &path, bool ask)
{
    // With ask false, both the question and checkDataPath are skipped, and path is stored as
    // given.
    if (ask) {
        QMessageBox question(QMessageBox::NoIcon, attention,
                             QStringLiteral("Вы уверены, что хотите место расположения данных, настроек и шаблонов "
                                            "бланков на каталог '%1?'")
                                 .arg(path),
                             QMessageBox::Yes | QMessageBox::No);
        if (question.exec() != QMessageBox::Yes || !checkDataPath(path))
            return;
    }
    if (storeDataPath(path))
        announceRestartAndQuit();
}

bool PreferencesDialog::storeDataPath(const QString &path)
{
    QSettings *settings = Database::userSettings();
    settings->beginGroup(ProductTypeInfo::appName());
    // The previous value is kept so it can be put back if the write fails, leaving the in-memory
    // settings on the old folder.
    const QVariant previous = settings->value(QStringLiteral("dataPath"));
    settings->setValue(QStringLiteral("dataPath"), path);
    settings->sync();
    const bool written = settings->status() == QSettings::NoError;
    if (!written) {
        settings->setValue(QStringLiteral("dataPath"), previous);
        tell(QStringLiteral("Не удалось записать настройки в файл %1.\nКаталог данных не изменён.")
                 .arg(settings->fileName()));
    }
    // endGroup runs on both outcomes, so the group never stays open.
    settings->endGroup();
    return written;
}

void PreferencesDialog::announceRestartAndQuit()
{
    // Pending events are handled before the modal box appears.
    QApplication::processEvents();
    tell(QStringLiteral("Каталог настроек успешно изменён!\nДля применения изменений программа будет закрыта."));
    // exit only ends the event loop; the program closes once control returns to it.
    QCoreApplication::exit(0);
}

void PreferencesDialog::on_pushButtonSetDataPath_clicked()
{
    changeDataPath(chosenDataPath(), true);
}

void PreferencesDialog::on_pushButtonCopyData_clicked()
{
    transferData(false);
}

void PreferencesDialog::on_pushButtonMoveData_clicked()
{
    transferData(true);
}

void PreferencesDialog::on_pushButtonRestoreReports_clicked()
{
    if (!ask(QStringLiteral("Вы уверены, что хотите безвозвратно заменить ваши текущие шаблоны на шаблоны по умолчанию?"),
             this))
        return;
    const QString source = installedDefaultReportsFolder();
    QStringList refusedTargets;
    const QStringList notRestored = restoreDefaultTemplates(source, dataPath, &refusedTargets);
    if (notRestored.isEmpty()) {
        tell(QStringLiteral("Шаблоны восстановлены."));
        return;
    }
    QString text = QStringLiteral("Не восстановлены (оставлены как были):\n%1").arg(templateList(notRestored));
    if (!refusedTargets.isEmpty())
        text += QStringLiteral("\n\n") + refusedTargets.join(QLatin1Char('\n'));
    // Fewer refused targets than unrestored files means some templates had no source. For example,
    // 3 not restored with 1 refused adds the line about the source folder.
    if (refusedTargets.size() < notRestored.size())
        text += QStringLiteral("\n\nШаблоны по умолчанию не найдены или не скопированы из каталога %1.").arg(source);
    tell(text);
}
