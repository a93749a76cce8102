/*
 * Keeps the current product type in one file-scope variable, Undefined until setCurrentType is
 * called. It builds the program's display strings from fixed Russian text and the version
 * constants of the class.
 */
#include "producttypeinfo.h"

namespace {
// Shared by every caller of the static setter and getter.
std::uint32_t currentProductType = ProductTypeInfo::Undefined;
}

void ProductTypeInfo::setCurrentType(std::uint32_t type)
{
    currentProductType = type;
}

std::uint32_t ProductTypeInfo::currentType()
{
    return currentProductType;
}

QString ProductTypeInfo::appName()
{
    return QStringLiteral("Zvedoc");
}

QString ProductTypeInfo::title()
{
    return QStringLiteral("Велакс") + QStringLiteral(" для документов о среднем профессиональном образовании");
}

QString ProductTypeInfo::titleWithVersion()
{
    // With the constants as they stand, the title is followed by " v0.8.0".
    return QStringLiteral("%1 v%2.%3.%4").arg(title()).arg(versionMajor).arg(versionMinor).arg(versionPatch);
}

QString ProductTypeInfo::titleWithBuild()
{
    // Uses titleBuild, not logBuild: the title followed by " v0.8.0 build 1212" with the current
    // constants.
    return QStringLiteral("%1 v%2.%3.%4 build %5")
        .arg(title()).arg(versionMajor).arg(versionMinor).arg(versionPatch).arg(titleBuild);
}

QString ProductTypeInfo::versionString()
{
    // "0.8.0" with the current constants, with no title.
    return QStringLiteral("%1.%2.%3").arg(versionMajor).arg(versionMinor).arg(versionPatch);
}

QString ProductTypeInfo::description()
{
    return QStringLiteral(
        "Программный модуль заполнения бланков документов о среднем профессиональном образовании "
        "(далее - модуль) «Велакс для документов о среднем профессиональном образовании» представляет "
        "собой программное средство, предназначенное для использования в образовательных учреждениях. "
        "Модуль позволяет автоматизировать работу по заполнению документов об образовании. Средства "
        "ввода информации с клавиатуры специальным образом эргономически оптимизированы, для того, "
        "чтобы ручной ввод был минимальным по объёму и при этом максимально удобным для пользователя.");
}
