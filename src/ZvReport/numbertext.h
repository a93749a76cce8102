#ifndef NUMBERTEXT_H
#define NUMBERTEXT_H

#include <QString>

// A number typed into the designer: a decimal comma counts as a point. ok is
// false, and the result 0, for text that is no number.
double numberFromText(const QString &text, bool *ok = nullptr);

#endif // NUMBERTEXT_H
