#ifndef DOCUMENTSTABLEABSTRACT_H
#define DOCUMENTSTABLEABSTRACT_H

#include "modules/DocumentsTableAbstract/documentrowsmodel.h"
#include "modules/DocumentsTableAbstract/filterlisttype.h"
#include "modules/DocumentsTableAbstract/myfiltermodel.h"
#include "print/reportlist.h"

#include <QList>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QTableView>
#include <QVector>

#include <functional>

class QAction;
class QSettings;

// The list of document records: a read-only sortable table with its context menu.
// Knows nothing of the concrete tables; a subclass binds it to them.
class DocumentsTableAbstract : public QTableView
{
    Q_OBJECT
public:
    explicit DocumentsTableAbstract(QWidget *parent = nullptr);
    ~DocumentsTableAbstract() override;

    static DocumentsTableAbstract *instance();

    // Each runs as one unit: on a failed statement nothing of it stays and false (or -1) comes back.
    virtual bool deleteRecords(QList<int> ids);
    virtual int copyRecord(int id);
    virtual bool copyDetails(int fromId, int toId);
    virtual bool checkBlanks(ReportList::ReportType type, QList<int> ids);
    virtual bool checkBlank(ReportList::ReportType type, int id) = 0;
    virtual void onTemplateForFillSelectedVirtual(int templateSqlId);
    // False when a statement failed; the base list knows no registry and fills nothing.
    virtual bool autoFillFrdoVirtual(int id);
    // The fill of one record during a run over a selection, which may prepare its work once.
    virtual std::function<bool(int)> autoFillFrdoRunVirtual();
    virtual void initModel();

    enum class AutoFillOutcome { Done, Cancelled, Failed };
    // The registry rows of the records in one unit, with progress over a long selection.
    AutoFillOutcome autoFillFrdoRecords(const QList<int> &ids);

    // The record with its detail rows in one unit; the new id, or -1 after telling the user.
    int copyRecordWithDetails(int id);

    // Ids of the rows the user sees, in the order shown.
    QList<int> visibleIds() const;
    // Ids of the selected rows the user sees, in selection order.
    QList<int> selectedVisibleIds() const;
    // Selected rows the filter leaves shown: "Выделить всё" also selects hidden ones.
    int selectedVisibleCount() const;
    void restoreColumnWidths(QSettings *settings, const QString &prefix);
    void saveColumnWidths(QSettings *settings, const QString &prefix);

    MyFilterModel *proxy() const;
    QMenu *contextMenu();
    QAction *addNewAction() const;
    QAction *copyAction() const;
    QAction *editAction() const;
    QAction *deleteAction() const;
    QAction *printAction() const;
    QAction *selectAllAction() const;
    QAction *fillFromTemplateAction() const;
    QAction *refreshAction() const;
    QAction *autoFillFrdoAction() const;

signals:
    void documentClicked(int sqlDocId);
    void documetsForFillSelected();
    void documentPrint(ReportList::ReportType type, int sqlDocId, bool printBackground, bool showPreview);
    void documentsPrint(ReportList::ReportType type, QList<int> sqlDocId, bool printBackground, bool showPreview);
    void unselect();
    void reselected();

public slots:
    void updateData();
    virtual void onFiltersChanged(FilterListType filterList) = 0;
    void onRowActivated(QModelIndex index);
    void provideContexMenu(QPoint pos);
    void onCopyRecordAction();
    void onEditAction();
    void onDeleteAction();
    void onPrintAction();
    void onSelectAllAction();
    void onFillFromTemplateAction();
    void onTemplateForFillSelected(int templateSqlId);
    void onAutoFillFrdoAction();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Shows exactly the rows marked true (by proxy row), touching only rows whose state changes.
    void showOnlyRows(const QVector<bool> &visible);
    // Shows every row in one step, whatever number were hidden.
    void showAllRows();
    // Around a move of the rows: meanwhile the row header keeps the state of each place, so that
    // only the places whose row changes state need touching afterwards.
    void holdRowHeaderInPlace();
    void releaseRowHeader();
    int idOfRow(int row) const;
    // (3, 5, 9): the ids as an SQL list.
    static QString idListText(const QList<int> &ids);
    // Fetches what the source still holds back, so every record is a row.
    void fetchAllRows();
    void clearSelectionAndNotify();
    bool confirm(const QString &text);
    void reportError(const QString &text);

    QPointer<DocumentRowsModel> sourceModel;
    QPointer<MyFilterModel> proxyModel;
    QList<int> idsForFill;
    // The criteria last applied; a reload applies them again.
    FilterListType currentFilter;

private:
    void onReloaded();
    void buildContextMenu();
    bool headerClickReleased(QMouseEvent *event);
    void releaseAfterDrag(QMouseEvent *event);
    bool execAll(const QStringList &statements);

    QMenu menu;
    QAction *actionAddNew = nullptr;
    QAction *actionCopyRecord = nullptr;
    QAction *actionEdit = nullptr;
    QAction *actionDelete = nullptr;
    QAction *actionPrint = nullptr;
    QAction *actionSelectAll = nullptr;
    QAction *actionFillFromTemplate = nullptr;
    QAction *actionRefresh = nullptr;
    QAction *actionAutoFillFrdo = nullptr;
    QPoint pressPosition;
    bool headerDragged = false;
    bool forwardingRelease = false;
    bool rowHeaderHeld = false;

    static DocumentsTableAbstract *lastConstructed;
};

#endif // DOCUMENTSTABLEABSTRACT_H
