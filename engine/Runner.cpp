#include "engine/Runner.h"

#include "engine/Application.h"
#include "engine/DataPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>

namespace engine {
namespace {
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}
} // namespace

std::string RunnerUsage(const std::string& program) {
    return "usage: " + program +
           " [--headless] [--seconds N | --frames N] [--data-dir DIR] [--seed S] [--scene NAME] [--dump-prefs]\n"
           "       [--screenshot PATH] [--stats] [--fps N] [--no-vsync] [--size WxH] [--fullscreen]\n"
           "  --headless     run without a window on a fixed frame step\n"
           "  --seconds N    stop after N seconds of game time\n"
           "  --frames N     stop after N frames\n"
           "  --data-dir DIR keep saves and logs in DIR (default: $XDG_DATA_HOME/petshop)\n"
           "  --seed S       make every random draw reproducible\n"
           "  --scene NAME   start in this scene instead of the first one\n"
           "  --dump-prefs   print every stored key, type and value as JSON at exit\n"
           "  --screenshot PATH  write the last frame as PNG (with --frames: after N frames) and exit\n"
           "  --stats        print frame and UI timings at exit (window)\n"
           "  --fps N        cap the frame rate at N (0: no cap; default: the game's target)\n"
           "  --no-vsync     do not wait for the display between frames\n"
           "  --size WxH     window size in points (default 1280x720)\n"
           "  --fullscreen   start fullscreen (F11 toggles)\n";
}

bool ParseRunnerOptions(const std::vector<std::string>& args, RunnerOptions& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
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
            if (!ParseNumber(v, s)) {
                error = "--seed takes a whole number from 0 to 4294967295, not '" + v + "'";
                return false;
            }
            out.seed = s;
        } else if (a == "--data-dir") {
            if (!value(out.dataDir)) return false;
        } else if (a == "--scene") {
            if (!value(out.scene)) return false;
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
    if (out.headless && !out.screenshot.empty()) {
        error = "--screenshot needs a window; drop --headless";
        return false;
    }
    return true;
}

bool BeginRun(const RunnerOptions& options, bool headless) {
    if (!options.dataDir.empty()) DataPaths::SetOverride(options.dataDir);
    Log::SetFile(DataPaths::File("petshop.log").string());
    Application::SetHeadless(headless);
    if (options.seed) {
        Random::InitState(*options.seed);
        // Every "new generator" draws its seed from one seeded stream, so whole runs repeat.
        auto stream = std::make_shared<std::mt19937>(*options.seed ^ 0x9e3779b9u);
        Random::SetNewGeneratorSeeds([stream] { return std::uint32_t((*stream)()); });
    }
    if (!SceneManager::Exists(options.scene)) {
        Log::Error(Str("no scene named '", options.scene, "'"));
        return false;
    }
    return true;
}

int EndRun(const RunnerOptions& options, int code) {
    // A clean exit writes what is still held in memory, as the engine always does.
    if (!PlayerPrefs::Save()) code = 1;
    if (options.dumpPrefs) std::printf("%s\n", PlayerPrefs::DumpJson().c_str());
    PlayerPrefs::Close();
    Log::SetFile("");
    return code;
}

int RunHeadless(const RunnerOptions& options) {
    if (!BeginRun(options, true)) return 2;
    {
        Engine engine;
        Log::Info(Str("headless run of '", options.scene, "', data in ", DataPaths::Directory().string()));
        engine.LoadSceneNow(options.scene);
        std::int64_t frames = 0;
        const double limitSeconds = options.seconds.value_or(-1.0);
        while (!engine.quitRequested()) {
            if (options.frames && frames >= *options.frames) break;
            if (limitSeconds >= 0 && engine.time().unscaledTime >= limitSeconds - 1e-9) break;
            engine.Tick(options.frameStep);
            ++frames;
        }
        Log::Info(Str("stopped after ", frames, " frames, ", engine.time().unscaledTime, " s"));
    }
    return EndRun(options, 0);
}

} // namespace engine
