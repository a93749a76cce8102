/*
 * Base for edit dialogs that keep a record's changes in a shared database transaction and commit
 * it when saved. A save writes the record inside a savepoint, commits, and begins a new
 * transaction. If SQLite throws the transaction away, the rows written since the last save are
 * taken from a snapshot and written into a new transaction, or held in the window when the
 * database refuses them. Subclasses supply loading, inserting, updating, validation and the
 * display of stored or held rows. Change signals from the form's widgets mark the dialog as edited
 * and put a star in its title.
 */
#include "dialogs/abstracteditdialog.h"

#include "core/logging.h"
#include "core/savequestion.h"
#include "core/spellunderline.h"
#include "core/textinput.h"
#include "core/sqlsavepoint.h"
#include "database/database.h"
#include "database/database_trouble.h"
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

// Edit dialogs open one from another and share the connection's transaction; the last one opened
// is the one the user works in.
QList<AbstractEditDialog *> openDialogs;

const QString lostWork = QStringLiteral(
    "Строки таблиц, записанные после последнего сохранения, сохранить не удалось: база данных отменила их. "
    "Таблицы показывают то, что хранится в базе данных.");

const QString keptWork = QStringLiteral(
    "Изменения остались в окне: сохраните их ещё раз, когда причина будет устранена (например, когда на диске "
    "освободится место).");

const QString heldWork = QStringLiteral(
    "Строки таблиц база данных пока не принимает: до сохранения они только в окне (строки, которых в ней ещё "
    "нет, отмечены «*», удалённые — «!») и изменить их нельзя.");

}

