/*
 * Turns stored values into dates and display text: variantToDate tries the variant's own date
 * before parseDate, and the text functions return the stored value unchanged when no date comes
 * out.
 */
#include "dateparsing.h"

#include <QDateTime>

QDate parseDate(const QString &text)
{
    // Each format below is a full parser run; an empty field is the common case in exports.
    if (text.trimmed().isEmpty())
        return QDate();
    bool isNumber = false;
    // Only a text that is wholly an integer counts as a serial; for example, 3 gives 1900-01-02.
    const int serial = text.toInt(&isNumber);
    if (isNumber) {
        // Spreadsheet serial day numbers: 2 is 1900-01-01.
        return QDate(1900, 1, 1).addDays(qint64(serial) - 2);
    }
    static const char *const formats[] = {"yyyy.MM.dd", "dd.MM.yyyy", "dd/MM/yyyy",
                                          "yyyy-MM-dd", "dd-MM-yyyy", "yyyy/MM/dd"};
    // The first format that yields a valid date wins, so 01/02/2020 is read day first, as 1
    // February.
    for (const char *format : formats) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return QDate();
}

QDate variantToDate(const QVariant &value)
{
    const QDate date = value.toDate();
    if (date.isValid())
        return date;
    return parseDate(value.toString());
}

QString storedDateText(const QVariant &stored)
{
    const QDate date = variantToDate(stored);
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : stored.toString();
}

QString storedDateTimeText(const QVariant &stored)
{
    QDateTime dateTime = stored.toDateTime();
    if (!dateTime.isValid())
        dateTime = QDateTime::fromString(stored.toString(), Qt::ISODateWithMs);
    return dateTime.isValid() ? dateTime.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) : stored.toString();
}
