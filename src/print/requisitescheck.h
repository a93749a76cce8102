#ifndef REQUISITESCHECK_H
#define REQUISITESCHECK_H

#include <QStringList>

class ReportPage;

// The organisation's requisites ("Настройки") a blank prints: a blank printed without them is a
// controlled form spoilt, so before printing the user hears which of them are empty.
namespace RequisitesCheck {

enum Answer { Print, OpenSettings, Cancel };

// The captions, as "Настройки" shows them, of the requisites the page's fields print and that
// are empty (blanks alone count as empty), in the order of that dialog.
QStringList missing(const ReportPage &page);
// Print at once when nothing is missing; otherwise the user chooses.
Answer ask(const QStringList &missingCaptions);

}

#endif // REQUISITESCHECK_H
