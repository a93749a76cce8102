/*
 * Blocks in the event loop until the documents list has finished a stepwise reload and any sort
 * waiting for its ranks, so a timing includes the list being shown.
 */
#include "listshown.h"

#include "modules/DocumentsTableAbstract/documentrowsmodel.h"
#include "modules/DocumentsTableAbstract/documentstable.h"
#include "modules/DocumentsTableAbstract/myfiltermodel.h"

#include <QApplication>
#include <QEventLoop>

void waitUntilListShown(DocumentsTable *table)
{
    // The proxy's source must be a DocumentRowsModel, since static_cast does not check it.
    const auto *rows = static_cast<DocumentRowsModel *>(table->proxy()->sourceModel());
    QApplication::processEvents();
    // WaitForMoreEvents sleeps until the next event arrives instead of spinning.
    while (rows->isReadingInSteps() || table->proxy()->awaitsRanks())
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
