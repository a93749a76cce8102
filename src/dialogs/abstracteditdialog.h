#ifndef ABSTRACTEDITDIALOG_H
#define ABSTRACTEDITDIALOG_H

#include "dialogs/recordsnapshot.h"
#include "print/reportlist.h"

#include <QDialog>
#include <QString>

class QCloseEvent;
class QKeyEvent;
class QSqlQuery;

// Base of the dialogs that edit one document record in place. The dialog holds a transaction on
// the default connection for its whole life, so everything the user changes (detail rows that
// tables write at once included) is committed by a save or thrown away by a discard or a close.
// Unsaved changes show as " *" at the end of the title.
class AbstractEditDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AbstractEditDialog(QWidget *parent);
    ~AbstractEditDialog() override;

    // Reads record id into the form; false when there is no such record.
    virtual bool loadSql(int id) = 0;

    // True when the caller may go on: nothing pending, or the user saved or discarded it.
    bool maybeSave();

    int editedRecordId() const;
    bool hasUnsavedChanges() const;

    // Rows the database threw away and could not take back are held in the window until it can.
    // Anything that writes rows first writes them back: false (the user told why) while it cannot.
    bool writeBackHeldRows();
    bool isHoldingRows() const;
    // Called before a row is written at once: what the transaction holds then, for the caller to add
    // that write to. Should SQLite throw the transaction away, the window keeps it.
    RecordSnapshot &workBeforeWrite();

signals:
    void documentsUpdated();
    void documentPrint(ReportList::ReportType type, int sqlDocId, bool printBackground, bool showPreview);

public slots:
    virtual bool save();
    virtual void print();
    virtual void close();
    void setEdited();
    void setUnedited();
    void clearForms();

protected:
    virtual void connectChangeSignals();
    // Write the form into record recordId; insertSql creates the record first and sets recordId.
    // Both return false on failure, with the reason given to setFailure (or to execSql).
    virtual bool updateSql() = 0;
    virtual bool insertSql();
    // Shows its own message and returns false to stop a save.
    virtual bool validate();
    // Brings what the dialog shows of the rows it writes at once (detail tables) in line with the
    // database, after SQLite threw away or the frame wrote back what it held. Base: nothing.
    virtual void showStoredRows();
    // Shows the rows held in place of the stored ones; true when it shows rows that cannot be edited
    // until they are written back. Base: shows nothing, false.
    virtual bool showHeldRows(const RecordSnapshot &held);
    const RecordSnapshot &heldRows() const;

    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Database::exec that keeps the statement's error as the reason of a failed save.
    bool execSql(QSqlQuery &query);
    void setFailure(const QString &reason);

    int recordId = -1;
    bool edited = false;

private:
    bool writeRecord();
    bool commitAndBeginAgain();
    void keepUnsavedWork(const RecordSnapshot &unsaved);
    void holdRows(const RecordSnapshot &unsaved);
    void dropHeldRows();
    void onTransactionLost();
    void discardChanges();
    void reportSaveFailure(const QString &consequence);
    void onReportTypeSelected(ReportList::ReportType type, bool printBackground, bool showPreview);

    QString failureText;
    RecordSnapshot held;
    bool holding = false;
    RecordSnapshot writtenSinceSave;
    QString heldNotice;
};

#endif // ABSTRACTEDITDIALOG_H
