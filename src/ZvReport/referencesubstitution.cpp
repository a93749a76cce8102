#include "referencesubstitution.h"

#include "reportpage.h"

#include "core/logging.h"

bool substituteReferences(const QString &text, const QString &opener, const ReferenceValue &valueOf,
                          const char *logLabel, QString &result)
{
    result = text;
    for (int substitutions = 0;; ++substitutions) {
        const int start = result.indexOf(opener);
        if (start < 0)
            return true;
        const int close = result.indexOf(QLatin1Char('}'));
        if (close < start + opener.size())
            return false;
        // A value that holds its own reference would be substituted for ever.
        if (substitutions >= ReportPage::maxSubstitutions
            || (substitutions > 0 && result.size() > ReportPage::maxSubstitutedLength)) {
            zvWarning() << logLabel << " substitution stopped after " << substitutions << " references in "
                        << text.left(80);
            return true;
        }
        const QString name = result.mid(start + opener.size(), close - start - opener.size());
        result.remove(start, close - start + 1);
        result.insert(start, valueOf(name));
    }
}
