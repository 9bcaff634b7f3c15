/*
 * Turns command-line arguments into options and carries a run from start to end.
 * ParseRunnerOptions reads the arguments, handing presses and stored keys to smaller parsers, and
 * stops at the first problem with a message. BeginRun then sets up the data directory, lock, log,
 * random seeds and stored keys, in that order. RunHeadless ticks an engine until a limit, a quit
 * or a signal ends the loop, and EndRun saves, dumps and closes the store. The status is 2 when
 * BeginRun fails, 1 when the last save fails, and otherwise the finish hook's result, or 0 without
 * one.
 */
#include "engine/Runner.h"

#include "engine/Application.h"
#include "engine/DataLock.h"
#include "engine/DataPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

namespace engine {
namespace {
// The whole text must be the number. from_chars stops at the first character it cannot use, so
// "12x" ends short of the end and fails, though out is 12 by then. Empty text, a leading space or
// plus sign, and a value too large for T fail as well.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

// from_chars also reads "inf" and "nan", which the finite check turns away. Zero passes, so a
// caller that needs more than zero checks that itself.
bool ParseSeconds(const std::string& text, double& out) {
    return ParseNumber(text, out) && std::isfinite(out) && out >= 0;
}

// A quit asked by the system (Ctrl-C, a service manager's stop) ends a headless run cleanly.
std::atomic<int> stopSignal{0};
// Only stores the number, since little else is allowed inside a signal handler. The loop in
// RunHeadless reads it between frames and does the logging.
extern "C" void OnStopSignal(int sig) { stopSignal.store(sig); }

// The value of an entry from its type word and text ("int" + "12").
bool ParseTypedValue(const std::string& type, const std::string& text, PrefValue& out, std::string& why) {
    if (type == "int") {
        int v = 0;
        if (!ParseNumber(text, v)) {
            why = "'" + text + "' is not a whole number from " + std::to_string(INT_MIN) + " to " +
                  std::to_string(INT_MAX);
            return false;
        }
        // The type of the variable assigned decides which alternative the value holds, and
        // BeginRun later reads it back with std::get for that type.
        out = v;
    } else if (type == "float") {
        float v = 0;
        if (!ParseNumber(text, v) || !std::isfinite(v)) {
            why = "'" + text + "' is not a finite number";
            return false;
        }
        out = v;
    } else if (type == "string") {
        // Any text is a valid string, the empty one included, so KEY=string: stores an empty
        // value.
        out = text;
    } else {
        why = "the type must be int, float or string, not '" + type + "'";
        return false;
    }
    return true;
}
} // namespace

bool ParseScriptedPress(const std::string& text, ScriptedPress& out, std::string& error) {
    // The last @ splits the text, so a path may contain one itself: "a@b@2" is path "a@b" at 2
    // seconds. An @ at position 0 would leave no path.
    const std::size_t at = text.rfind('@');
    if (at == std::string::npos || at == 0) {
        error = "--press takes PATH@SECONDS or PATH@SECONDS+HOLD, not '" + text + "'";
        return false;
    }
    // Filled apart from out, so a refused press leaves the caller's value as it was.
    ScriptedPress p;
    p.path = text.substr(0, at);
    std::string when = text.substr(at + 1);
    std::string hold;
    // "1.5+0.2" becomes time "1.5" and hold "0.2". The first plus sign always starts the hold, so
    // an exponent has to go without one: 1e2 is read as a time, while 1e+2 splits into "1e" and
    // "2" and is refused.
    if (std::size_t plus = when.find('+'); plus != std::string::npos) {
        hold = when.substr(plus + 1);
        when.resize(plus);
        if (!ParseSeconds(hold, p.holdSeconds) || p.holdSeconds <= 0) {
            error = "--press: the hold in '" + text + "' must be a number of seconds above 0";
            return false;
        }
    }
    if (!ParseSeconds(when, p.atSeconds)) {
        error = "--press: the time in '" + text + "' must be a number of seconds >= 0";
        return false;
    }
    out = std::move(p);
    return true;
}

bool ParsePrefAssignment(const std::string& text, PrefEntry& out, std::string& error) {
    const std::size_t eq = text.find('=');
    // The colon is looked for only after the equals sign, so a key may contain colons and a value
    // may contain both signs: "a:b=string:x=1:2" is key "a:b", type "string", value "x=1:2".
    // Without an equals sign colon is npos too.
    const std::size_t colon = eq == std::string::npos ? eq : text.find(':', eq + 1);
    if (eq == std::string::npos || eq == 0 || colon == std::string::npos) {
        error = "--set-pref takes KEY=int:N, KEY=float:X or KEY=string:S, not '" + text + "'";
        return false;
    }
    PrefEntry e;
    e.key = text.substr(0, eq);
    std::string why;
    if (!ParseTypedValue(text.substr(eq + 1, colon - eq - 1), text.substr(colon + 1), e.value, why)) {
        error = "--set-pref " + text + ": " + why;
        return false;
    }
    out = std::move(e);
    return true;
}

bool ParsePrefsDump(const std::string& json, std::vector<PrefEntry>& out, std::string& error) {
    // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
    // check turns into an error message.
    nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_array()) {
        error = "not a JSON array of {key, type, value} entries";
        return false;
    }
    // Entries collect here and join out only after the last one has passed, so one bad entry
    // leaves out untouched.
    std::vector<PrefEntry> entries;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const nlohmann::json& item = doc[i];
        const std::string where = "entry " + std::to_string(i);
        if (!item.is_object() || !item.contains("key") || !item["key"].is_string() || !item.contains("type") ||
            !item["type"].is_string() || !item.contains("value")) {
            error = where + ": needs a string \"key\", a string \"type\" and a \"value\"";
            return false;
        }
        PrefEntry e;
        e.key = item["key"].get<std::string>();
        const std::string type = item["type"].get<std::string>();
        const nlohmann::json& v = item["value"];
        bool ok = false;
        // The JSON number has to be written as an integer: 5 passes, 5.0 does not. As a float,
        // both pass.
        if (type == "int" && v.is_number_integer()) {
            const auto n = v.get<std::int64_t>();
            if (n >= INT_MIN && n <= INT_MAX) {
                e.value = int(n);
                ok = true;
            }
        } else if (type == "float" && v.is_number()) {
            const double d = v.get<double>();
            // Checked as a double before narrowing: 1e39 is a finite double but lies beyond the
            // largest float, about 3.4e38.
            if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max())) {
                e.value = float(d);
                ok = true;
            }
        } else if (type == "string" && v.is_string()) {
            e.value = v.get<std::string>();
            ok = true;
        }
        if (!ok) {
            // The list of types is added only when the type word itself is unknown. For a known
            // type it is the value that does not fit.
            error = where + " (\"" + e.key + "\"): the value " + v.dump() + " is not a valid " + type +
                    (type == "int" || type == "float" || type == "string" ? "" : " (types are int, float, string)");
            return false;
        }
        entries.push_back(std::move(e));
    }
    // Appends, so entries from earlier options stay in front and keep their place in the order of
    // storing.
    out.insert(out.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    return true;
}

