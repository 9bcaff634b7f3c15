/*
 * Keeps one table of named sections and one stack of running timers. BeginFrame puts the frame at
 * the bottom of the stack, Open and Close push and pop timers above it, and EndFrame closes what
 * is left and books the frame. A closing timer adds its own time to its section and reports its
 * full length to the timer below, which is how nested time gets subtracted. Callers get section
 * ids by name, component type or system type, and Costs turns the totals into means per profiled
 * frame.
 */
#include "engine/FrameProfile.h"

#include "engine/Engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <unordered_map>

namespace engine {
namespace {

struct SectionData {
    std::string name;
    std::int64_t ns = 0;
    std::int64_t calls = 0;
};

struct OpenTimer {
    int section;
    std::int64_t start;
    std::int64_t child; // time of the timers opened inside this one
};

// A section id is an index into `sections`. Entries are appended and never removed, even by Reset,
// so ids held in the two maps or by callers stay good.
struct State {
    std::vector<SectionData> sections;
    std::unordered_map<std::string, int> byName;
    // Keyed by the pointer, not the text, so a lookup hashes an address. A name passed in should
    // therefore keep its address and its content while the program runs.
    std::unordered_map<const char*, std::array<int, FrameProfile::kCallbackCount>> byComponent;
    // By the address of the type's record: hashing a type_index would hash its name every call.
    std::unordered_map<const std::type_info*, std::array<int, FrameProfile::kPhaseCount>> bySystem;
    std::vector<OpenTimer> open; // [0] is the frame while one runs
    std::int64_t frames = 0;
    // Full length of the frames, nested timers included; the frame's own section holds what is
    // left after subtracting them.
    std::int64_t frameNs = 0;
    double timerNs = -1.0; // what one timer adds to the time around it; measured when first switched on

