#pragma once
// The program around the engine: command-line options, data directory, preference store,
// the frame loop, and a clean exit that flushes the store.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace engine {

struct RunnerOptions {
    bool headless = false;
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    std::string dataDir;
    std::optional<std::uint32_t> seed;
    std::string scene;
    bool dumpPrefs = false;
    float frameStep = 1.0f / 60.0f; // headless runs advance by exactly this much per frame
    bool help = false;
    // Windowed runs only.
    std::string screenshot; // write the last frame here as PNG, then exit
    bool stats = false;     // print frame timings at exit
    std::optional<int> fps; // frame limiter; 0: unlimited (vsync still applies unless --no-vsync)
    bool vsync = true;
    int width = 1280, height = 720;
    bool fullscreen = false;
};

// Fills `out`; returns false with a message for an unknown option or a bad value.
bool ParseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error);
std::string RunnerUsage(const std::string& program);

// Runs the scene headless until the frame or time budget is spent (or the game quits).
// Returns the process exit code.
int RunHeadless(const RunnerOptions& options);

// What every run does first: data directory, log file, headless flag, seeded randomness.
// False (logged) when the scene does not exist.
bool BeginRun(const RunnerOptions& options, bool headless);
// The clean exit every run ends with: flushes the preference store (and dumps it when asked)
// and closes the log. Returns `code`, or 1 when the flush failed.
int EndRun(const RunnerOptions& options, int code);

} // namespace engine
