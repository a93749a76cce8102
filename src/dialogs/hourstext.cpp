#include "dialogs/hourstext.h"

#include <QLocale>

double hoursFromText(const QString &text)
{
    bool ok = false;
    const double hours = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), &ok);
    return ok ? hours : 0.0;
}
