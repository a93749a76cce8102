#include "ZvReport/widgets/dockwidth.h"

#include <QStyle>
#include <QTableWidget>

namespace {
const int narrowestDock = 200;
const int widestDock = 400;
}

int dockWidthForTable(const QTableWidget *table, int firstColumn, int secondColumn, int margins)
{
    const QStyle *style = table->style();
    // Each cell keeps a text margin on both sides; the scroll bar is counted for a short window.
    const int cellMargins = 2 * 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int width = firstColumn + secondColumn + 2 * cellMargins + 2 * table->frameWidth()
                      + style->pixelMetric(QStyle::PM_ScrollBarExtent) + margins;
    return qBound(narrowestDock, width, widestDock);
}