AbstractEditDialog::AbstractEditDialog(QWidget *parent)
    : QDialog(parent)
{
    // Registering here makes openDialogs.last() the newest dialog, which is the one
    // onTransactionLost acts for.
    openDialogs.append(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    // The guard is given a way to read the current record id, which changes when a save inserts a
    // new record.
    EditTransaction::holdGuard(this, [this]() { return recordId; });
    EditTransaction::ensureOpen();
    connect(EditTransaction::Watch::instance(), &EditTransaction::Watch::lost, this,
            &AbstractEditDialog::onTransactionLost);
    // The subclass builds its form after this constructor; its widgets are wired once they exist.
    QTimer::singleShot(200, this, [this]() {
        installSpellChecking(this, QList<QWidget *>());
        keepForbiddenCharactersOut(this);
        connectChangeSignals();
    });
}

// What was not saved goes; a dialog still open below this one keeps a transaction of its own.
AbstractEditDialog::~AbstractEditDialog()
{
    EditTransaction::rollback();
    openDialogs.removeAll(this);
    EditTransaction::releaseGuard(this);
    if (!openDialogs.isEmpty())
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
    // Qt::UniqueConnection means wiring the same widget again never adds a second connection.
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

void AbstractEditDialog::showStoredRows()
{
}

bool AbstractEditDialog::showHeldRows(const RecordSnapshot &)
{
    return false;
}

const RecordSnapshot &AbstractEditDialog::heldRows() const
{
    return held;
}

bool AbstractEditDialog::isHoldingRows() const
{
    return holding;
}

bool AbstractEditDialog::writeBackHeldRows()
{
    // Held rows must go back into the transaction before a save. On success they leave the window
    // and the stored rows are shown again. On failure the save stops with the held notice.
    if (!holding)
        return true;
    EditTransaction::ensureOpen();
    QString restoreError;
    if (EditTransaction::isOpen() && held.restore(&restoreError)) {
        dropHeldRows();
        showStoredRows();
        return true;
    }
    EditTransaction::ensureOpen();
    setFailure(restoreError);
    reportSaveFailure(heldNotice);
    return false;
}

RecordSnapshot &AbstractEditDialog::workBeforeWrite()
{
    // The snapshot taken before a row is written outside a save is what onTransactionLost restores
    // after a lost transaction.
    writtenSinceSave = RecordSnapshot::take(recordId);
    return writtenSinceSave;
}

void AbstractEditDialog::holdRows(const RecordSnapshot &unsaved)
{
    held = unsaved;
    holding = true;
    heldNotice = keptWork;
    // The base showHeldRows returns false, so the notice then speaks only of changes kept in the
    // window.
    if (showHeldRows(held))
        heldNotice += QStringLiteral(" ") + heldWork;
}

void AbstractEditDialog::dropHeldRows()
{
    held = RecordSnapshot();
    holding = false;
    heldNotice.clear();
}

bool AbstractEditDialog::save()
{
    // With nothing edited, there is nothing to write, and the save counts as successful.
    if (!edited)
        return true;
    if (!writeBackHeldRows())
        return false;
    if (EditTransaction::wasLost()) {
        onTransactionLost();
        return false;
    }
    if (!validate())
        return false;
    const int previousId = recordId;
    // The snapshot is taken before writing, so if SQLite throws the transaction away, the rows can
    // be written back into a new one.
    const RecordSnapshot unsaved = RecordSnapshot::take(recordId);
    const bool written = writeRecord();
    if (written && commitAndBeginAgain()) {
        writtenSinceSave = RecordSnapshot();
        emit documentsUpdated();
        // The record is reloaded under its id, which is new after an insert, so the form shows
        // what was stored.
        loadSql(recordId);
        setUnedited();
        return true;
    }
    // While the transaction is still open, the failure came from the write or the COMMIT itself,
    // and the pending work is still in the database.
    if (EditTransaction::isOpen() && !EditTransaction::wasLost()) {
        // A failed write was undone to where the save began; a failed COMMIT leaves everything pending.
        if (!written)
            recordId = previousId;
        reportSaveFailure(QString());
        return false;
    }
    // SQLite threw the transaction away: a record created by this save went with it.
    recordId = previousId;
    keepUnsavedWork(unsaved);
    return false;
}

// What the transaction held goes into a new one, so the next save stores it. A full disk may refuse
// even that, whatever the rows' size: then they are held in the window until the database takes them.
void AbstractEditDialog::keepUnsavedWork(const RecordSnapshot &unsaved)
{
    writtenSinceSave = RecordSnapshot();
    EditTransaction::ensureOpen();
    QString restoreError;
    const bool kept = EditTransaction::isOpen() && unsaved.isValid() && unsaved.restore(&restoreError);
    // A record never stored (id below 1) lives only in the form, which still holds it. The same
    // message therefore applies whether or not the restore worked.
    if (kept || recordId < 1) {
        showStoredRows();
        reportSaveFailure(keptWork);
        return;
    }
    zvDebug() << "Unsaved rows not written back: " << restoreError;
    EditTransaction::ensureOpen();
    if (unsaved.isValid()) {
        holdRows(unsaved);
        reportSaveFailure(heldNotice);
        return;
    }
    showStoredRows();
    reportSaveFailure(lostWork);
}

// SQLite ended the transaction after a write outside a save: nothing may be committed outside one.
// What it held is known from before the last write of a row, with that write.
void AbstractEditDialog::onTransactionLost()
{
    // The Watch signal reaches every open dialog, but only the newest one reacts, and only when
    // the transaction really was lost.
    if (!EditTransaction::wasLost() || openDialogs.isEmpty() || openDialogs.last() != this)
        return;
    EditTransaction::ensureOpen();
    // Held rows are not in the transaction: nothing of them went.
    if (holding)
        return;
    const RecordSnapshot unsaved = writtenSinceSave;
    writtenSinceSave = RecordSnapshot();
    // Without a snapshot, nothing written since the last save can be recovered, so only the stored
    // rows are shown.
    if (!unsaved.isValid()) {
        showStoredRows();
        QMessageBox::critical(this, QStringLiteral("Ошибка"), lostWork);
        return;
    }
    setFailure(QStringLiteral("База данных отменила то, что было записано после последнего сохранения."));
    keepUnsavedWork(unsaved);
}

// A failed write leaves the transaction as it was before the save.
bool AbstractEditDialog::writeRecord()
{
    failureText.clear();
    EditTransaction::ensureOpen();
    // The savepoint is nested inside the edit transaction. Rolling it back undoes only this save's
    // writes and keeps work pending from before.
    SqlSavepoint savepoint(QStringLiteral("editDialogSave"));
    if (!savepoint.isOpen()) {
        setFailure(QStringLiteral("База данных не принимает изменения."));
        return false;
    }
    // An id below 1 marks a new record, which goes to insertSql; the base insertSql reports
    // success without writing anything.
    if (recordId < 1 ? insertSql() : updateSql())
        return savepoint.commit();
    savepoint.rollback();
    return false;
}

bool AbstractEditDialog::commitAndBeginAgain()
{
    // A failed commit leaves its reason in failureText, which reportSaveFailure shows.
    if (!EditTransaction::commit(&failureText))
        return false;
    EditTransaction::ensureOpen();
    return true;
}

void AbstractEditDialog::reportSaveFailure(const QString &consequence)
{
    QString text = QStringLiteral("Не удалось сохранить изменения.");
    if (!failureText.trimmed().isEmpty())
        text += QStringLiteral("\n") + failureText.trimmed();
    if (!consequence.isEmpty())
        text += QStringLiteral("\n\n") + consequence;
    QMessageBox::critical(this, QStringLiteral("Ошибка"), text);
}

bool AbstractEditDialog::execSql(QSqlQuery &query)
{
    if (Database::exec(query))
        return true;
    // writeFailureText builds the message from the connection and the query's error together.
    setFailure(writeFailureText(QSqlDatabase::database(), query.lastError()));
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
    // Save and Discard end the question; any other answer, such as Cancel, keeps the dialog and
    // its changes as they are.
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
    // Held rows and the snapshot are dropped before the rollback, so nothing of the discarded work
    // can be written back later.
    dropHeldRows();
    writtenSinceSave = RecordSnapshot();
    EditTransaction::rollback();
    EditTransaction::ensureOpen();
    loadSql(recordId);
    setUnedited();
}

void AbstractEditDialog::print()
{
    // Printing goes ahead only once edits are saved or discarded; a cancelled or failed save stops
    // it.
    if (!maybeSave())
        return;
    auto *dialog = new PrintDialog(this);
    // The connection's context is the print dialog, so the link ends when that dialog is
    // destroyed.
    connect(dialog, &PrintDialog::reportTypeSelected, dialog,
            [this](ReportList::ReportType type, bool printBackground, bool showPreview) {
                onReportTypeSelected(type, printBackground, showPreview);
            });
    dialog->show();
}

void AbstractEditDialog::onReportTypeSelected(ReportList::ReportType type, bool printBackground, bool showPreview)
{
    // The print request is sent only when confirmBlankType allows it for this report type and
    // record.
    if (DocumentsTable::confirmBlankType(type, recordId))
        emit documentPrint(type, recordId, printBackground, showPreview);
}

void AbstractEditDialog::close()
{
    if (!maybeSave())
        return;
    // The dialog is deleted later, and its destructor then rolls back whatever is still pending.
    hide();
    deleteLater();
}

void AbstractEditDialog::setEdited()
{
    edited = true;
    // The mark is removed before it is appended, so it appears only once however many edits are
    // made.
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
    // Escape is swallowed so that QDialog's own handling cannot close the dialog without going
    // through maybeSave.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void AbstractEditDialog::closeEvent(QCloseEvent *event)
{
    // The event is ignored so the window stays open; close() decides, through maybeSave, whether
    // it goes away.
    event->ignore();
    close();
}