// Plain text kept by hand: an option added to ParseRunnerOptions does not appear here until it is
// written in as well.
std::string RunnerUsage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--seconds N | --frames N] [--data-dir DIR] [--seed S] [--scene NAME] [--dump-prefs]\n"
           "       [--press PATH@SECONDS[+HOLD]]... [--set-pref KEY=TYPE:VALUE]... [--load-prefs FILE]\n"
           "       [--screenshot PATH] [--stats] [--fps N] [--no-vsync] [--size WxH] [--fullscreen]\n"
           "  --headless     run without a window on a fixed frame step\n"
           "  --seconds N    stop after N seconds of game time\n"
           "  --frames N     stop after N frames\n"
           "  --data-dir DIR keep saves and logs in DIR (default: $XDG_DATA_HOME/petshop)\n"
           "  --seed S       make every random draw reproducible\n"
           "  --scene NAME   start in this scene instead of the first one\n"
           "  --dump-prefs   print every stored key, type and value as JSON at exit\n"
           "  --press PATH@SECONDS[+HOLD]  tap the UI element at PATH at that run time (held HOLD s);\n"
           "                 a tap that is refused or never made ends the run with status 3\n"
           "  --set-pref KEY=int:N|float:X|string:S  store this key before the first scene starts\n"
           "  --load-prefs FILE  store every key of FILE (what --dump-prefs prints) before the first scene\n"
           "  --screenshot PATH  write the last frame as PNG (with --frames: after N frames) and exit\n"
           "  --stats        print frame and UI timings at exit (window)\n"
           "  --fps N        cap the frame rate at N (0: no cap; default: the game's target)\n"
           "  --no-vsync     do not wait for the display between frames\n"
           "  --size WxH     window size in points (default 1280x720)\n"
           "  --fullscreen   start fullscreen (F11 toggles)\n";
}

