/*
 * Runs a scene in a window until the user or the game quits, or a frame or time limit is reached.
 * Each pass pumps events, ticks the engine with the measured time, takes a screenshot if one is
 * due, swaps, records timings and then sleeps to hold the frame rate. The engine lives in an inner
 * block so that it ends before the window and its GL context. Problems met on the way are
 * collected in one exit code, which goes through EndRun at the end.
 */
#include "engine/render/WindowRunner.h"

#include "engine/Application.h"
#include "engine/DataPaths.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/AudioMixer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SdlAudio.h"
#include "engine/render/Window.h"
#include "engine/render/WindowEvents.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Frame figures for --stats, without the limiter's sleep: what a frame costs.
struct Timings {
    // Each list gains one entry per completed frame, in milliseconds.
    std::vector<double> workMs, uiMs, sceneMs, tickMs, swapMs, overlayMs;
    double wallSeconds = 0;
    // Overwritten each frame, so the printed counts describe the last frame and are no averages.
    int renderers = 0, culled = 0, graphics = 0, glyphs = 0, drawCalls = 0, triangles = 0, vertices = 0, uiCommands = 0;

    static double Mean(const std::vector<double>& v) {
        double s = 0;
        for (double x : v) s += x;
        return v.empty() ? 0.0 : s / double(v.size());
    }
    // Takes a copy because it sorts. The rank is rounded to the nearest sample: with 100 values
    // and p 0.95, 0.95 * 99 + 0.5 is 94.55, so index 94; p 1.0 gives the maximum.
    static double Percentile(std::vector<double> v, double p) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5))];
    }

    void Print(const GlInfo& gl, int width, int height) const {
        // The first frames build meshes, textures and the glyph atlas; leave them out.
        auto steady = [](const std::vector<double>& v) {
            // Short runs keep all their samples: 20 frames stay 20, while 21 are cut to 11.
            return v.size() > 20 ? std::vector<double>(v.begin() + 10, v.end()) : v;
        };
        auto work = steady(workMs), ui = steady(uiMs), scene = steady(sceneMs);
        auto tick = steady(tickMs), swap = steady(swapMs), overlay = steady(overlayMs);
        double meanWork = Mean(work);
        // The rate shown here covers all frames and the limiter's sleep; the one on the next line
        // is derived from the mean work time, so 4 ms reads as 250 fps.
        std::printf("render stats: %s, %dx%d, %zu frames in %.2f s (%.1f fps shown)\n", gl.Describe().c_str(), width,
                    height, workMs.size(), wallSeconds, wallSeconds > 0 ? double(workMs.size()) / wallSeconds : 0.0);
        std::printf("  frame work  mean %.2f ms, p50 %.2f, p95 %.2f, max %.2f  -> %.1f fps without the limiter\n",
                    meanWork, Percentile(work, 0.5), Percentile(work, 0.95), Percentile(work, 1.0),
                    meanWork > 0 ? 1000.0 / meanWork : 0.0);
        std::printf(
            "  UI build    mean %.3f ms, p95 %.3f, max %.3f  (%d graphics, %d glyphs, %d vertices, %d draw commands)\n",
            Mean(ui), Percentile(ui, 0.95), Percentile(ui, 1.0), graphics, glyphs, vertices, uiCommands);
        std::printf("  scene pass  mean %.3f ms CPU, p50 %.3f  (%d renderers, %d culled, %d draw calls, %d triangles)\n",
                    Mean(scene), Percentile(scene, 0.5), renderers, culled, drawCalls, triangles);
        std::printf("  UI submit   mean %.3f ms CPU; whole tick %.3f ms; present %.3f ms\n", Mean(overlay), Mean(tick),
                    Mean(swap));
        std::fflush(stdout);
    }
};

} // namespace

