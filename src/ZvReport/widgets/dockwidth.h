#ifndef DOCKWIDTH_H
#define DOCKWIDTH_H

class QTableWidget;

// The designer's docks are tables of two columns. A dock wide enough for its two columns and no
// wider leaves the rest of the window to the page; no dock is narrower than 200 or wider than 400.
int dockWidthForTable(const QTableWidget *table, int firstColumn, int secondColumn, int margins);

#endif // DOCKWIDTH_H
