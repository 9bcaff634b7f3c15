#pragma once
// The program around the engine: command-line options, data directory, preference store,
// the frame loop, and a clean exit that flushes the store.
#include "engine/PlayerPrefs.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Engine;

// A scripted tap: at `atSeconds` of run time the element at `path` is pressed, and released
// `holdSeconds` later (0: a click within the same frame).
struct ScriptedPress {
    std::string path;
    double atSeconds = 0;
    double holdSeconds = 0;
};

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
    // Taps to make, in the order given (--press).
    std::vector<ScriptedPress> presses;
    // Keys to write into the store before the first scene starts, in order (--load-prefs, --set-pref).
    std::vector<PrefEntry> prefsToSet;

    // Hooks the program fills in (the engine core knows no UI): run between frames, with the run
    // time about to start; and asked once the loop ends, before the store is flushed: a non-zero
    // answer becomes the exit status.
    std::function<void(Engine&, double runSeconds)> betweenFrames;
    std::function<int()> finish;
};

// Parses "PATH@SECONDS" or "PATH@SECONDS+HOLD"; false with a message otherwise.
bool ParseScriptedPress(const std::string& text, ScriptedPress& out, std::string& error);
// Parses "KEY=int:N", "KEY=float:X" or "KEY=string:S".
bool ParsePrefAssignment(const std::string& text, PrefEntry& out, std::string& error);
// Reads what --dump-prefs prints: [{"key": .., "type": "int|float|string", "value": ..}, ...].
bool ParsePrefsDump(const std::string& json, std::vector<PrefEntry>& out, std::string& error);

// Fills `out`; returns false with a message for an unknown option or a bad value. Files named by
// options (--load-prefs) are read here, so a bad one stops the run before anything is written.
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