// Returns 2 when the run cannot start, and 1 when the requested screenshot failed; otherwise the
// code from options.finish counts. Once BeginRun has succeeded, every return goes through EndRun.
int RunWindowed(const RunnerOptions& options) {
    std::string noDisplay;
    if (!Window::FindDisplay(noDisplay)) {
        std::fprintf(stderr, "petshop: %s\n", noDisplay.c_str());
        return 2;
    }
    if (!BeginRun(options, false)) return 2;
    Window window;
    WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.fullscreen = options.fullscreen;
    wo.vsync = options.vsync;
    if (!window.Open(wo)) return EndRun(options, 2); // no run without its window

    int code = 0;
    Timings timings;
    {
        // Destroyed at the end of this block, while the window's GL context still exists for the
        // render system to release its objects.
        Engine engine(EngineOptions{false});
        auto& renderer = engine.GetOrCreateSystem<RenderSystem>();
        renderer.Init(window.gl());
        // Made before the scene loads, because its constructor sets the Screen size that the scene
        // may read.
        WindowEvents events(window, engine, &renderer);
        if (SdlAudioBackend::DeviceLikely())
            AudioMixer::Get().SetBackend(std::make_unique<SdlAudioBackend>());
        else
            Log::Info("audio: no sound device found; playing silently");
        Log::Info(Str("windowed run of '", options.scene, "', data in ", DataPaths::Directory().string()));
        engine.LoadSceneNow(options.scene);

        const double limitSeconds = options.seconds.value_or(-1.0);
        // A screenshot without a frame count is taken once the first second has settled.
        std::optional<std::int64_t> budget = options.frames;
        // The budget also ends the loop, so asking for a screenshot alone makes a run of 60
        // frames.
        if (!budget && !options.screenshot.empty()) budget = 60;
        std::int64_t frames = 0;
        Clock::time_point last = Clock::now(), next = last;
        const Clock::time_point started = last;
        bool captured = false;
        while (!engine.quitRequested()) {
            if (budget && frames >= *budget) break;
            // The small slack keeps rounding in the summed frame times from costing one extra
            // frame. A negative limit means none was given.
            if (limitSeconds >= 0 && engine.time().unscaledTime >= limitSeconds - 1e-9) break;
            const Clock::time_point frameStart = Clock::now();
            WindowEvents::Result r = events.Pump();
            if (r.quit) break;

            const Clock::time_point now = Clock::now();
            // The first frame has no predecessor to measure from, and the scene load should not
            // count as elapsed time, so it gets a nominal sixtieth of a second.
            float dt = frames == 0 ? 1.0f / 60.0f : float(Seconds(now - last));
            last = now;
            if (options.betweenFrames) options.betweenFrames(engine, engine.time().unscaledTime);
            engine.Tick(dt);
            ++frames;
            const Clock::time_point ticked = Clock::now();

            const bool drawn = renderer.ready() && !events.minimized();
            const bool lastFrame = budget && frames >= *budget;
            // The pixels are read after Tick has drawn and before Swap, because the back buffer's
            // content is undefined once it has been presented.
            if (drawn && (r.screenshot || (!options.screenshot.empty() && lastFrame))) {
                int w = 0, h = 0;
                window.DrawableSize(&w, &h);
                std::vector<std::uint8_t> pixels = ReadFramebuffer(w, h);
                std::string path = r.screenshot ? NextScreenshotPath() : options.screenshot;
                bool ok = WritePng(path, w, h, pixels);
                // Only the screenshot requested by option affects the exit code; a failed F12 shot
                // does not.
                if (!r.screenshot) {
                    captured = ok;
                    if (!ok) code = 1;
                }
            }
            const Clock::time_point beforeSwap = Clock::now();
            if (drawn) window.Swap();
            timings.swapMs.push_back(Seconds(Clock::now() - beforeSwap) * 1000.0);
            timings.tickMs.push_back(Seconds(ticked - now) * 1000.0);

            const RenderFrameStats& s = renderer.lastFrame();
            // Taken before the limiter, so its sleep stays out, while time spent inside Swap is
            // included.
            timings.workMs.push_back(Seconds(Clock::now() - frameStart) * 1000.0);
            timings.uiMs.push_back(s.ui.buildMs);
            timings.sceneMs.push_back(s.sceneMs);
            timings.overlayMs.push_back(s.overlayMs);
            timings.renderers = s.scene.renderers;
            timings.culled = s.scene.culled;
            timings.drawCalls = s.scene.drawCalls;
            timings.triangles = s.scene.triangles;
            timings.graphics = s.ui.graphics;
            timings.glyphs = s.ui.glyphs;
            timings.vertices = s.ui.vertices;
            timings.uiCommands = s.ui.commands;

            // The limiter: the game's target rate unless --fps says otherwise; a minimised window
            // idles at 10 frames a second.
            int fps = options.fps ? *options.fps : Application::targetFrameRate();
            if (events.minimized()) fps = 10;
            if (fps > 0) {
                // The deadline moves by a fixed step from the previous deadline, not from now, so
                // small delays do not add up. At 50 fps the step is 20 ms; waking 2 ms late leaves
                // 18 ms until the next deadline.
                next += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
                Clock::time_point t = Clock::now();
                // A delay of up to 100 ms is made up, since sleep_until returns at once for a time
                // already past. A longer one, such as a stall, restarts the schedule from now.
                if (next < t - std::chrono::milliseconds(100))
                    next = t; // far behind: do not race to catch up
                else
                    std::this_thread::sleep_until(next);
            } else {
                // Keeps the deadline fresh while there is no limit, so a target rate set later
                // does not start from an old time.
                next = Clock::now();
            }
        }
        timings.wallSeconds = Seconds(Clock::now() - started);
        // Also catches a run that quit or hit its time limit before the capture frame, which would
        // otherwise end as a success.
        if (!options.screenshot.empty() && !captured) {
            Log::Error(Str("screenshot: ", options.screenshot, " was not written (the run ended before frame ",
                           budget.value_or(0), ")"));
            code = 1;
        }
        Log::Info(Str("stopped after ", frames, " frames, ", engine.time().unscaledTime, " s"));
        // Called while the engine still exists. Its result is used only if nothing failed before,
        // so an earlier error code is kept.
        if (options.finish)
            if (int c = options.finish(); c != 0 && code == 0) code = c;
        // The sound device goes before the engine that owns the mixer.
        AudioMixer::Get().SetBackend(std::make_unique<NullAudioBackend>());
    }
    // Size and GL description are read before Close; afterwards DrawableSize would report 0 by 0.
    int w = 0, h = 0;
    window.DrawableSize(&w, &h);
    GlInfo gl = window.gl();
    window.Close();
    // Comes after Close has released the window and context. The window's destructor runs later
    // still, but finds its handles cleared and makes no SDL call.
    SDL_Quit();
    if (options.stats) timings.Print(gl, w, h);
    return EndRun(options, code);
}

} // namespace engine
