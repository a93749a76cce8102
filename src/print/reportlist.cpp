/*
 * Holds the catalogue of blank types, with titles, template ids and the filler that feeds each
 * page, plus a lookup by type value. init builds both containers and the other functions only read
 * them, so they are empty until init has run.
 */
#include "print/reportlist.h"

#include "print/documentfeed.h"

namespace {
QList<ReportInfo> catalogue;
QMap<int, ReportInfo> catalogueByType;

const QString supplementFullTitle = QStringLiteral(
    "Бланк приложения к диплому о среднем профессиональном образовании/диплому о среднем "
    "профессиональном образовании с отличием (Приказ № 390 от 02.06.2022г.)");
}

void ReportList::init()
{
    // Print requests travel by signal, queued ones included.
    qRegisterMetaType<ReportList::ReportType>("ReportList::ReportType");
    catalogue = {
        {Diploma, QStringLiteral("Бланк диплома о среднем профессиональном образовании"), QStringLiteral("id120"),
         QStringLiteral("Бланк диплома о среднем профессиональном образовании (Приказ № 390 от 02.06.2022г.)"),
         documentFeed},
        {Supplement, QStringLiteral("Бланк приложения к диплому о среднем профессиональном образовании"),
         QStringLiteral("id121"), supplementFullTitle, documentFeed},
        {SupplementTwoSheets,
         QStringLiteral("Бланк приложения к диплому о среднем профессиональном образовании 2 листа"),
         QStringLiteral("id121double"), supplementFullTitle + QStringLiteral("\nДва экземпляра бланка!"),
         documentFeed},
        {DiplomaWithHonours, QStringLiteral("Бланк диплома о среднем профессиональном образовании с отличием"),
         QStringLiteral("id124"),
         QStringLiteral("Бланк диплома о среднем профессиональном образовании с отличием "
                        "(Приказ № 390 от 02.06.2022г.)"),
         documentFeed},
    };
    // Cleared first so a repeated init keeps no entry of a type no longer listed.
    catalogueByType.clear();
    for (const ReportInfo &info : qAsConst(catalogue))
        catalogueByType.insert(info.type, info);
}

const ReportInfo *ReportList::find(int type)
{
    const auto it = catalogueByType.constFind(type);
    // The pointer refers into catalogueByType and stays valid until init runs again.
    return it == catalogueByType.constEnd() ? nullptr : &it.value();
}

const QList<ReportInfo> &ReportList::entries()
{
    return catalogue;
}

const QMap<int, ReportInfo> &ReportList::byType()
{
    return catalogueByType;
}
