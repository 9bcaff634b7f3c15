// Routines and delayed calls against the frame clock: when a wait resumes, at what time scale.
#include "engine/GameObject.h"
#include "engine/RoutineScheduler.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {
constexpr float kDt = 0.02f; // 50 fps keeps the frame arithmetic readable

struct Host : Component {
    ENGINE_COMPONENT(Host)
    std::function<void(Host*)> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate(this);
    }
};

enum class Kind { Seconds, Realtime, NextFrame, Frames3, EndOfFrame, Until };

struct ResumeCase {
    const char* label;
    bool startInUpdate; // else: started between frames, before frame 1
    Kind kind;
    float timeScale;
    std::int64_t expectedFrame; // -1: never within 100 frames
};

Routine WaitThenRecord(Kind kind, std::int64_t* resumedAt, bool* flag) {
    switch (kind) {
    case Kind::Seconds: co_await WaitForSeconds(0.1f); break;
    case Kind::Realtime: co_await WaitForSecondsRealtime(0.1f); break;
    case Kind::NextFrame: co_await NextFrame(); break;
    case Kind::Frames3: co_await WaitFrames(3); break;
    case Kind::EndOfFrame: co_await WaitForEndOfFrame(); break;
    case Kind::Until: co_await WaitUntil([flag] { return *flag; }); break;
    }
    *resumedAt = Time::frameCount();
}

class RoutineResume : public ::testing::TestWithParam<ResumeCase> {};
} // namespace

TEST_P(RoutineResume, ResumesOnTheExpectedFrame) {
    const ResumeCase& c = GetParam();
    Engine e;
    Time::SetTimeScale(c.timeScale);
    auto* host = GameObject::Create("host")->AddComponent<Host>();
    std::int64_t resumed = -1;
    bool flag = false;
    if (c.startInUpdate) {
        // Started in frame 2's Update.
        host->onUpdate = [&](Host* h) {
            if (Time::frameCount() == 2) h->StartCoroutine(WaitThenRecord(c.kind, &resumed, &flag));
        };
    } else {
        host->StartCoroutine(WaitThenRecord(c.kind, &resumed, &flag));
    }
    for (int i = 0; i < 100 && resumed < 0; ++i) {
        if (Time::frameCount() == 4) flag = true; // set between frames 4 and 5
        e.Tick(kDt);
    }
    EXPECT_EQ(resumed, c.expectedFrame) << c.label;
}

// Frame numbers: the first Tick is frame 1. 0.1 s at 0.02 s a frame is 5 frames.
INSTANTIATE_TEST_SUITE_P(
    Table, RoutineResume,
    ::testing::Values(ResumeCase{"seconds from outside", false, Kind::Seconds, 1.0f, 5},
                      ResumeCase{"seconds in update", true, Kind::Seconds, 1.0f, 7},
                      ResumeCase{"seconds at scale 0", true, Kind::Seconds, 0.0f, -1},
                      ResumeCase{"seconds at scale 2", true, Kind::Seconds, 2.0f, 5},
                      ResumeCase{"realtime at scale 0", true, Kind::Realtime, 0.0f, 7},
                      ResumeCase{"next frame in update", true, Kind::NextFrame, 1.0f, 3},
                      ResumeCase{"next frame at scale 0", true, Kind::NextFrame, 0.0f, 3},
                      ResumeCase{"next frame from outside", false, Kind::NextFrame, 1.0f, 1},
                      ResumeCase{"3 frames in update", true, Kind::Frames3, 0.0f, 5},
                      ResumeCase{"end of frame in update", true, Kind::EndOfFrame, 1.0f, 2},
                      ResumeCase{"until a flag", true, Kind::Until, 1.0f, 5}),
    [](const auto& info) { return testsupport::CaseName(info.param.label); });

namespace {
Routine Steps(std::vector<std::string>* log) {
    log->push_back("a");
    co_await NextFrame();
    log->push_back("b");
    co_await WaitForSeconds(0.0f);
    log->push_back("c");
}

Routine Outer(std::vector<std::string>* log) {
    log->push_back("outer-begin");
    co_await Steps(log);
    log->push_back("outer-end");
}

Routine SelfDeactivating(GameObject* go, int* after) {
    co_await NextFrame();
    go->SetActive(false); // stops this very routine: it runs on to its next wait, never past it
    ++*after;
    co_await NextFrame();
    ++*after;
}

Routine Forever(int* ticks) {
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}
} // namespace

