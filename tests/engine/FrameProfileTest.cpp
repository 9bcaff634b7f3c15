// The frame profile: exclusive sections that add up to the frame, grouped by component and
// system type, and nothing at all while it is off.
#include "engine/FrameProfile.h"
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

using namespace engine;

namespace {

using Clock = std::chrono::steady_clock;

// Busy for at least `us`; returns how long it really took, in microseconds.
double Spin(double us) {
    const auto start = Clock::now();
    double elapsed = 0.0;
    while ((elapsed = std::chrono::duration<double, std::micro>(Clock::now() - start).count()) < us) {
    }
    return elapsed;
}

std::vector<std::string> journal;

struct Spinner : Component {
    ENGINE_COMPONENT(Spinner)
    double us = 100.0;
    void Update() override {
        journal.push_back(name() + ".Update");
        Spin(us);
    }
    void FixedUpdate() override { journal.push_back(name() + ".FixedUpdate"); }
    void LateUpdate() override { journal.push_back(name() + ".LateUpdate"); }
};

// Its Update holds a nested timer; it measures both itself, inclusive.
struct Outer : Component {
    ENGINE_COMPONENT(Outer)
    double outerUs = 0.0, innerUs = 0.0;
    void Update() override {
        const auto start = Clock::now();
        Spin(40.0);
        {
            const auto innerStart = Clock::now();
            FrameProfile::Scope timer(FrameProfile::enabled() ? FrameProfile::Section("Inner work") : -1);
            Spin(120.0);
            innerUs += std::chrono::duration<double, std::micro>(Clock::now() - innerStart).count();
        }
        outerUs += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
};

struct Looper : Component {
    ENGINE_COMPONENT(Looper)
    void Start() override { StartCoroutine(Loop()); }
    Routine Loop() {
        for (;;) {
            journal.push_back("Looper.Routine");
            Spin(30.0);
            co_await NextFrame();
        }
    }
};

class SlowSystem final : public EngineSystem {
public:
    void OnAfterUpdate() override {
        journal.push_back("SlowSystem");
        Spin(25.0);
    }
};

// A bit of everything the frame passes through: two spinners of one type, a nested timer, a
// routine, a system, a falling body (physics step and sync).
struct World {
    Engine engine;
    SlowSystem slow;
    Outer* outer = nullptr;
    GameObject* crate = nullptr;
    World() {
        for (const char* n : {"a", "b"}) GameObject::Create(n)->AddComponent<Spinner>();
        outer = GameObject::Create("outer")->AddComponent<Outer>();
        GameObject::Create("looper")->AddComponent<Looper>();
        engine.AddSystem(&slow);
        crate = GameObject::Create("crate");
        crate->transform()->SetPosition({0, 5, 0});
        crate->AddComponent<BoxCollider>();
        crate->AddComponent<Rigidbody>();
    }
    ~World() { engine.RemoveSystem(&slow); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.Tick(1.0f / 50.0f);
    }
};

class FrameProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal.clear();
        FrameProfile::SetEnabled(false);
        FrameProfile::Reset();
    }
    void TearDown() override {
        FrameProfile::SetEnabled(false);
        FrameProfile::Reset();
    }
    static std::map<std::string, FrameProfile::Cost> ByName() {
        std::map<std::string, FrameProfile::Cost> out;
        for (const auto& c : FrameProfile::Costs()) out[c.name] = c;
        return out;
    }
};

