// The store drawn in a window, timed frame by frame: run it under xvfb-run with Mesa's software
// renderer (LIBGL_ALWAYS_SOFTWARE=1), vsync off, no frame limiter. It prints its figures; nothing
// here asserts a timing.
//
//   petshop_window_bench [store|store-back|people|startup|scene:NAME|all] [--frames N] [--warmup N] [--size WxH]
//                        [--screenshots DIR] [--no-far-goods]
//
//   store    the busy store: 42 stocked fixtures, 20 boxes, the floor at its largest
//   store-back  the same store seen the other way, back along the racks
//   people   the first-run store (the two caged pets), open, with 30 customers sent in from the
//            street: 15 s are played undrawn before the measured frames, so they are about the
//            store; the player looks at the door and the counter from the back
//   startup  from starting the program to its first frame on screen (a fresh data directory,
//            then the same one again), for the loading scene and for the store started directly
//   scene:NAME  any scene as it starts (with --screenshots, frames to compare between builds)
//
// Each frame is split into the scripts (the tick without the drawing), the scene pass (CPU), the
// UI (building the draw lists and submitting the overlay) and GL (waiting for the rasteriser to
// finish, then presenting).
#include "bench/BenchStore.h"
#include "bench/JsonLine.h"
#include "engine/Application.h"
#include "engine/DataPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Runner.h"
#include "engine/WallClock.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Window.h"
#include "engine/render/WindowEvents.h"
#include "game/people/NPC.h"
#include "engine/model/ModelInstance.h"
#include "game/world/GameController.h"
#include "game/world/MobileInput/AimController.h"
#include "game/world/MobileInput/CharacterControl.h"
#include "game/world/PoolingObj.h"
#include "scenes/Scenes.h"

#include <SDL.h>
#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using engine::PrefEntry;

constexpr const char* kStoreScene = "FurlaneScene2";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU time of every thread of the process (the rasteriser's threads too), in milliseconds: what a
// frame costs whatever else the machine is doing.
double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct Settings {
    int frames = 300;
    int warmup = 60; // meshes, textures and glyphs are made in the first frames
    int width = 1280, height = 720;
    std::string screenshots; // a PNG of each scenario's last frame goes here when set
    bool farGoods = true;    // off: merged goods keep their sides however far (frames to compare)
};

double Mean(const std::vector<double>& v) {
    double s = 0;
    for (double x : v) s += x;
    return v.empty() ? 0.0 : s / double(v.size());
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
}

std::filesystem::path MakeTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "petshop-window-bench-XXXXXX").string();
    if (char* made = mkdtemp(tmpl.data())) return made;
    return {};
}

