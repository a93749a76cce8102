#ifndef PRINTCHOOSER_H
#define PRINTCHOOSER_H

#include "print/reportlist.h"

class QObject;

// Answers the blank chooser a command opened under owner, as the user would: picks the blank
// and presses the print button, without preview. False when no chooser is open or it offers no such blank.
namespace PrintChooser {

bool choose(QObject *owner, ReportList::ReportType type);

}

#endif // PRINTCHOOSER_H
