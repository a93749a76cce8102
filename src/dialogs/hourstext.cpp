/*
 * Turns hours text into a number and builds the validator that limits what an hours field accepts.
 */
#include "dialogs/hourstext.h"

#include <QLocale>
#include <QRegularExpressionValidator>

#include <cmath>

double hoursFromText(const QString &text)
{
    bool ok = false;
    // The comma becomes a point, so "36,5" reads as 36.5, and the C locale keeps the point as the
    // decimal sign on every system.
    const double hours = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed(), &ok);
    return ok && std::isfinite(hours) ? hours : 0.0;
}

QValidator *newHoursValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\d{0,5}([.,]\\d{0,2})?$")), parent);
}
