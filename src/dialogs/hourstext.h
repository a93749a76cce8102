#ifndef HOURSTEXT_H
#define HOURSTEXT_H

#include <QString>

// Hours as users type and older files store them: "36,5" and "36.5" alike; anything else is 0.
double hoursFromText(const QString &text);

#endif // HOURSTEXT_H
