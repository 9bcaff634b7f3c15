// The main of every Google Benchmark program here: the usual table, and after each run its figures
// as one JSON line (bench/JsonLine.h).
#include "bench/JsonLine.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class JsonLineReporter : public benchmark::ConsoleReporter {
public:
    explicit JsonLineReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string unit = benchmark::GetTimeUnitString(run.time_unit);
            if (run.error_occurred) {
                bench::PrintJsonLine(GetOutputStream(), run.benchmark_name(), unit, {}, run.error_message);
                continue;
            }
            bench::Figures figures = {{"iterations", double(run.iterations)},
                                      {"real_time", run.GetAdjustedRealTime()},
                                      {"cpu_time", run.GetAdjustedCPUTime()}};
            for (const auto& [name, counter] : run.counters) figures.emplace_back(name, counter.value);
            bench::PrintJsonLine(GetOutputStream(), run.benchmark_name(), unit, figures);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // Another --benchmark_format asked for: that reporter alone, as Google Benchmark does it.
    bool console = true, colour = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0) console = std::strcmp(argv[i] + 19, "console") == 0;
        colour = colour || std::strcmp(argv[i], "--benchmark_color=true") == 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (console) {
        using enum benchmark::ConsoleReporter::OutputOptions;
        // Colour codes would sit in front of the JSON lines: plain text unless asked for.
        JsonLineReporter reporter(colour ? OO_ColorTabular : OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