TEST(Routines, RunAtOnceToTheFirstWaitAndAZeroWaitIsTheNextFrame) {
    Engine e;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Steps(&log));
    EXPECT_EQ(log, (std::vector<std::string>{"a"}));
    e.Tick(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    e.Tick(kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
}

TEST(Routines, NestedRoutineRunsInsideItsParent) {
    Engine e;
    auto* host = GameObject::Create("h")->AddComponent<Host>();
    std::vector<std::string> log;
    host->StartCoroutine(Outer(&log));
    e.RunFrames(3, kDt);
    EXPECT_EQ(log, (std::vector<std::string>{"outer-begin", "a", "b", "c", "outer-end"}));
    EXPECT_EQ(e.routines().Count(), 0u);
}

TEST(Routines, StopByHandleStopAllAndDeactivationButNotDisabling) {
    Engine e;
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int a = 0, b = 0;
    RoutineHandle ha = host->StartCoroutine(Forever(&a));
    host->StartCoroutine(Forever(&b));
    e.RunFrames(2, kDt);
    host->StopCoroutine(ha);
    e.RunFrames(2, kDt);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    host->SetEnabled(false); // a disabled component's routines go on
    e.RunFrames(1, kDt);
    EXPECT_EQ(b, 6);
    go->SetActive(false);
    e.RunFrames(2, kDt);
    EXPECT_EQ(b, 6);
    EXPECT_EQ(e.routines().Count(), 0u);
    go->SetActive(true);
    EXPECT_FALSE(host->StartCoroutine(Forever(&b)) == RoutineHandle{}); // active again: starts
    host->StopAllCoroutines();
    EXPECT_EQ(e.routines().Count(), 0u);
}

TEST(Routines, RoutineThatDeactivatesItsOwnObjectStopsSafely) {
    Engine e;
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int after = 0;
    host->StartCoroutine(SelfDeactivating(go, &after));
    e.RunFrames(3, kDt);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(e.routines().Count(), 0u);
}

TEST(Routines, InactiveObjectCannotStartOneAndDestroyStopsThem) {
    Engine e;
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int ticks = 0;
    host->StartCoroutine(Forever(&ticks));
    Destroy(go);
    e.RunFrames(3, kDt);
    EXPECT_EQ(ticks, 2); // at start, then frame 1, then gone at the end of frame 1
    EXPECT_EQ(e.routines().Count(), 0u);

    auto* off = GameObject::Create("off");
    auto* h2 = off->AddComponent<Host>();
    off->SetActive(false);
    EXPECT_FALSE(bool(h2->StartCoroutine(Forever(&ticks))));
}

TEST(DelayedCalls, InvokeRepeatingAndCancelOnScaledTime) {
    Engine e;
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int once = 0, repeat = 0;
    host->Invoke("Once", 0.1f, [&] { ++once; });
    host->InvokeRepeating("Tick", 0.0f, 0.1f, [&] { ++repeat; });
    EXPECT_TRUE(host->IsInvoking("Once"));
    e.RunFrames(5, kDt); // t = 0.10
    EXPECT_EQ(once, 1);
    EXPECT_EQ(repeat, 2); // 0.02 (the next frame) and 0.10
    EXPECT_FALSE(host->IsInvoking("Once"));
    Time::SetTimeScale(0.0f);
    e.RunFrames(50, kDt);
    EXPECT_EQ(repeat, 2);
    Time::SetTimeScale(1.0f);
    go->SetActive(false); // delayed calls keep running on inactive objects
    e.RunFrames(5, kDt);
    EXPECT_EQ(repeat, 3);
    host->CancelInvoke("Tick");
    e.RunFrames(20, kDt);
    EXPECT_EQ(repeat, 3);
    EXPECT_FALSE(host->IsInvoking());
}

TEST(DelayedCalls, ReArmingFromInsideTheCallAndDyingWithTheOwner) {
    Engine e;
    auto* go = GameObject::Create("h");
    auto* host = go->AddComponent<Host>();
    int calls = 0;
    std::function<void()> rearm = [&] {
        ++calls;
        host->CancelInvoke("Again");
        if (calls < 3) host->Invoke("Again", 0.04f, rearm);
    };
    host->Invoke("Again", 0.04f, rearm);
    e.RunFrames(20, kDt);
    EXPECT_EQ(calls, 3);

    host->Invoke("Late", 1.0f, [&] { ++calls; });
    Destroy(go);
    e.RunFrames(80, kDt);
    EXPECT_EQ(calls, 3);
}

TEST(FrameClock, FixedStepsFollowScaledTimeAndDeltaIsCapped) {
    Engine e;
    struct Fixed : Component {
        ENGINE_COMPONENT(Fixed)
        int steps = 0;
        float seenDelta = 0;
        void FixedUpdate() override {
            ++steps;
            seenDelta = Time::deltaTime();
        }
    };
    auto* f = GameObject::Create("f")->AddComponent<Fixed>();
    e.RunFrames(60, 1.0f / 60.0f); // one second
    EXPECT_NEAR(f->steps, 50, 1);
    EXPECT_FLOAT_EQ(f->seenDelta, 0.02f);
    Time::SetTimeScale(0.0f);
    int before = f->steps;
    e.RunFrames(60, 1.0f / 60.0f);
    EXPECT_EQ(f->steps, before);
    Time::SetTimeScale(1.0f);
    e.Tick(5.0f); // a hitch
    EXPECT_FLOAT_EQ(Time::deltaTime(), Time::maximumDeltaTime());
    EXPECT_NEAR(Time::realtimeSinceStartup(), 7.0f, 1e-3f);
}
