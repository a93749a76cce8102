#ifndef WARNAGAIN_H
#define WARNAGAIN_H

class QCheckBox;
class QMessageBox;

// Puts "Больше не предупреждать" into a warning box. *askAgain follows the box's state while it
// is shown: ticking switches the warning off at once, unticking switches it back on, so what the
// user leaves ticked when the box closes is what holds (also when the box is answered "No").
QCheckBox *addWarnAgainCheckBox(QMessageBox *box, bool *askAgain);

#endif // WARNAGAIN_H
