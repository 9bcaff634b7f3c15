#pragma once
// Every benchmark figure also goes out as one line of JSON, so that the runs of two builds can be
// put side by side (see README, "Benchmarks"):
//
//     {"bench":"BM_StarterStoreFrame/iterations:1200","unit":"us","real_time":19.8,"median_us":19.1}
//
// BenchMain.cpp prints one for every Google Benchmark run; a program with a main of its own
// prints its figures with PrintJsonLine.
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

using Figures = std::vector<std::pair<std::string, double>>;

// Strings go into the line as JSON strings; figures as numbers (non-finite ones as null).
void PrintJsonLine(std::ostream& out, std::string_view bench, std::string_view unit, const Figures& figures,
                   std::string_view error = {});

} // namespace bench