// The same date and hour on every run, so the sky and the day clock are the same.
void FixClock() {
    engine::WallClock::SetSource(
        std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
}

// Quiet and past the tutorial, as bench::BenchStore.
std::vector<PrefEntry> BaseKeys() { return {{"Tutorials", 1}, {"SaveNumberTut", 0}}; }

struct Scenario {
    std::string name;
    std::string scene = kStoreScene;
    std::vector<PrefEntry> keys;
    std::string what;                                     // printed with the figures
    std::function<void(engine::Engine&, int frame)> step; // before each frame's tick
    int undrawnFrames = 0; // played first without drawing, to get the scene going
};

struct Frames {
    std::vector<double> frame, scripts, scene, ui, gl, swap;
    double cpuMs = 0, mainCpuMs = 0; // all threads, and the main thread, over the measured frames
    engine::RenderFrameStats last;
    int customers = 0; // in the store at the end
    int figures = 0;   // animated models (people and pets) on active objects
};

// Opens the window, runs the scenario's scene for warm-up plus measured frames on a 1/60 s step
// and returns the measured frames.
std::optional<Frames> RunWindow(const Scenario& sc, const Settings& set) {
    std::filesystem::path dir = MakeTempDir();
    engine::RunnerOptions options;
    options.dataDir = dir.string();
    options.scene = sc.scene;
    options.prefsToSet = sc.keys;
    options.seed = 12345u; // the same customers, the same way, every run
    FixClock();
    if (!engine::BeginRun(options, false)) {
        std::fprintf(stderr, "%s: the run did not start\n", sc.name.c_str());
        return std::nullopt;
    }
    std::optional<Frames> out;
    {
        engine::Window window;
        engine::WindowOptions wo;
        wo.width = set.width;
        wo.height = set.height;
        wo.vsync = false;
        if (window.Open(wo)) {
            out.emplace();
            engine::Engine engine(engine::EngineOptions{false});
            auto& renderer = engine.GetOrCreateSystem<engine::RenderSystem>();
            renderer.Init(window.gl());
            renderer.scene().SetFarMerges(set.farGoods);
            engine::WindowEvents events(window, engine, &renderer);
            engine.LoadSceneNow(sc.scene);
            renderer.SetDrawing(false);
            for (int f = 0; f < sc.undrawnFrames && !engine.quitRequested(); ++f) {
                events.Pump();
                if (sc.step) sc.step(engine, f);
                engine.Tick(1.0f / 60.0f);
            }
            renderer.SetDrawing(true);
            const int total = set.warmup + set.frames;
            double cpuStart = 0, mainStart = 0;
            for (int f = 0; f < total && !engine.quitRequested(); ++f) {
                if (f == set.warmup) {
                    cpuStart = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
                    mainStart = CpuMs(CLOCK_THREAD_CPUTIME_ID);
                }
                const Clock::time_point t0 = Clock::now();
                events.Pump();
                if (sc.step) sc.step(engine, sc.undrawnFrames + f);
                engine.Tick(1.0f / 60.0f);
                const Clock::time_point ticked = Clock::now();
                glFinish();
                const Clock::time_point finished = Clock::now();
                if (f + 1 == total && !set.screenshots.empty()) {
                    int w = 0, h = 0;
                    window.DrawableSize(&w, &h);
                    engine::WritePng((std::filesystem::path(set.screenshots) / (sc.name + ".png")).string(), w, h,
                                     engine::ReadFramebuffer(w, h));
                }
                const Clock::time_point beforeSwap = Clock::now();
                window.Swap();
                const Clock::time_point end = Clock::now();
                if (f < set.warmup) continue;
                const engine::RenderFrameStats& s = renderer.lastFrame();
                const double drawing = s.ui.buildMs + s.sceneMs + s.overlayMs;
                out->frame.push_back(Ms(end - t0) - Ms(beforeSwap - finished));
                out->scripts.push_back(Ms(ticked - t0) - drawing);
                out->scene.push_back(s.sceneMs);
                out->ui.push_back(s.ui.buildMs + s.overlayMs);
                out->gl.push_back(Ms(finished - ticked) + Ms(end - beforeSwap));
                out->swap.push_back(Ms(end - beforeSwap));
                out->last = s;
            }
            out->cpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
            out->mainCpuMs = CpuMs(CLOCK_THREAD_CPUTIME_ID) - mainStart;
            if (auto* gc = Tovanix::GameController::ins)
                for (const auto& npc : gc->listNPCInStore)
                    if (npc && npc->gameObject()->activeInHierarchy()) ++out->customers;
            engine.ForEachSceneObject([&](engine::GameObject* go) {
                if (auto* m = go->GetComponent<engine::ModelInstance>(); m && m->isActiveAndEnabled()) ++out->figures;
            });
        } else {
            std::fprintf(stderr, "%s: no window (is a display there? try xvfb-run)\n", sc.name.c_str());
        }
    }
    SDL_Quit();
    engine::EndRun(options, 0);
    engine::WallClock::SetSource(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return out;
}

void Print(const Scenario& sc, const Frames& f, const Settings& set) {
    const double mean = Mean(f.frame);
    const engine::RenderFrameStats& s = f.last;
    std::printf("%s: %s\n", sc.name.c_str(), sc.what.c_str());
    std::printf("  %dx%d, %zu frames: %.1f fps (frame mean %.2f ms, p50 %.2f, p95 %.2f, max %.2f)\n", set.width,
                set.height, f.frame.size(), mean > 0 ? 1000.0 / mean : 0.0, mean, Percentile(f.frame, 0.5),
                Percentile(f.frame, 0.95), Percentile(f.frame, 1.0));
    const double n = f.frame.empty() ? 1.0 : double(f.frame.size());
    std::printf("  split (mean ms): scripts %.2f, scene %.2f, UI %.2f, GL %.2f (of which presenting %.2f)\n",
                Mean(f.scripts), Mean(f.scene), Mean(f.ui), Mean(f.gl), Mean(f.swap));
    // Wall times above depend on how busy the machine is; CPU times much less.
    std::printf("  CPU a frame: %.1f ms on the main thread, %.1f ms on the rasteriser's threads\n", f.mainCpuMs / n,
                (f.cpuMs - f.mainCpuMs) / n);
    std::printf("  renderers %d (drawn %d, culled %d), draw calls %d, triangles %d, blob shadows %d\n", s.scene.renderers,
                s.scene.drawn, s.scene.culled, s.scene.drawCalls, s.scene.triangles, s.scene.blobShadows);
    std::printf("  merged meshes %d drawn, standing for %d renderers; %d meshes hidden behind panels\n", s.scene.batches,
                s.scene.batched, s.scene.occluded);
    std::printf("  UI: %d graphics, %d glyphs, %d draw lists, %d commands; %d animated figures, %d customers in "
                "the store\n",
                s.ui.graphics, s.ui.glyphs, s.ui.drawLists, s.ui.commands, f.figures, f.customers);
    std::fflush(stdout);
    bench::PrintJsonLine(std::cout, "window/" + sc.name, "ms",
                         {{"fps", mean > 0 ? 1000.0 / mean : 0.0},
                          {"frame_mean_ms", mean},
                          {"frame_p95_ms", Percentile(f.frame, 0.95)},
                          {"scripts_ms", Mean(f.scripts)},
                          {"scene_ms", Mean(f.scene)},
                          {"ui_ms", Mean(f.ui)},
                          {"gl_ms", Mean(f.gl)},
                          {"swap_ms", Mean(f.swap)},
                          {"main_cpu_ms", f.mainCpuMs / n},
                          {"raster_cpu_ms", (f.cpuMs - f.mainCpuMs) / n},
                          {"renderers", double(s.scene.renderers)},
                          {"draw_calls", double(s.scene.drawCalls)},
                          {"triangles", double(s.scene.triangles)},
                          {"merged_meshes", double(s.scene.batches)},
                          {"merged_renderers", double(s.scene.batched)},
                          {"merged_hidden", double(s.scene.occluded)}});
    std::cout.flush();
}

// The stocked store's keys, from a headless start of the store that reads its templates.
std::vector<PrefEntry> BusyStoreKeys(bench::BusyStore& info) {
    bench::BenchStore store;
    store.Load();
    info = bench::BusyStoreRecords(42, 20);
    return info.prefs;
}

int RunScenarios(const std::vector<std::string>& which, const Settings& set) {
    int failed = 0;
    for (const std::string& name : which) {
        Scenario sc;
        sc.name = name;
        if (name == "store" || name == "store-back") {
            bench::BusyStore info;
            sc.keys = BusyStoreKeys(info);
            if (sc.keys.empty()) {
                std::fprintf(stderr, "store: the store scene gave no templates to stock\n");
                ++failed;
                continue;
            }
            sc.what = engine::Str(info.fixtures, " fixtures, ", info.racks, " racks, ", info.goods, " goods, ",
                                  info.pets, " pets, ", info.boxes, " boxes; the player's view down the room");
            if (name == "store-back") {
                sc.what = engine::Str(info.fixtures, " fixtures; from the back of the room, looking along the racks");
                sc.step = [](engine::Engine&, int frame) {
                    if (auto* player = Tovanix::CharacterControl::ins; player && frame == 0) {
                        player->transform()->SetPosition({11.0f, -0.15f, 1.0f});
                        if (auto* aim = player->aimControl.Get()) aim->currentRotation = {8.0f, 270.0f};
                    }
                };
            }
        } else if (name == "people") {
            sc.what = "the first-run store and its two caged pets, open, 30 customers sent in 15 s before";
            sc.keys.push_back({"SaveStatusStore", 1});
            sc.undrawnFrames = 15 * 60;
            sc.step = [](engine::Engine&, int frame) {
                // The player stands at the back and looks at the door and the counter.
                if (auto* player = Tovanix::CharacterControl::ins; player && frame == 0) {
                    player->transform()->SetPosition({11.0f, -0.15f, 1.0f});
                    if (auto* aim = player->aimControl.Get()) aim->currentRotation = {8.0f, 270.0f};
                }
                auto* gc = Tovanix::GameController::ins;
                auto* pool = PoolingObj::ins;
                if (!gc || !pool || pool->listNPC.empty()) return;
                gc->numberNPCMax = 30;
                // One every other frame from the second: they come in a stream, as a rush would.
                if (frame >= 1 && frame <= 60 && frame % 2 == 1)
                    gc->SpawnNPC(0, (frame / 2) % int(pool->listNPC.size()), true);
            };
        } else if (name.rfind("scene:", 0) == 0 && name.size() > 6) {
            // Any scene as it starts, on the same fixed step: for comparing frames between builds.
            sc.scene = name.substr(6);
            sc.name = sc.scene;
            sc.what = "the scene as it starts";
        } else {
            std::fprintf(stderr, "unknown scenario '%s'\n", name.c_str());
            ++failed;
            continue;
        }
        for (PrefEntry& k : BaseKeys()) sc.keys.push_back(k);
        scenes::RegisterAll();
        scenes::StartDirectly(sc.scene);
        engine::Log::SetStderrEnabled(false);
        std::optional<Frames> f = RunWindow(sc, set);
        engine::Log::SetStderrEnabled(true);
        if (!f || f->frame.empty()) {
            ++failed;
            continue;
        }
        Print(sc, *f, set);
    }
    return failed;
}

// --- start-up -----------------------------------------------------------------------------------

// In a child process: the scene's first frame on screen, then a byte down `fd` and a clean end.
int FirstFrameChild(const std::string& scene, const std::string& dataDir, int fd) {
    const Clock::time_point started = Clock::now();
    scenes::RegisterAll();
    scenes::StartDirectly(scene);
    engine::Application::SetTargetFrameRate(60);
    engine::Log::SetStderrEnabled(false);
    engine::RunnerOptions options;
    options.dataDir = dataDir;
    options.scene = scene;
    options.prefsToSet = BaseKeys();
    if (!engine::BeginRun(options, false)) return 2;
    const double beganMs = Ms(Clock::now() - started);
    double contextMs = 0, windowMs = 0, loadMs = 0, frameMs = 0, frameCpuMs = 0;
    std::string firstSplit;
    {
        engine::Window window;
        engine::WindowOptions wo;
        wo.vsync = false;
        if (!window.Open(wo)) return 1;
        contextMs = Ms(Clock::now() - started);
        engine::Engine engine(engine::EngineOptions{false});
        auto& renderer = engine.GetOrCreateSystem<engine::RenderSystem>();
        renderer.Init(window.gl());
        engine::WindowEvents events(window, engine, &renderer);
        windowMs = Ms(Clock::now() - started);
        engine.LoadSceneNow(scene);
        loadMs = Ms(Clock::now() - started);
        const double cpu0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        const Clock::time_point t0 = Clock::now();
        events.Pump();
        engine.Tick(1.0f / 60.0f);
        const double tickMs = Ms(Clock::now() - t0);
        window.Swap();
        glFinish();
        frameMs = Ms(Clock::now() - started);
        frameCpuMs = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
        const engine::RenderFrameStats& s = renderer.lastFrame();
        firstSplit = engine::Str("scripts ", tickMs - s.sceneMs - s.ui.buildMs - s.overlayMs, " ms, scene ", s.sceneMs,
                                 ", UI ", s.ui.buildMs + s.overlayMs);
        const char byte = 1;
        if (write(fd, &byte, 1) != 1) return 1;
        close(fd);
    }
    std::printf("    in the program: store open %.1f ms, window and GL context %.1f ms, renderer ready %.1f ms, "
                "scene built %.1f ms, first frame %.1f ms (%.1f ms of CPU; %s)\n",
                beganMs, contextMs, windowMs, loadMs, frameMs, frameCpuMs, firstSplit.c_str());
    std::fflush(stdout);
    SDL_Quit();
    engine::EndRun(options, 0);
    return 0;
}

// Milliseconds from spawning the program to its first frame, or a negative number on failure.
double TimeFirstFrame(const std::string& scene, const std::filesystem::path& dataDir) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string fd = std::to_string(fds[1]);
    std::string dir = dataDir.string();
    std::vector<char*> argv = {self.data(), const_cast<char*>("--first-frame-child"), const_cast<char*>(scene.c_str()),
                               dir.data(), fd.data(), nullptr};
    const Clock::time_point t0 = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    close(fds[1]);
    char byte = 0;
    const bool got = read(fds[0], &byte, 1) == 1;
    const double ms = Ms(Clock::now() - t0);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return got ? ms : -1;
}

int RunStartup() {
    int failed = 0;
    std::printf("startup: from starting the program to its first frame on screen\n");
    for (const char* scene : {"Loading", kStoreScene}) {
        std::filesystem::path dir = MakeTempDir();
        for (const char* when : {"first start", "second start"}) {
            std::printf("  %s, %s:\n", scene, when);
            std::fflush(stdout);
            double ms = TimeFirstFrame(scene, dir);
            const std::string name = engine::Str("window/startup/", scene, when[0] == 'f' ? "/first" : "/second");
            if (ms < 0) {
                std::printf("    failed\n");
                std::fflush(stdout);
                bench::PrintJsonLine(std::cout, name, "ms", {}, "the program did not show a frame");
                ++failed;
            } else {
                std::printf("    %.1f ms\n", ms);
                std::fflush(stdout);
                bench::PrintJsonLine(std::cout, name, "ms", {{"first_frame_ms", ms}});
            }
            std::cout.flush();
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return failed;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 4 && args[0] == "--first-frame-child") return FirstFrameChild(args[1], args[2], std::stoi(args[3]));
    Settings set;
    std::vector<std::string> which;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : std::string(); };
        if (a == "--frames") {
            set.frames = std::max(1, std::atoi(next().c_str()));
        } else if (a == "--warmup") {
            set.warmup = std::max(0, std::atoi(next().c_str()));
        } else if (a == "--size") {
            std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &set.width, &set.height) != 2 || set.width < 1 || set.height < 1) {
                std::fprintf(stderr, "--size takes WxH\n");
                return 2;
            }
        } else if (a == "--screenshots") {
            set.screenshots = next();
            std::filesystem::create_directories(set.screenshots);
        } else if (a == "--no-far-goods") {
            set.farGoods = false;
        } else if (a == "all") {
            which = {"startup", "store", "people"};
        } else if (!a.empty() && a[0] != '-') {
            which.push_back(a);
        } else {
            const bool help = a == "--help";
            std::fprintf(help ? stdout : stderr,
                         "usage: %s [store|store-back|people|startup|scene:NAME|all] [--frames N] [--warmup N] [--size WxH] "
                         "[--screenshots DIR] [--no-far-goods]\n",
                         argv[0]);
            return help ? 0 : 2;
        }
    }
    if (which.empty()) which = {"startup", "store", "people"};
    int failed = 0;
    std::vector<std::string> windowed;
    for (const std::string& w : which) {
        if (w == "startup")
            failed += RunStartup();
        else
            windowed.push_back(w);
    }
    failed += RunScenarios(windowed, set);
    return failed == 0 ? 0 : 1;
}
