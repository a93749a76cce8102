/*
 * Trims the text and turns every comma into a point, so "1,5" gives 1.5; infinite or NaN results
 * count as failures.
 */
#include "ZvReport/numbertext.h"

#include <cmath>

double numberFromText(const QString &text, bool *ok)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool parsed = false;
    double value = normal.toDouble(&parsed);
    if (!parsed || !std::isfinite(value)) {
        parsed = false;
        value = 0.0;
    }
    if (ok)
        *ok = parsed;
    return value;
}
