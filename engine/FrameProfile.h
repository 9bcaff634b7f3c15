#pragma once
// Where a frame's time goes: scoped timers on the paths every frame passes through (script
// callbacks by component type, routines by owner type, each system's hooks, deferred work), off
// unless switched on. Time is counted exclusively: a timer nested in another (a physics sync
// inside a script's raycast) is taken out of the outer one, and what the frame spends outside
// every timer is its own section, so the sections of a frame add up to the frame. What the timers
// themselves cost (measured once, when first switched on) is taken out of the frame's own time and
// listed as "Profiler timers (estimated)".
//
// Main thread only. Timers opened outside a frame (a scene built before the first Tick) count
// nowhere.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class EngineSystem;

class FrameProfile {
public:
    // Sections every frame has; the others are made as names turn up.
    enum Fixed : int {
        kFrame = 0,      // the frame's own bookkeeping outside every other section
        kSceneLoads,
        kInvokes,
        kRoutinesFixed,  // the scheduler's walk; the routines themselves count by owner type
        kRoutinesFrame,
        kRoutinesEndOfFrame,
        kDestroy,
        kPhysicsSync,
        kFixedCount
    };
    // What a component's time was spent in.
    enum Callback : int { kUpdate = 0, kFixedUpdate, kLateUpdate, kStart, kRoutine, kCallbackCount };
    // A system's hooks.
    enum Phase : int { kFrameStart = 0, kFixedStep, kAfterUpdate, kAfterLateUpdate, kPhaseCount };

    struct Cost {
        std::string name;
        double meanUs = 0.0; // per profiled frame
        double share = 0.0;  // of all profiled frame time, 0..1
        std::int64_t calls = 0;
    };

    static bool enabled() { return enabled_; }
    // Switching on starts counting at the next frame; what was counted stays until Reset.
    static void SetEnabled(bool on);
    // Forgets every figure (the section names stay).
    static void Reset();

    static std::int64_t frames();
    static double frameUs(); // all profiled frames together
    // Every section with time in it, most costly first.
    static std::vector<Cost> Costs();
    static std::vector<Cost> Top(std::size_t n);
    // "NPC.Update 41.2 us 23.0%; ..." for the top `n`.
    static std::string Describe(std::size_t n);

    static int Section(std::string_view name);
    static int ComponentSection(const char* typeName, Callback callback);
    static int SystemSection(const EngineSystem& system, Phase phase);

    // Used by the engine's frame.
    static void BeginFrame();
    static void EndFrame();
    // False (nothing opened) outside a frame.
    static bool Open(int section);
    static void Close();

    // Times the rest of the enclosing block; a negative section (profiling off) does nothing.
    class Scope {
    public:
        explicit Scope(int section) : open_(section >= 0 && Open(section)) {}
        ~Scope() {
            if (open_) Close();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool open_;
    };

private:
    static inline bool enabled_ = false;
};

} // namespace engine