// Goes through the arguments from left to right. Options that hold one value keep the last one
// given, while presses and stored keys add up. When this returns false, out may already hold the
// options read before the problem.
bool ParseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An option's value never starts with "--": that is the next option, and the value is missing.
        auto value = [&](std::string& v) {
            // rfind at position 0 tests only the start of the text. A single dash gets through, so
            // "--seconds -1" is told that the number must not be negative, not that a value is
            // missing.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                error = a + " needs a value";
                return false;
            }
            // Moves the loop's own index on, so the value is not read again as an option.
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            out.headless = true;
        } else if (a == "--dump-prefs") {
            out.dumpPrefs = true;
        } else if (a == "--help" || a == "-h") {
            out.help = true;
        } else if (a == "--seconds") {
            double s = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, s) || !std::isfinite(s) || s < 0) {
                error = "--seconds takes a non-negative number, not '" + v + "'";
                return false;
            }
            out.seconds = s;
        } else if (a == "--frames") {
            std::int64_t f = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, f) || f < 0) {
                error = "--frames takes a whole number >= 0, not '" + v + "'";
                return false;
            }
            out.frames = f;
        } else if (a == "--seed") {
            std::uint32_t s = 0;
            if (!value(v)) return false;
            // For an unsigned type from_chars takes no minus sign, so -1 is refused instead of
            // wrapping round.
            if (!ParseNumber(v, s)) {
                error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = s;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
            std::error_code ec;
            if (out.dataDir.empty()) {
                error = "--data-dir needs a directory name, not ''";
                return false;
            }
            // A directory that does not exist yet is accepted. The overloads taking an error code
            // report a failed lookup as false instead of throwing.
            if (std::filesystem::exists(out.dataDir, ec) && !std::filesystem::is_directory(out.dataDir, ec)) {
                error = "--data-dir '" + out.dataDir + "' is a file, not a directory";
                return false;
            }
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
            if (out.scene.empty()) {
                error = "--scene needs a scene name, not ''";
                return false;
            }
        } else if (a == "--press") {
            ScriptedPress p;
            if (!value(v) || !ParseScriptedPress(v, p, error)) return false;
            out.presses.push_back(std::move(p));
        } else if (a == "--set-pref") {
            PrefEntry e;
            if (!value(v) || !ParsePrefAssignment(v, e, error)) return false;
            out.prefsToSet.push_back(std::move(e));
        } else if (a == "--load-prefs") {
            if (!value(v)) return false;
            // The file is read while the arguments are parsed, and its entries take this option's
            // place among the --set-pref ones. BeginRun stores them in that order, so for a key
            // given twice the later one stays.
            std::ifstream file(v, std::ios::binary);
            std::ostringstream text;
            if (file) text << file.rdbuf();
            // On some systems a directory can be opened like a file, hence the separate test. An
            // empty file gets past this and is refused by ParsePrefsDump, since it holds no JSON
            // array.
            if (!file || std::filesystem::is_directory(v)) {
                error = "--load-prefs: cannot read '" + v + "'";
                return false;
            }
            std::string why;
            if (!ParsePrefsDump(text.str(), out.prefsToSet, why)) {
                error = "--load-prefs " + v + ": " + why;
                return false;
            }
        } else if (a == "--screenshot") {
            if (!value(out.screenshot)) return false;
            if (out.screenshot.empty()) {
                error = "--screenshot needs a file name";
                return false;
            }
        } else if (a == "--stats") {
            out.stats = true;
        } else if (a == "--no-vsync") {
            out.vsync = false;
        } else if (a == "--fullscreen") {
            out.fullscreen = true;
        } else if (a == "--fps") {
            int f = 0;
            if (!value(v)) return false;
            if (!ParseNumber(v, f) || f < 0 || f > 1000) {
                error = "--fps takes a whole number from 0 to 1000, not '" + v + "'";
                return false;
            }
            out.fps = f;
        } else if (a == "--size") {
            if (!value(v)) return false;
            // Split at the first x: "800x600" gives 800 and 600. In "800x600x2" the second part is
            // "600x2", which ParseNumber refuses because it does not end with the number.
            std::size_t x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), w) || !ParseNumber(v.substr(x + 1), h) ||
                w < 64 || h < 64 || w > 16384 || h > 16384) {
                error = "--size takes WIDTHxHEIGHT from 64x64 to 16384x16384, not '" + v + "'";
                return false;
            }
            out.width = w;
            out.height = h;
        } else {
            error = "unknown option '" + a + "'";
            return false;
        }
    }
    // Checked after the loop, so the order of the options makes no difference.
    if (out.seconds && out.frames) {
        error = "--seconds and --frames both bound the run; give one";
        return false;
    }
    if (out.headless && !out.screenshot.empty()) {
        error = "--screenshot needs a window; drop --headless";
        return false;
    }
    return true;
}