TEST_F(FrameProfileTest, SectionsAreExclusiveAndAddUpToTheFrame) {
    World w;
    w.Frames(2); // starts, then frames counted from a steady state
    w.outer->outerUs = w.outer->innerUs = 0.0;
    FrameProfile::SetEnabled(true);
    constexpr int kFrames = 20;
    w.Frames(kFrames);
    FrameProfile::SetEnabled(false);

    ASSERT_EQ(FrameProfile::frames(), kFrames);
    const auto costs = ByName();
    double sum = 0.0, shares = 0.0;
    for (const auto& [name, c] : costs) {
        sum += c.meanUs * kFrames;
        shares += c.share;
    }
    EXPECT_NEAR(sum, FrameProfile::frameUs(), 1e-6 * FrameProfile::frameUs());
    EXPECT_NEAR(shares, 1.0, 1e-9);

    // Grouped by type: both spinners in one section, two calls a frame.
    ASSERT_TRUE(costs.count("Spinner.Update"));
    EXPECT_EQ(costs.at("Spinner.Update").calls, 2 * kFrames);
    EXPECT_GE(costs.at("Spinner.Update").meanUs, 200.0);
    for (const char* name : {"Spinner.FixedUpdate", "Spinner.LateUpdate", "Outer.Update", "Looper.Routines",
                             "SlowSystem.AfterUpdate", "PhysicsWorld.FixedStep", "Physics sync",
                             "Frame (engine)", "Inner work"})
        EXPECT_TRUE(costs.count(name)) << name;
    // The timers' own cost is moved out of the frame's own time onto a row of its own.
    ASSERT_TRUE(costs.count("Profiler timers (estimated)"));
    EXPECT_GE(costs.at("Frame (engine)").meanUs, 0.0);
    std::int64_t timers = 0;
    for (const auto& [name, c] : costs)
        if (name != "Frame (engine)" && name != "Profiler timers (estimated)") timers += c.calls;
    EXPECT_EQ(costs.at("Profiler timers (estimated)").calls, timers);
    if (costs.count("Looper.Routines")) {
        EXPECT_GE(costs.at("Looper.Routines").meanUs, 30.0);
    }
    if (costs.count("SlowSystem.AfterUpdate")) {
        EXPECT_GE(costs.at("SlowSystem.AfterUpdate").meanUs, 25.0);
    }

    // The nested timer is taken out of the outer callback: what is left is the outer's own time
    // (the clock reads around the inner block give it a little slack).
    ASSERT_TRUE(costs.count("Outer.Update") && costs.count("Inner work"));
    const double outerSelf = costs.at("Outer.Update").meanUs * kFrames;
    const double innerSelf = costs.at("Inner work").meanUs * kFrames;
    EXPECT_GE(innerSelf, 120.0 * kFrames);
    EXPECT_LE(innerSelf, w.outer->innerUs);
    EXPECT_GE(outerSelf, 40.0 * kFrames);
    EXPECT_LE(outerSelf, w.outer->outerUs - w.outer->innerUs + 10.0 * kFrames);

    // The top list is the costliest first.
    const auto top = FrameProfile::Top(3);
    ASSERT_EQ(top.size(), 3u);
    EXPECT_EQ(top[0].name, "Spinner.Update");
    EXPECT_GE(top[0].meanUs, top[1].meanUs);
    EXPECT_GE(top[1].meanUs, top[2].meanUs);
    EXPECT_NE(FrameProfile::Describe(3).find("Spinner.Update"), std::string::npos);

    // Reset forgets the figures; frames after it count afresh.
    FrameProfile::Reset();
    EXPECT_EQ(FrameProfile::frames(), 0);
    EXPECT_TRUE(FrameProfile::Costs().empty());
    FrameProfile::SetEnabled(true);
    w.Frames(3);
    EXPECT_EQ(FrameProfile::frames(), 3);
    EXPECT_EQ(ByName().at("Spinner.Update").calls, 6);
}

TEST_F(FrameProfileTest, OffCountsNothingAndProfilingChangesNothing) {
    auto run = [](bool profiled) {
        journal.clear();
        FrameProfile::SetEnabled(profiled);
        World w;
        w.Frames(30);
        FrameProfile::SetEnabled(false);
        return std::pair{journal, w.crate->transform()->position()};
    };
    const auto [offJournal, offCrate] = run(false);
    EXPECT_EQ(FrameProfile::frames(), 0);
    EXPECT_TRUE(FrameProfile::Costs().empty());
    EXPECT_EQ(FrameProfile::frameUs(), 0.0);

    // The same frames profiled: every callback in the same order, the body where it fell to.
    const auto [onJournal, onCrate] = run(true);
    EXPECT_EQ(FrameProfile::frames(), 30);
    EXPECT_EQ(onJournal, offJournal);
    EXPECT_EQ(onCrate, offCrate);
    EXPECT_LT(offCrate.y, 5.0f);
}

TEST_F(FrameProfileTest, TimersOutsideAFrameCountNowhere) {
    FrameProfile::SetEnabled(true);
    {
        FrameProfile::Scope timer(FrameProfile::Section("Before any frame"));
        Spin(10.0);
    }
    EXPECT_EQ(FrameProfile::frames(), 0);
    EXPECT_TRUE(FrameProfile::Costs().empty());
}

} // namespace
