#include "referencesubstitution.h"

#include "reportpage.h"

#include "core/logging.h"

#include <QHash>

bool substituteReferences(const QString &text, const QString &opener, const ReferenceValue &valueOf,
                          const char *logLabel, QString &result)
{
    result = text;
    QHash<QString, int> uses;
    for (int substitutions = 0;; ++substitutions) {
        const int start = result.indexOf(opener);
        if (start < 0)
            return true;
        const int close = result.indexOf(QLatin1Char('}'));
        if (close < start + opener.size())
            return false;
        const QString name = result.mid(start + opener.size(), close - start - opener.size());
        // A value that holds its own reference, or values that refer to each other, would be
        // substituted for ever, and the markup they repeat costs the layout more with every level.
        if (substitutions >= ReportPage::maxSubstitutions
            || (substitutions > 0 && result.size() > ReportPage::maxSubstitutedLength)
            || ++uses[name] > ReportPage::maxSameReference) {
            zvWarning() << logLabel << " substitution stopped after " << substitutions << " references in "
                        << text.left(80);
            return true;
        }
        result.remove(start, close - start + 1);
        result.insert(start, valueOf(name));
    }
}
