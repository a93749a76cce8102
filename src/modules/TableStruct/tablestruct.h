#ifndef TABLESTRUCT_H
#define TABLESTRUCT_H

#include <QAbstractItemView>
#include <QList>
#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

class AdditionalEditDialog;
class QPushButton;
class QSqlRecord;
class QSqlTableModel;
class QTableView;

// Binds a detail table's view to the shared model of its table: the Add, Delete,
// Delete all, Up and Down buttons, and the editors of its columns. Every change
// is written at once, inside whatever transaction the dialog holds; rows the database threw away
// and could not take back are shown, not editable, until the dialog writes them back.
class TableStruct : public QObject
{
    Q_OBJECT
public:
    TableStruct(QTableView *view, const QString &tableName, QObject *parent);
    ~TableStruct() override;

    void setAddButton(QPushButton *button);
    void setDeleteButton(QPushButton *button);
    void setDeleteAllButton(QPushButton *button);
    void setUpButton(QPushButton *button);
    void setDownButton(QPushButton *button);

    void setDelegates();
    void openPersistentEditors();

    // Rows the database could not take back, shown over the stored ones as unsaved ("*" added,
    // "!" removed); nothing can be edited here until they are written.
    void showHeldRows(const QList<QSqlRecord> &rows);
    // Every change is written at once again; the caller selects what is stored.
    void endHeldRows();

    // Name column: DMDetails keeps its module id before the name.
    int nameColumn() const;

    QString tableName;
    QPointer<QTableView> view;
    QPointer<QSqlTableModel> model;
    int rateColumn = -1;
    int rateOptions = 0;
    int digitsColumn = -1;
    int digitsOrXColumn = -1;
    QList<int> hoursColumns;
    AdditionalEditDialog *dialog = nullptr;
    QPushButton *addButton = nullptr;
    QPushButton *deleteButton = nullptr;
    QPushButton *deleteAllButton = nullptr;
    QPushButton *downButton = nullptr;
    QPushButton *upButton = nullptr;

public slots:
    void onAdd();
    void onDelete();
    void onDeleteAll();
    void onCurrentChanged(const QModelIndex &current, const QModelIndex &previous);
    void onUp();
    void onDown();

private:
    void attachButton(QPushButton *button, void (TableStruct::*slot)());
    void rememberWorkBeforeWrites();
    void resizeHeader();
    void refresh();
    void announceNoCurrentCell();
    bool confirm(const QString &text) const;
    int documentId() const;
    bool rowBelongsToDocument(int row) const;
    void moveCurrentRow(int step);
    bool writeBackHeldRows();
    void closePersistentEditors();
    void showRows(const QList<QSqlRecord> &rows);
    qlonglong keyAt(int row) const;

    bool held = false;
    QAbstractItemView::EditTriggers editTriggersWhenWritable;
};

#endif // TABLESTRUCT_H
