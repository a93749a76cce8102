// The benchmark program: its own settings, home and temporary folders, a QApplication, then every
// benchmark registered by the bench/*.cpp files.
#include "benchdatabase.h"

#include <QApplication>
#include <QLoggingCategory>

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    BenchDatabase::isolateFolders();
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("VuDadavaza"));
    QCoreApplication::setApplicationName(QStringLiteral("Zvedoc"));
    // The program's diagnostic lines would bury the results.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    BenchDatabase::close();
    return 0;
}
