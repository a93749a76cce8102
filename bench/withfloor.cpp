/*
 * Registers, for each argument set in turn, the program and then its floor under name and name
 * plus "_floor", both passed through configure; it always returns true.
 */
#include "withfloor.h"

#include <string>

bool registerWithFloor(const char *name, BenchFunction program, BenchFunction floor,
                       const std::vector<std::vector<int64_t>> &argumentSets, const BenchConfiguration &configure)
{
    const std::string floorName = std::string(name) + "_floor";
    for (const std::vector<int64_t> &arguments : argumentSets) {
        configure(benchmark::RegisterBenchmark(name, program)->Args(arguments));
        configure(benchmark::RegisterBenchmark(floorName.c_str(), floor)->Args(arguments));
    }
    return true;
}
