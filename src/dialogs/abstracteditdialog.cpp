#include "dialogs/abstracteditdialog.h"

#include "core/savequestion.h"
#include "core/spellunderline.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "dialogs/edittransaction.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "print/printdialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace {

const QString editedMark = QStringLiteral(" *");

// Edit dialogs open one from another and share the connection's transaction.
int openDialogs = 0;

}

AbstractEditDialog::AbstractEditDialog(QWidget *parent)
    : QDialog(parent)
{
    ++openDialogs;
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    EditTransaction::ensureOpen();
    // The subclass builds its form after this constructor; its widgets are wired once they exist.
    QTimer::singleShot(200, this, [this]() {
        installSpellChecking(this, QList<QWidget *>());
        connectChangeSignals();
    });
}

// What was not saved goes; a dialog still open below this one keeps a transaction of its own.
AbstractEditDialog::~AbstractEditDialog()
{
    EditTransaction::rollback();
    if (--openDialogs > 0)
        EditTransaction::ensureOpen();
}

int AbstractEditDialog::editedRecordId() const
{
    return recordId;
}

bool AbstractEditDialog::hasUnsavedChanges() const
{
    return edited;
}

void AbstractEditDialog::connectChangeSignals()
{
    for (QLineEdit *widget : findChildren<QLineEdit *>())
        connect(widget, &QLineEdit::textEdited, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
    for (QDateEdit *widget : findChildren<QDateEdit *>())
        connect(widget, &QDateEdit::dateChanged, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
    for (QRadioButton *widget : findChildren<QRadioButton *>())
        connect(widget, &QRadioButton::clicked, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
    for (QComboBox *widget : findChildren<QComboBox *>())
        connect(widget, &QComboBox::currentTextChanged, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
    for (QCheckBox *widget : findChildren<QCheckBox *>())
        connect(widget, &QCheckBox::stateChanged, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
    for (QPlainTextEdit *widget : findChildren<QPlainTextEdit *>())
        connect(widget, &QPlainTextEdit::textChanged, this, &AbstractEditDialog::setEdited, Qt::UniqueConnection);
}

bool AbstractEditDialog::insertSql()
{
    return true;
}

bool AbstractEditDialog::validate()
{
    return true;
}

bool AbstractEditDialog::save()
{
    if (!edited)
        return true;
    if (!validate())
        return false;
    const int previousId = recordId;
    if (!writeRecord()) {
        recordId = previousId;
        reportSaveFailure();
        return false;
    }
    if (!commitAndBeginAgain()) {
        if (!EditTransaction::isOpen()) {
            // SQLite gave the transaction up: a record created by this save is gone with it.
            recordId = previousId;
            EditTransaction::ensureOpen();
        }
        reportSaveFailure();
        return false;
    }
    emit documentsUpdated();
    loadSql(recordId);
    setUnedited();
    return true;
}

// A failed write leaves the transaction as it was before the save.
bool AbstractEditDialog::writeRecord()
{
    failureText.clear();
    EditTransaction::ensureOpen();
    SqlSavepoint savepoint(QStringLiteral("editDialogSave"));
    if (!savepoint.isOpen()) {
        setFailure(QStringLiteral("База данных не принимает изменения."));
        return false;
    }
    if (recordId < 1 ? insertSql() : updateSql())
        return savepoint.commit();
    savepoint.rollback();
    return false;
}

bool AbstractEditDialog::commitAndBeginAgain()
{
    if (!EditTransaction::commit(&failureText))
        return false;
    EditTransaction::ensureOpen();
    return true;
}

void AbstractEditDialog::reportSaveFailure()
{
    QString text = QStringLiteral("Не удалось сохранить изменения.");
    if (!failureText.trimmed().isEmpty())
        text += QStringLiteral("\n") + failureText.trimmed();
    QMessageBox::critical(this, QStringLiteral("Ошибка"), text);
}

bool AbstractEditDialog::execSql(QSqlQuery &query)
{
    if (Database::exec(query))
        return true;
    setFailure(query.lastError().text());
    return false;
}

void AbstractEditDialog::setFailure(const QString &reason)
{
    failureText = reason;
}

bool AbstractEditDialog::maybeSave()
{
    if (!edited)
        return true;
    switch (askToSaveChanges(QStringLiteral("Данные изменен."))) {
    case QMessageBox::Save:
        return save();
    case QMessageBox::Discard:
        discardChanges();
        return true;
    default:
        return false;
    }
}

void AbstractEditDialog::discardChanges()
{
    EditTransaction::rollback();
    EditTransaction::ensureOpen();
    loadSql(recordId);
    setUnedited();
}

void AbstractEditDialog::print()
{
    if (!maybeSave())
        return;
    auto *dialog = new PrintDialog(this);
    connect(dialog, &PrintDialog::reportTypeSelected, dialog,
            [this](ReportList::ReportType type, bool printBackground, bool showPreview) {
                onReportTypeSelected(type, printBackground, showPreview);
            });
    dialog->show();
}

void AbstractEditDialog::onReportTypeSelected(ReportList::ReportType type, bool printBackground, bool showPreview)
{
    if (DocumentsTable::confirmBlankType(type, recordId))
        emit documentPrint(type, recordId, printBackground, showPreview);
}

void AbstractEditDialog::close()
{
    if (!maybeSave())
        return;
    hide();
    deleteLater();
}

void AbstractEditDialog::setEdited()
{
    edited = true;
    setWindowTitle(windowTitle().remove(editedMark) + editedMark);
}

void AbstractEditDialog::setUnedited()
{
    edited = false;
    setWindowTitle(windowTitle().remove(editedMark));
}

void AbstractEditDialog::clearForms()
{
    for (QLineEdit *widget : findChildren<QLineEdit *>())
        widget->clear();
    for (QDateEdit *widget : findChildren<QDateEdit *>())
        widget->clear();
    for (QPlainTextEdit *widget : findChildren<QPlainTextEdit *>())
        widget->clear();
}

void AbstractEditDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void AbstractEditDialog::closeEvent(QCloseEvent *event)
{
    event->ignore();
    close();
}