    // The names must stand in the order of the Fixed enum and differ from one another, because the
    // ids come from the order of interning: "Frame (engine)" gets 0, which is kFrame, and "Physics
    // sync" gets 7, which is kPhysicsSync.
    State() {
        static constexpr const char* kFixedNames[FrameProfile::kFixedCount] = {
            "Frame (engine)", "Scene loads", "Invoke calls", "Routines.Fixed (scheduler)",
            "Routines.Frame (scheduler)", "Routines.EndOfFrame (scheduler)", "Destroy (end of frame)",
            "Physics sync"};
        for (const char* n : kFixedNames) Intern(n);
        open.reserve(16);
    }
    // Appending can move the vector's storage, so a SectionData reference must not be held across
    // this call.
    int Intern(std::string_view name) {
        auto it = byName.find(std::string(name));
        if (it != byName.end()) return it->second;
        const int id = int(sections.size());
        sections.push_back({std::string(name), 0, 0});
        byName.emplace(std::string(name), id);
        return id;
    }
};

State& S() {
    static State state;
    return state;
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// "engine::(anonymous namespace)::TweenRunner" -> "TweenRunner".
std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler returns a malloc'ed buffer, hence std::free as the deleter. If it fails, the
    // raw type name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string full = status == 0 && demangled ? demangled.get() : type.name();
    const std::size_t colon = full.rfind("::");
    return colon == std::string::npos ? full : full.substr(colon + 2);
}

// A timer's own cost lands in whatever encloses it, mostly the frame. Measured once on the spot:
// many empty timers inside one, less what they recorded themselves.
double MeasureTimerNs() {
    State& s = S();
    const int scratch = s.Intern("(timer calibration)");
    std::vector<OpenTimer> saved;
    // Profiling may be switched on in the middle of a frame, so the running timers are set aside
    // here and put back at the end.
    saved.swap(s.open);
    constexpr int kTimers = 4000;
    double best = -1.0;
    for (int round = 0; round < 3; ++round) {
        const std::int64_t before = s.sections[std::size_t(scratch)].ns;
        s.open.push_back({FrameProfile::kFrame, NowNs(), 0});
        for (int i = 0; i < kTimers; ++i) {
            FrameProfile::Open(scratch);
            FrameProfile::Close();
        }
        const std::int64_t elapsed = NowNs() - s.open.front().start;
        s.open.clear();
        const double inside = double(s.sections[std::size_t(scratch)].ns - before);
        // With 400000 ns elapsed and 120000 ns recorded inside, the remaining 280000 ns over 4000
        // timers give 70 ns per timer.
        const double around = std::max(0.0, (double(elapsed) - inside) / kTimers);
        // The lowest round wins, since interruptions only make a round longer.
        if (best < 0 || around < best) best = around;
    }
    SectionData& d = s.sections[std::size_t(scratch)];
    // Zero calls keep the calibration section out of Costs and out of its count of timers.
    d.ns = d.calls = 0;
    s.open.swap(saved);
    return best;
}

} // namespace

void FrameProfile::SetEnabled(bool on) {
    // A measured cost is never negative, so the calibration does not run again. Open and Close do
    // not look at the flag; they depend on BeginFrame having pushed a frame.
    if (on && S().timerNs < 0) S().timerNs = MeasureTimerNs();
    enabled_ = on;
}

void FrameProfile::Reset() {
    State& s = S();
    for (SectionData& d : s.sections) d.ns = d.calls = 0;
    s.frames = s.frameNs = 0;
}

std::int64_t FrameProfile::frames() { return S().frames; }
double FrameProfile::frameUs() { return double(S().frameNs) * 1e-3; }

std::vector<FrameProfile::Cost> FrameProfile::Costs() {
    const State& s = S();
    std::vector<Cost> out;
    if (s.frames == 0) return out;
    auto add = [&](const std::string& name, double ns, std::int64_t calls) {
        // For example, 40000000 ns over 100 frames that took 1600000000 ns together is a mean of
        // 400 us and a share of 0.025.
        out.push_back({name, ns * 1e-3 / double(s.frames), s.frameNs > 0 ? ns / double(s.frameNs) : 0.0, calls});
    };
    // What the timers cost is taken out of the frame's own time and shown on its own.
    std::int64_t timers = 0;
    // Starts at 1 because section 0 is the frame itself, whose calls are frames and not nested
    // timers.
    for (std::size_t i = 1; i < s.sections.size(); ++i) timers += s.sections[i].calls;
    const double frameNs = double(s.sections[std::size_t(kFrame)].ns);
    // The estimate can't exceed the frame's own time, so that never turns negative: 50000 calls at
    // 70 ns make 3500000 ns, but if the frame has 3000000 ns, just that much is moved.
    const double timerNs = std::clamp(double(timers) * std::max(0.0, s.timerNs), 0.0, std::max(0.0, frameNs));
    for (std::size_t i = 0; i < s.sections.size(); ++i) {
        const SectionData& d = s.sections[i];
        if (d.calls == 0) continue;
        add(d.name, i == std::size_t(kFrame) ? frameNs - timerNs : double(d.ns), d.calls);
    }
    if (timers > 0) add("Profiler timers (estimated)", timerNs, timers);
    std::stable_sort(out.begin(), out.end(), [](const Cost& a, const Cost& b) { return a.meanUs > b.meanUs; });
    return out;
}

std::vector<FrameProfile::Cost> FrameProfile::Top(std::size_t n) {
    std::vector<Cost> all = Costs();
    if (all.size() > n) all.resize(n);
    return all;
}

std::string FrameProfile::Describe(std::size_t n) {
    std::string out;
    char buf[256];
    for (const Cost& c : Top(n)) {
        // An entry longer than the buffer is cut at 255 characters, not overrun.
        std::snprintf(buf, sizeof buf, "%s%s %.1f us %.1f%%", out.empty() ? "" : "; ", c.name.c_str(), c.meanUs,
                      c.share * 100.0);
        out += buf;
    }
    return out;
}

int FrameProfile::Section(std::string_view name) { return S().Intern(name); }

int FrameProfile::ComponentSection(const char* typeName, Callback callback) {
    State& s = S();
    auto [it, made] = s.byComponent.try_emplace(typeName);
    // The first sight of a name interns the sections for its callbacks together, so later calls
    // cost one map lookup. Those that never run keep zero calls and Costs skips them.
    if (made) {
        static constexpr const char* kSuffix[kCallbackCount] = {".Update", ".FixedUpdate", ".LateUpdate", ".Start",
                                                                ".Routines"};
        // Interned by name: two copies of one type's name share the section.
        for (int i = 0; i < kCallbackCount; ++i)
            it->second[std::size_t(i)] = s.Intern(std::string(typeName) + kSuffix[i]);
    }
    return it->second[std::size_t(callback)];
}

int FrameProfile::SystemSection(const EngineSystem& system, Phase phase) {
    State& s = S();
    // typeid on a reference to a polymorphic class gives the object's real type, so two systems of
    // one class share their sections.
    auto [it, made] = s.bySystem.try_emplace(&typeid(system));
    if (made) {
        static constexpr const char* kSuffix[kPhaseCount] = {".FrameStart", ".FixedStep", ".AfterUpdate",
                                                             ".AfterLateUpdate"};
        const std::string base = ShortTypeName(typeid(system));
        for (int i = 0; i < kPhaseCount; ++i) it->second[std::size_t(i)] = s.Intern(base + kSuffix[i]);
    }
    return it->second[std::size_t(phase)];
}

void FrameProfile::BeginFrame() {
    State& s = S();
    // Drops whatever a frame that never reached EndFrame left behind.
    s.open.clear();
    s.open.push_back({kFrame, NowNs(), 0});
}

void FrameProfile::EndFrame() {
    State& s = S();
    const std::int64_t now = NowNs();
    // Timers left open by a throw close here, so the frame still adds up.
    while (s.open.size() > 1) Close();
    // Without a matching BeginFrame there is nothing to book.
    if (s.open.empty()) return;
    const OpenTimer frame = s.open.back();
    s.open.clear();
    const std::int64_t elapsed = now - frame.start;
    SectionData& d = s.sections[std::size_t(kFrame)];
    d.ns += elapsed - frame.child;
    ++d.calls;
    s.frameNs += elapsed;
    ++s.frames;
}

// After false the caller must not call Close, which would end the enclosing timer instead; Scope
// remembers the answer for this reason.
bool FrameProfile::Open(int section) {
    State& s = S();
    if (s.open.empty() || section < 0 || std::size_t(section) >= s.sections.size()) return false;
    s.open.push_back({section, NowNs(), 0});
    return true;
}

void FrameProfile::Close() {
    State& s = S();
    if (s.open.size() < 2) return; // the frame itself closes in EndFrame
    const std::int64_t now = NowNs();
    const OpenTimer t = s.open.back();
    s.open.pop_back();
    const std::int64_t elapsed = now - t.start;
    SectionData& d = s.sections[std::size_t(t.section)];
    // If an outer timer runs 100 us around an inner one of 30 us, the inner books 30 and adds 30
    // to the outer's child time. The outer then books 70 and passes its full 100 to the frame.
    d.ns += elapsed - t.child;
    ++d.calls;
    s.open.back().child += elapsed;
}

} // namespace engine
