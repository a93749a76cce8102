/*
 * Only the shown text is made here: a date, with its time when withTime was set; the locale goes
 * unused.
 */
#include "modules/DocumentsTableAbstract/storeddatedelegate.h"

#include "core/dateparsing.h"

StoredDateDelegate::StoredDateDelegate(bool withTime, QObject *parent)
    : QStyledItemDelegate(parent), withTime(withTime)
{
}

QString StoredDateDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return withTime ? storedDateTimeText(value) : storedDateText(value);
}
