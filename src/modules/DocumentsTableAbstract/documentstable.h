#ifndef DOCUMENTSTABLE_H
#define DOCUMENTSTABLE_H

#include "modules/DocumentsTableAbstract/documentstableabstract.h"
#include "modules/DocumentsTableAbstract/listsearch.h"

#include <QDate>
#include <QString>
#include <QVector>

// The document list over ViewSpoDocuments, with the module tables and the blank check.
class DocumentsTable : public DocumentsTableAbstract
{
    Q_OBJECT
public:
    explicit DocumentsTable(QWidget *parent = nullptr);

    // Asks the user when a diploma blank does not match the record's honours.
    static bool confirmBlankType(ReportList::ReportType type, int sqlDocId);
    // The registry row of document id filled from the document; false when a statement failed.
    static bool autoFillFrdo(int id);

    bool deleteRecords(QList<int> ids) override;
    int copyRecord(int id) override;
    bool copyDetails(int fromId, int toId) override;
    bool checkBlank(ReportList::ReportType type, int id) override;
    bool autoFillFrdoVirtual(int id) override;
    std::function<bool(int)> autoFillFrdoRunVirtual() override;
    void initModel() override;

public slots:
    void onFiltersChanged(FilterListType filterList) override;

private:
    // Shows the rows that meet the criteria; the selection stays.
    void applyCriteria(const FilterListType &filterList);
    // After a sort: each record keeps the state the criteria gave it, without matching again.
    void showMatchedRowsInViewOrder();
    const QVector<QDate> &issueDates();
    void forgetMatchData();
    void startFoldingTexts();
    bool copyModules(int fromId, int toId);

    // What the filter compares: the texts folded after each read, the dates read when first needed.
    ListSearch texts;
    QVector<QDate> issued;
    // By source row: whether the current criteria show the record.
    QVector<bool> matched;
};

#endif // DOCUMENTSTABLE_H
