// Backup and restore of the database file from the "Инструменты" menu.
#include "modules/ZvMainWindow/zvmainwindow.h"

#include "core/producttypeinfo.h"
#include "database/database.h"
#include "engine.h"

#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The same filter serves both the save and the open dialog.
const char *const databaseFilter = "Database files (*.db)";

QString withReason(const QString &text, const QString &reason)
{
    // The reason goes on a line of its own; an empty reason leaves the text as it is.
    return reason.isEmpty() ? text : text + QStringLiteral("\n") + reason;
}

}

QString ZvMainWindow::defaultBackupPath() const
{
    // The program's name plus "-backup-" and today's date as yyyy-MM-dd, with ".db", in the
    // documents folder joined with the native separator.
    return documentsFolder + QDir::separator() + ProductTypeInfo::appName()
           + QDate::currentDate().toString(QStringLiteral("-backup-yyyy-MM-dd")) + QStringLiteral(".db");
}

bool ZvMainWindow::backupDatabase()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save file"), defaultBackupPath(),
                                                      QLatin1String(databaseFilter));
    // An empty path means the dialog was cancelled: nothing is reported.
    if (path.isEmpty())
        return false;
    QString reason;
    if (!Database::backup(path, &reason)) {
        emit engine->error(withReason(QStringLiteral("Не удалось сохранить резервную копию."), reason),
                           QStringLiteral("Ошибка"));
        return false;
    }
    // Success also goes through engine->error, with an information title.
    emit engine->error(QStringLiteral("Резервная копия успешно создана."), QStringLiteral("Информация"));
    return true;
}

// The database in use stays until the copy has replaced it whole; a refused copy leaves it as it was.
bool ZvMainWindow::restoreDatabase()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Open file"), documentsFolder,
                                                      QLatin1String(databaseFilter));
    if (path.isEmpty())
        return false;
    // Declining here returns true, while cancelling the file dialog returns false.
    if (QMessageBox::warning(this, QStringLiteral("Внимание!"),
                             QStringLiteral("Вновь загруженная база полностью заменит собой существующую. Продолжить?"),
                             QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return true;
    QString message;
    QString previousKeptAs;
    // On failure `message` carries the whole text shown; on success `previousKeptAs` names where
    // the replaced database was kept.
    if (!Database::restore(path, &message, &previousKeptAs)) {
        emit engine->error(message, QStringLiteral("Ошибка"));
        return false;
    }
    emit engine->error(QStringLiteral("Резервная копия успешно загружена.\nПрежняя база данных сохранена:\n")
                           + previousKeptAs,
                       QStringLiteral("Информация"));
    return true;
}
