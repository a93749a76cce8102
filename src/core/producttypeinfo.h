/*
 * Declares only static members: the product type's setter and getter, the name, title, version and
 * description strings, and the version and build numbers as compile-time constants, so no instance
 * is ever needed.
 */
#ifndef PRODUCTTYPEINFO_H
#define PRODUCTTYPEINFO_H

#include <QString>
#include <cstdint>

// What the running program calls itself.
class ProductTypeInfo
{
public:
    // Only Spo and Undefined are named; setCurrentType takes any 32-bit value.
    enum ProductType : std::uint32_t {
        Spo = 4,
        Undefined = 255
    };

    static void setCurrentType(std::uint32_t type);
    static std::uint32_t currentType();

    static QString appName();
    static QString title();
    static QString titleWithVersion();
    static QString titleWithBuild();
    static QString versionString();
    static QString description();

    static constexpr int versionMajor = 0;
    static constexpr int versionMinor = 8;
    static constexpr int versionPatch = 0;
    static constexpr int titleBuild = 1212;
    // A build number kept beside titleBuild; titleWithBuild shows titleBuild, not this one.
    static constexpr int logBuild = 1216;
};

#endif // PRODUCTTYPEINFO_H
