// Stored dates and SNILS numbers come from old files and spreadsheets in any form.
#include "fuzzapplication.h"

#include "core/dateparsing.h"
#include "core/widgethelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzApplication::text(data, size);
    const QDate parsed = parseDate(text);
    if (parsed.isValid() && !variantToDate(QVariant(parsed)).isValid())
        abort();
    variantToDate(QVariant(text));
    bool isNumber = false;
    const double serial = text.toDouble(&isNumber);
    if (isNumber)
        variantToDate(QVariant(serial));
    const QString snils = formatSnils(text);
    if (snils.size() > text.size() + 8)
        abort();
    return 0;
}
