#ifndef LISTSHOWN_H
#define LISTSHOWN_H

class DocumentsTable;

// Runs the window's events until the clerk sees what was asked of the list: a reload read in steps
// is shown, and a sort that waits for its ranks has put the rows in order.
void waitUntilListShown(DocumentsTable *table);

#endif // LISTSHOWN_H
