#ifndef BLANKTYPECHECK_H
#define BLANKTYPECHECK_H

#include "print/reportlist.h"

// Asks before a diploma is printed on the blank of the other kind (with or without honours than
// the record says). True when printing may go on.
bool confirmBlankType(ReportList::ReportType type, int sqlDocId);

#endif // BLANKTYPECHECK_H
