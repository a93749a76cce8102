#ifndef HOURSTEXT_H
#define HOURSTEXT_H

#include <QString>

class QObject;
class QValidator;

// Hours as users type and older files store them: "36,5" and "36.5" alike; anything else, and a
// value too large to count with, is 0.
double hoursFromText(const QString &text);

// What an hours field takes: up to five digits and two decimals, after a comma or a point.
QValidator *newHoursValidator(QObject *parent);

#endif // HOURSTEXT_H
