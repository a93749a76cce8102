#ifndef WITHFLOOR_H
#define WITHFLOOR_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

// Registers a benchmark of the program and its floor (the least any program must do for the same
// work) one after the other for every set of arguments, so that each result is printed right
// above its floor's ("<name>_floor"). `configure` sets the unit, iterations and the like on both.
using BenchFunction = void (*)(benchmark::State &);
using BenchConfiguration = std::function<void(benchmark::internal::Benchmark *)>;

bool registerWithFloor(const char *name, BenchFunction program, BenchFunction floor,
                       const std::vector<std::vector<int64_t>> &argumentSets, const BenchConfiguration &configure);

#endif // WITHFLOOR_H