bool BeginRun(const RunnerOptions& options, bool headless) {
    // Comes first because the log and store paths below are asked of DataPaths. The lock is taken
    // before either is used, so a second copy that is turned away has not touched them.
    if (!options.dataDir.empty()) DataPaths::SetOverride(options.dataDir);
    // A second copy on the same saves would overwrite the first one's progress: it does not start.
    std::string lockError;
    if (!DataLock::AcquireForProcess(lockError)) return false;
    Log::SetFile(DataPaths::File("petshop.log").string());
    Application::SetHeadless(headless);
    if (options.seed) {
        Random::InitState(*options.seed);
        // Every "new generator" draws its seed from one seeded stream, so whole runs repeat.
        auto stream = std::make_shared<std::mt19937>(*options.seed ^ 0x9e3779b9u);
        // The shared pointer makes every copy of this function draw from the same stream, where
        // copies owning a generator would each repeat the same seeds. The number XORed into the
        // seed above keeps this stream's seed different from the shared generator's.
        Random::SetNewGeneratorSeeds([stream] { return std::uint32_t((*stream)()); });
    }
    // Checked before the store is opened, so a mistyped scene name ends the run without touching
    // the stored keys.
    if (!SceneManager::Exists(options.scene)) {
        Log::Error(Str("no scene named '", options.scene, "'"));
        return false;
    }
    // A store this build cannot take is never started on, so it is never overwritten.
    PlayerPrefs::Open(DataPaths::File("prefs.db"));
    if (PlayerPrefs::state() == PlayerPrefs::State::Refused) {
        Log::Error(PlayerPrefs::lastOpenError());
        PlayerPrefs::Close(false);
        return false;
    }
    if (!options.prefsToSet.empty()) {
        // Stored and saved before RunHeadless makes its engine, so the first scene already finds
        // these keys. A failed save ends the start here, before a scene could run without them.
        for (const PrefEntry& e : options.prefsToSet) {
            switch (e.Type()) {
            case PrefType::Int: PlayerPrefs::SetInt(e.key, std::get<int>(e.value)); break;
            case PrefType::Float: PlayerPrefs::SetFloat(e.key, std::get<float>(e.value)); break;
            case PrefType::String: PlayerPrefs::SetString(e.key, std::get<std::string>(e.value)); break;
            }
        }
        if (!PlayerPrefs::Save()) {
            Log::Error(Str("could not store the ", options.prefsToSet.size(), " key(s) given on the command line"));
            return false;
        }
        Log::Info(Str("stored ", options.prefsToSet.size(), " key(s) given on the command line"));
    }
    return true;
}

int EndRun(const RunnerOptions& options, int code) {
    // A clean exit writes what is still held in memory, as the engine always does.
    if (!PlayerPrefs::Save()) code = 1;
    // Printed while the store is still open, and even when the save above failed.
    if (options.dumpPrefs) std::printf("%s\n", PlayerPrefs::DumpJson().c_str());
    PlayerPrefs::Close();
    Log::SetFile("");
    return code;
}

int RunHeadless(const RunnerOptions& options) {
    if (!BeginRun(options, true)) return 2;
    int code = 0;
    {
        // The engine lives in this inner block so that it is destroyed before EndRun: keys set
        // while it shuts down can still be saved.
        Engine engine;
        Log::Info(Str("headless run of '", options.scene, "', data in ", DataPaths::Directory().string()));
        engine.LoadSceneNow(options.scene);
        // Cleared before the handlers go in, so a signal left from an earlier run does not end
        // this one, and one that arrives right after they are installed is not wiped out.
        stopSignal.store(0);
        auto oldInt = std::signal(SIGINT, OnStopSignal);
        auto oldTerm = std::signal(SIGTERM, OnStopSignal);
        std::int64_t frames = 0;
        // -1 stands for no limit, which leaves 0 as a real limit that ends the run before its
        // first frame.
        const double limitSeconds = options.seconds.value_or(-1.0);
        while (!engine.quitRequested()) {
            // The limits are tested before the tick, so --frames 0 runs no frame and --frames 3
            // runs exactly three unless something ends the run sooner.
            if (options.frames && frames >= *options.frames) break;
            // Added-up steps can fall just short of the limit: ten steps of 0.1 in doubles make
            // 0.9999999999999999, and without the slack a limit of 1 second would take an eleventh
            // frame.
            if (limitSeconds >= 0 && engine.time().unscaledTime >= limitSeconds - 1e-9) break;
            if (int sig = stopSignal.load()) {
                Log::Info(Str("stopping on signal ", sig));
                break;
            }
            // Called before the tick, so the hook gets the time reached by the previous frame and
            // what it does is in place for the coming one.
            if (options.betweenFrames) options.betweenFrames(engine, engine.time().unscaledTime);
            engine.Tick(options.frameStep);
            ++frames;
        }
        // The previous handlers go back as soon as the loop ends, so a later signal is treated as
        // it was before the run.
        std::signal(SIGINT, oldInt);
        std::signal(SIGTERM, oldTerm);
        Log::Info(Str("stopped after ", frames, " frames, ", engine.time().unscaledTime, " s"));
        // Runs while the engine still exists. Its result becomes the exit status unless the save
        // in EndRun fails and replaces it with 1.
        if (options.finish) code = options.finish();
    }
    return EndRun(options, code);
}

} // namespace engine
