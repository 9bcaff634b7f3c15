/*
 * Runs tweens through a real engine at fixed frame steps and checks where the target stands, which
 * callbacks fired and whether the handle is still active. Time moves only when a test runs frames,
 * so each expected value follows from the number of frames times the step. Pure easing curves come
 * first and need no engine; timing, loops, target lifetime, bad input, builders and sequences
 * follow on a shared fixture. A tween takes its settings before its first update and reads its
 * start value when it starts. Values on the last frame are often compared exactly, because a
 * finished tween must land on its end value.
 */
#include "engine/Tween.h"

#include "engine/GameObject.h"
#include "engine/Log.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace engine;

// Sixty of these make one second, the unit in which the tests below count. The float is not
// exactly 1/60, so finishing on frame sixty depends on the tween tolerating a tiny shortfall in
// the sum.
constexpr float kDt = 1.0f / 60.0f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Ease::Default is left out because it stands for another curve; the mid-value table checks that
// it gives the OutQuad result.
const Ease kAllEases[] = {Ease::Linear,    Ease::InQuad,    Ease::OutQuad,   Ease::InOutQuad, Ease::InSine,
                          Ease::OutSine,   Ease::InOutSine, Ease::InCubic,   Ease::OutCubic,  Ease::InOutCubic,
                          Ease::InBack,    Ease::OutBack,   Ease::InOutBack};

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    // Returns a result with the two vectors in its message, so a failed EXPECT_TRUE shows numbers.
    // A NaN component compares false and therefore fails.
    if (glm::all(glm::lessThanEqual(glm::abs(a - b), Vector3(eps)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

// Warnings land here instead of on stderr.
using testsupport::LogCapture;

// Stands in for the UI's image or text.
struct FakeGraphic : Component, Fadeable {
    ENGINE_COMPONENT(FakeGraphic)
    float a = 1.0f;
    float alpha() const override { return a; }
    // Stores the value without limiting it, so an alpha that stays within 0 and 1 in the fade test
    // was limited by the tween and not here.
    void SetAlpha(float v) override { a = v; }
};

// The members are initialized in the order of their declaration, and that order is needed: the
// object is created in the running engine, and the transform comes from the object.
class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) { e.RunFrames(n, kDt); }
    Vector3 pos() const { return t->position(); }

    Engine e;
    GameObject* go = GameObject::Create("mover");
    Transform* t = go->transform();
};

// --- easing ------------------------------------------------------------------------------------

TEST(Ease, EndPointsAreExactAndInputIsClamped) {
    // The end points are compared exactly, since tweens rely on them to land on their target.
    // Input outside 0 to 1 takes the nearest end, and NaN counts as the start, so a bad time
    // cannot spread into a position.
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(int(ease));
        EXPECT_EQ(Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 1.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, -0.5f), 0.0f);
        EXPECT_EQ(Evaluate(ease, 2.0f), 1.0f);
        EXPECT_EQ(Evaluate(ease, kNaN), 0.0f);
        // No jump anywhere, the middle of the InOut curves included.
        for (int i = 0; i < 1000; ++i) {
            // A step of 0.001 may change the result by 0.01 at most, which leaves room for a slope
            // of ten. A jump where the two halves of an InOut curve meet would exceed that.
            float x = i / 1000.0f;
            EXPECT_NEAR(Evaluate(ease, x), Evaluate(ease, x + 1e-3f), 0.01f) << "at " << x;
        }
    }
}

TEST(Ease, MidValues) {
    struct Case {
        Ease ease;
        float t, value;
    };
    // Worked by hand from the usual formulas: InQuad at 0.5 is 0.25 and OutQuad its mirror 0.75;
    // InOutCubic at 0.25 is 4 * 0.25^3 = 0.0625; InSine at 0.5 is 1 - cos(45 degrees) = 0.292893.
    // InBack goes below 0 and OutBack above 1 by the same 0.0876975.
    const Case cases[] = {
        {Ease::Linear, 0.5f, 0.5f},       {Ease::Linear, 0.25f, 0.25f},    {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},     {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InCubic, 0.5f, 0.125f},    {Ease::OutCubic, 0.5f, 0.875f},  {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InSine, 0.5f, 0.292893f},  {Ease::OutSine, 0.5f, 0.707107f}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f}, {Ease::OutBack, 0.5f, 1.0876975f}, {Ease::InOutBack, 0.5f, 0.5f},
        {Ease::Default, 0.5f, 0.75f}, // the default is OutQuad
    };
    for (const Case& c : cases) EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << int(c.ease) << " at " << c.t;
}

// Needs no table of values: an Out curve must equal 1 - In(1 - x), and an InOut curve must be its
// own mirror about the point (0.5, 0.5). The entries of a family are read by position, so they
// have to stay in the order In, Out, InOut.
TEST(Ease, OutIsInMirroredAndInOutIsBothHalves) {
    const Ease families[][3] = {{Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
                                {Ease::InSine, Ease::OutSine, Ease::InOutSine},
                                {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
                                {Ease::InBack, Ease::OutBack, Ease::InOutBack}};
    for (auto& f : families) {
        for (int i = 1; i < 100; ++i) {
            float x = i / 100.0f;
            EXPECT_NEAR(Evaluate(f[1], x), 1.0f - Evaluate(f[0], 1.0f - x), 1e-5f) << int(f[1]) << " at " << x;
            EXPECT_NEAR(Evaluate(f[2], x), 1.0f - Evaluate(f[2], 1.0f - x), 1e-5f) << int(f[2]) << " at " << x;
        }
    }
    // The Back InOut overshoots on both sides by the usual amount.
    float lo = 0, hi = 1;
    // Samples the whole curve for its extremes. Starting from 0 and 1 means that only a real
    // overshoot can move them.
    for (int i = 0; i <= 1000; ++i) {
        lo = std::min(lo, Evaluate(Ease::InOutBack, i / 1000.0f));
        hi = std::max(hi, Evaluate(Ease::InOutBack, i / 1000.0f));
    }
    EXPECT_NEAR(lo, -0.1f, 0.01f);
    EXPECT_NEAR(hi, 1.1f, 0.01f);
}

// --- timing ------------------------------------------------------------------------------------

TEST_F(TweenTest, OneSecondMoveEndsOnFrameSixtyAndCompletesOnce) {
    int completes = 0, starts = 0;
    TweenHandle h = Tweens::Move(t, {10, 0, 0}, 1.0f)
                        .SetEase(Ease::Linear)
                        .OnStart([&] { ++starts; })
                        .OnComplete([&] { ++completes; });
    Frames(30);
    EXPECT_TRUE(Near(pos(), {5, 0, 0}));
    EXPECT_EQ(starts, 1);
    // Fifty-nine frames in, the tween must still be short of its end and active. Together with the
    // single frame that follows, this pins the finish to one frame.
    Frames(29);
    EXPECT_LT(pos().x, 10.0f);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(h.IsActive());
    Frames(1);
    EXPECT_EQ(pos(), Vector3(10, 0, 0));
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(h.IsActive());
    // Another second passes to show that a finished tween neither fires its callbacks again nor
    // stays in the runner.
    Frames(60);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

// Checks both sides of the finish at several frame rates: not complete after fps - 1 frames,
// complete after one more. Whatever tolerance makes up for float rounding must therefore be
// smaller than one frame, even at 1/144 s.
TEST_F(TweenTest, EndsOnTheFrameItsDurationIsReachedAtAnyFrameRate) {
    // 1/50 s is a hair short as a float: fifty of them must still count as one second.
    for (int fps : {30, 50, 60, 144}) {
        SCOPED_TRACE(fps);
        t->SetPosition({0, 0, 0});
        int completes = 0;
        Tweens::MoveX(t, 1.0f, 1.0f).OnComplete([&] { ++completes; });
        e.RunFrames(fps - 1, 1.0f / float(fps));
        EXPECT_EQ(completes, 0);
        e.RunFrames(1, 1.0f / float(fps));
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(pos().x, 1.0f);
    }
}

TEST_F(TweenTest, DelayPostponesStartAndTheStartValueIsReadThen) {
    int starts = 0;
    Tweens::Move(t, {10, 0, 0}, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart([&] { ++starts; });
    Frames(15);
    t->SetPosition({4, 0, 0}); // moved by something else during the delay
    // Twenty-nine frames have passed, one short of the half second of delay. The tween has not
    // started and so must not overwrite the position set from outside.
    Frames(14);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(pos(), Vector3(4, 0, 0));
    Frames(1);
    EXPECT_EQ(starts, 1);
    Frames(30);
    EXPECT_TRUE(Near(pos(), {7, 0, 0})); // half way from where it was when it started
    Frames(30);
    EXPECT_EQ(pos(), Vector3(10, 0, 0));
}

// SetUpdate(true) puts a tween on unscaled time. With the scale at zero it runs through its
// second, while the other one does not move at all.
TEST_F(TweenTest, TimeScaleZeroHoldsScaledTweensOnly) {
    GameObject* other = GameObject::Create("unscaled");
    Tweens::MoveX(t, 1.0f, 1.0f);
    TweenHandle unscaled = Tweens::MoveX(other->transform(), 1.0f, 1.0f).SetUpdate(true);
    Time::SetTimeScale(0.0f);
    Frames(60);
    EXPECT_EQ(pos().x, 0.0f);
    EXPECT_EQ(other->transform()->position().x, 1.0f);
    EXPECT_FALSE(unscaled.IsActive());

    Time::SetTimeScale(0.5f); // now it takes two seconds
    // At half scale each frame advances the tween by 1/120 s, so it needs 120 frames; the frozen
    // second before counts for nothing.
    Frames(119);
    EXPECT_LT(pos().x, 1.0f);
    Frames(1);
    EXPECT_EQ(pos().x, 1.0f);
}

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    TweenHandle h = Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    float x = pos().x;
    Frames(60);
    EXPECT_EQ(pos().x, x);
    // The clock of the tween stands still during the pause, so the thirty frames after Play are
    // enough to finish the second half.
    EXPECT_NEAR(h.Elapsed(), 0.5f, 1e-4f);
    h.Play();
    Frames(30);
    EXPECT_EQ(pos().x, 1.0f);
}

// --- loops -------------------------------------------------------------------------------------

TEST_F(TweenTest, LoopsTable) {
    struct Case {
        LoopType type;
        int loops;
        float at1_5s; // Linear 0 -> 1 over 1 s
        float atEnd;
        int framesToEnd;
    };
    // Half way through the second loop, Restart is at 0.5 on its way up again and Yoyo at 0.5 on
    // its way back. Incremental starts each loop where the last one ended, hence 1.5 there and 3
    // at the end. A Yoyo with an even number of loops ends at its start value.
    const Case cases[] = {
        {LoopType::Restart, 3, 0.5f, 1.0f, 180},
        {LoopType::Yoyo, 2, 0.5f, 0.0f, 120}, // there and back is two loops
        {LoopType::Yoyo, 3, 0.5f, 1.0f, 180},
        {LoopType::Incremental, 3, 1.5f, 3.0f, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << int(c.type) << " loops " << c.loops);
        t->SetPosition({0, 0, 0});
        int completes = 0, starts = 0;
        TweenHandle h = Tweens::MoveX(t, 1.0f, 1.0f)
                            .SetEase(Ease::Linear)
                            .SetLoops(c.loops, c.type)
                            .OnStart([&] { ++starts; })
                            .OnComplete([&] { ++completes; });
        Frames(90);
        EXPECT_NEAR(pos().x, c.at1_5s, 1e-4f);
        // Ninety frames have run, so this stops one frame before the end. Start and completion
        // belong to the tween as a whole and not to its loops, so both counts are one at the end.
        Frames(c.framesToEnd - 91);
        EXPECT_EQ(completes, 0);
        EXPECT_TRUE(h.IsActive());
        Frames(1);
        EXPECT_EQ(pos().x, c.atEnd);
        Frames(60);
        EXPECT_EQ(completes, 1);
        EXPECT_EQ(starts, 1);
        EXPECT_FALSE(h.IsActive());
    }
}

// The callback sees each position after it was applied. A drop from one sample to the next marks
// the start of a new loop, so three loops give two drops, and no sample may leave the range from 0
// to 1.
TEST_F(TweenTest, RestartReplaysFromTheStartValueEveryLoop) {
    std::vector<float> seen;
    Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetLoops(3).OnUpdate([&] { seen.push_back(pos().x); });
    Frames(200);
    int wraps = 0;
    for (std::size_t i = 1; i < seen.size(); ++i) wraps += seen[i] < seen[i - 1] ? 1 : 0;
    EXPECT_EQ(wraps, 2);
    for (float x : seen) EXPECT_TRUE(x >= 0.0f && x <= 1.0f) << x;
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
    int completes = 0;
    TweenHandle h = Tweens::Scale(t, 2.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
    // A thousand frames make two hundred half-second loops, enough for an error that adds up per
    // loop to push the scale out of its range.
    e.RunSeconds(100.0, 0.1f);
    EXPECT_TRUE(h.IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_GE(t->localScale().x, 1.0f);
    EXPECT_LE(t->localScale().x, 2.0f);
    // Completing an endless tween stops it at the end of its loop, still without OnComplete.
    h.Complete();
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(completes, 0);
}

// Each loop adds 90 degrees to where the last one ended, so 2.5 seconds give 225. The result is
// compared as an angle between rotations because the Euler angles could read back in another form.
TEST_F(TweenTest, IncrementalRelativeRotationKeepsTurning) {
    TweenHandle h =
        Tweens::LocalRotate(t, {0, 90, 0}, 1.0f).SetRelative().SetEase(Ease::Linear).SetLoops(-1, LoopType::Incremental);
    Frames(150); // 2.5 turns of 90 degrees
    EXPECT_NEAR(Quat::Angle(t->localRotation(), Quat::Euler(0, 225, 0)), 0.0f, 0.05f);
    h.Kill();
}

// --- target lifetime ---------------------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
    int updates = 0, completes = 0;
    FakeGraphic* g = go->AddComponent<FakeGraphic>();
    // Callbacks that would touch freed memory if they ever ran after the destroy.
    TweenHandle move = Tweens::Move(t, {1, 1, 1}, 1.0f).OnUpdate([&] {
        ++updates;
        (void)t->position();
    });
    TweenHandle fade = Tweens::Fade(g, 0.0f, 1.0f).OnComplete([&] {
        ++completes;
        g->a = 5;
    });
    Frames(10);
    Destroy(go);
    Frames(1); // destroyed at the end of this frame
    // Destroy takes effect at the end of the frame, so the callback may still run in that frame.
    // The count is taken afterwards, and from then on it must not grow.
    int updatesAtDestroy = updates;
    Frames(120);
    EXPECT_EQ(updates, updatesAtDestroy);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    move.Kill(true); // harmless on a dead handle
    fade.Complete();
}

// A tween belongs to the exact target it was given. The fade goes with the component, while the
// move on the same object's transform runs to its end.
TEST_F(TweenTest, DestroyingOnlyTheComponentKillsItsTween) {
    FakeGraphic* g = go->AddComponent<FakeGraphic>();
    int completes = 0;
    TweenHandle fade = Tweens::Fade(g, 0.0f, 1.0f).OnComplete([&] { ++completes; });
    Tweens::MoveX(t, 1.0f, 1.0f);
    Frames(10);
    Destroy(g);
    Frames(120);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(pos().x, 1.0f); // the object's other tweens are untouched
}

// Deactivating the target does not pause the tween, so one hidden during a move is in place when
// it is shown again.
TEST_F(TweenTest, DeactivatedTargetKeepsRunning) {
    Tweens::MoveX(t, 1.0f, 1.0f);
    go->SetActive(false);
    Frames(60);
    EXPECT_EQ(pos().x, 1.0f);
}

TEST_F(TweenTest, KillTweensOfKillsOnlyThatTargetAndCountsThem) {
    GameObject* other = GameObject::Create("other");
    int completes = 0;
    Tweens::MoveX(t, 1.0f, 1.0f).OnComplete([&] { ++completes; });
    Tweens::Scale(t, 2.0f, 1.0f);
    // The transform is only the owner here, as the setter does nothing. A value tween must still
    // be found and counted by its owner, which makes this the third one killed below.
    Tweens::Value(t, 0, 1, 1.0f, [](float) {});
    TweenHandle kept = Tweens::MoveX(other->transform(), 1.0f, 1.0f);
    Frames(10);
    EXPECT_EQ(Tweens::KillTweensOf(t), 3);
    // The first call has already removed everything, so a repeat finds nothing; a null target is
    // accepted and also gives zero. Killing without completing leaves the position where it was
    // and does not call OnComplete.
    EXPECT_EQ(Tweens::KillTweensOf(t), 0);
    EXPECT_EQ(Tweens::KillTweensOf(nullptr), 0);
    float x = pos().x;
    Frames(60);
    EXPECT_EQ(pos().x, x);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(other->transform()->position().x, 1.0f);
    EXPECT_FALSE(kept.IsActive());
}

// The kill comes during the delay, before the tween has started. Completing must still apply the
// end value and call OnComplete exactly once.
TEST_F(TweenTest, KillTweensOfWithCompleteJumpsToTheEnd) {
    int completes = 0;
    Tweens::MoveX(t, 3.0f, 1.0f).SetDelay(2.0f).OnComplete([&] { ++completes; });
    Frames(5);
    EXPECT_EQ(Tweens::KillTweensOf(t, true), 1);
    EXPECT_EQ(pos().x, 3.0f);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, ReopeningAPanelRestartsRatherThanStacks) {
    for (int open = 0; open < 20; ++open) {
        // Kill, reset, start, in this order. Without the kill twenty endless tweens would fight
        // over the scale; without the reset each new one would take the scale the last one stopped
        // at as its start.
        Tweens::KillTweensOf(t);
        t->SetLocalScale(Vec3::one);
        Tweens::Scale(t, 1.2f, 0.5f).SetLoops(-1, LoopType::Yoyo);
        Frames(7);
    }
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    EXPECT_LE(t->localScale().x, 1.2f + 1e-5f);
}

TEST_F(TweenTest, CallbacksMayKillAndStartTweensWhileTheRunnerIterates) {
    GameObject* b = GameObject::Create("b");
    TweenHandle victim = Tweens::MoveX(b->transform(), 1.0f, 1.0f);
    TweenHandle started;
    TweenHandle self;
    int completes = 0, updates = 0;
    // The handle is captured by reference because it is only assigned after this call returns. By
    // the time the callback runs, it refers to the finished tween.
    self = Tweens::MoveY(t, 1.0f, 0.5f).OnComplete([&] {
        ++completes;
        self.Kill(true); // already finished: a no-op
        victim.Kill();
        // The kill has to come before the new move is made, since that one targets the same
        // transform and would be killed as well.
        Tweens::KillTweensOf(t);
        started = Tweens::MoveZ(t, 1.0f, 0.5f);
    });
    TweenHandle suicidal = Tweens::ScaleX(t, 2.0f, 1.0f).OnUpdate([&] {
        ++updates;
        // On the third frame the callback ends its own tween and the half-second move, which
        // therefore does not complete. The runner has to cope with entries that disappear while it
        // is going through them.
        if (updates == 3) Tweens::KillTweensOf(t); // kills itself and the move above, mid-update
    });
    Frames(2);
    EXPECT_TRUE(self.IsActive());
    Frames(1);
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(suicidal.IsActive());
    EXPECT_EQ(completes, 0);

    // The same, with the kill coming from OnComplete.
    self = Tweens::MoveY(t, 1.0f, 0.5f).OnComplete([&] {
        ++completes;
        self.Kill(true);
        victim.Kill();
        Tweens::KillTweensOf(t);
        started = Tweens::MoveZ(t, 1.0f, 0.5f);
    });
    // Now the move reaches its half second and its callback kills, completes and starts tweens in
    // one go. The victim lasts a full second and has run for about half of it, so only the kill
    // can have ended it.
    Frames(30);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(victim.IsActive());
    EXPECT_TRUE(started.IsActive());
    EXPECT_EQ(pos().z, 0.0f); // made inside a callback: it moves from the next frame on
    Frames(30);
    EXPECT_EQ(pos().z, 1.0f);
    EXPECT_EQ(completes, 1);
}

// The first frame runs the old callback, which puts another in its place; frames two and three run
// the new one. The running callback must survive being replaced until it returns. Unlike ease,
// delay and loops, a callback may be set after the start.
TEST_F(TweenTest, ACallbackMayReplaceItselfWhileRunning) {
    int first = 0, second = 0;
    TweenHandle h;
    h = Tweens::MoveX(t, 1.0f, 1.0f).OnUpdate([&] {
        ++first;
        h.OnUpdate([&] { ++second; });
    });
    Frames(3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

// An exception must not leave the runner, or the tweens behind it would miss their frame. The
// failing tween is stopped and its message logged, while the other one finishes on time.
TEST_F(TweenTest, AThrowingCallbackStopsOnlyItsTween) {
    LogCapture log;
    TweenHandle bad = Tweens::MoveX(t, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tweens::MoveY(t, 1.0f, 1.0f);
    Frames(60);
    EXPECT_FALSE(bad.IsActive());
    EXPECT_EQ(pos().y, 1.0f);
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines[0].find("boom"), std::string::npos);
}

// --- bad input and odd durations ---------------------------------------------------------------

TEST_F(TweenTest, ZeroAndUnusableDurationsEndOnTheNextUpdate) {
    LogCapture log;
    const float durations[] = {0.0f, -1.0f, kNaN, kInf, -kInf};
    for (float d : durations) {
        SCOPED_TRACE(d);
        log.lines.clear();
        t->SetPosition({0, 0, 0});
        int completes = 0;
        // Endless loops are asked for on purpose: with no usable length they would spin forever,
        // so the tween must instead apply its end value on the next update and complete once.
        TweenHandle h = Tweens::Move(t, {1, 2, 3}, d).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completes; });
        // Zero and negative lengths are accepted quietly, while NaN and the infinities log one
        // warning each. The position stays put until the next frame in either case.
        EXPECT_EQ(log.lines.size(), std::isfinite(d) ? 0u : 1u);
        EXPECT_EQ(pos(), Vector3(0, 0, 0));
        Frames(1);
        EXPECT_EQ(pos(), Vector3(1, 2, 3));
        EXPECT_EQ(completes, 1);
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenTest, MissingTargetOrCallbackGivesAnInactiveHandle) {
    LogCapture log;
    // The setters are chained on an inactive handle, which must accept them and do nothing. The
    // callback fails the test if it is ever called.
    TweenHandle a = Tweens::Move(nullptr, {1, 0, 0}, 1.0f).SetEase(Ease::InBack).OnComplete([] { FAIL(); });
    TweenHandle b = Tweens::Value(go, 0, 1, 1.0f, nullptr);
    TweenHandle c = Tweens::To<float>(nullptr, [] { return 0.0f; }, [](float) {}, 1.0f, 1.0f);
    // A sequence without an owner is inactive too, and adding to it, even an inactive tween, must
    // do no harm.
    Sequence s = Tweens::NewSequence(nullptr).Append(a).AppendInterval(1);
    Frames(70);
    for (const TweenHandle& h : {a, b, c, TweenHandle(s)}) {
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(h.Elapsed(), 0.0f);
    }
    // A lower bound: each of the four calls has to warn about its missing piece, and the further
    // calls on the dead sequence may add more lines.
    EXPECT_GE(log.lines.size(), 4u);
}

TEST_F(TweenTest, SettingsAreFixedOnceStarted) {
    LogCapture log;
    TweenHandle h = Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(30);
    // A tween that has begun keeps its settings: each of the three calls logs a line and changes
    // nothing. Had the delay or the loops been taken, the tween would not end on frame sixty.
    h.SetDelay(5).SetLoops(4).SetEase(Ease::InBack);
    EXPECT_EQ(log.lines.size(), 3u);
    Frames(30);
    EXPECT_EQ(pos().x, 1.0f);
    EXPECT_FALSE(h.IsActive());
}

// Uses plain TEST rather than the fixture, which would keep an engine alive throughout. Handles
// are used with no engine at all and then beside a new one.
TEST(TweenHandles, OutliveTheirEngine) {
    TweenHandle old;
    {
        Engine e;
        old = Tweens::MoveX(GameObject::Create("a")->transform(), 1.0f, 10.0f);
        EXPECT_TRUE(old.IsActive());
    }
    EXPECT_FALSE(old.IsActive()); // no engine at all
    old.Kill(true);
    old.SetEase(Ease::Linear).Pause();
    Engine e;
    TweenHandle fresh = Tweens::MoveX(GameObject::Create("b")->transform(), 1.0f, 10.0f);
    // Ids must not start over with a new engine; otherwise the old handle would match the first
    // tween made there and could kill it.
    EXPECT_FALSE(old.IsActive()); // never confused with the new engine's tweens
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_NE(old.id(), fresh.id());
}

// --- builders ----------------------------------------------------------------------------------

TEST_F(TweenTest, TransformBuildersReachTheirEnd) {
    GameObject* parent = GameObject::Create("parent");
    parent->transform()->SetPosition({10, 0, 0});
    t->SetParent(parent->transform(), false);
    t->SetLocalPosition({1, 2, 3});

    struct Case {
        const char* name;
        std::function<TweenHandle()> make;
        std::function<bool()> atEnd;
    };
    // The cases depend on their order, as each starts where the last one ended. The parent at x =
    // 10 keeps local and world values apart: LocalMove to (0, 1, 0) ends at world (10, 1, 0),
    // MoveX then gives (-2, 1, 0), and the relative Move later adds one to each axis of (-2, 7,
    // 4).
    const std::vector<Case> cases = {
        {"Move", [&] { return Tweens::Move(t, {5, 5, 5}, 1); }, [&] { return Near(pos(), {5, 5, 5}); }},
        {"LocalMove", [&] { return Tweens::LocalMove(t, {0, 1, 0}, 1); },
         [&] { return Near(pos(), {10, 1, 0}); }},
        {"MoveX", [&] { return Tweens::MoveX(t, -2, 1); }, [&] { return Near(pos(), {-2, 1, 0}); }},
        {"MoveY", [&] { return Tweens::MoveY(t, 7, 1); }, [&] { return Near(pos(), {-2, 7, 0}); }},
        {"MoveZ", [&] { return Tweens::MoveZ(t, 4, 1); }, [&] { return Near(pos(), {-2, 7, 4}); }},
        {"relative Move", [&] { return Tweens::Move(t, {1, 1, 1}, 1).SetRelative(); },
         [&] { return Near(pos(), {-1, 8, 5}); }},
        {"Scale uniform", [&] { return Tweens::Scale(t, 2.0f, 1); }, [&] { return Near(t->localScale(), {2, 2, 2}); }},
        {"Scale", [&] { return Tweens::Scale(t, Vector3(1, 2, 3), 1); },
         [&] { return Near(t->localScale(), {1, 2, 3}); }},
        {"ScaleX", [&] { return Tweens::ScaleX(t, 4, 1); }, [&] { return Near(t->localScale(), {4, 2, 3}); }},
        {"Rotate", [&] { return Tweens::Rotate(t, {0, 90, 0}, 1); },
         [&] { return Quat::Angle(t->rotation(), Quat::Euler(0, 90, 0)) < 0.05f; }},
        {"LocalRotate", [&] { return Tweens::LocalRotate(t, {30, 0, 45}, 1); },
         [&] { return Quat::Angle(t->localRotation(), Quat::Euler(30, 0, 45)) < 0.05f; }},
        {"Jump", [&] { return Tweens::Jump(t, {3, 0, 3}, 2.0f, 3, 1); }, [&] { return Near(pos(), {3, 0, 3}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OutBack passes the target before it settles, so a builder that did not apply its end
        // value on the last frame would be caught off the mark.
        TweenHandle h = c.make().SetEase(Ease::OutBack);
        Frames(60);
        EXPECT_TRUE(c.atEnd());
        EXPECT_FALSE(h.IsActive());
    }
}

TEST_F(TweenTest, JumpHopsAboveTheLine) {
    float highest = 0;
    int landings = 0;
    float previous = 0;
    bool rising = true;
    Tweens::Jump(t, {4, 0, 0}, 2.0f, 2, 1.0f).SetEase(Ease::Linear).OnUpdate([&] {
        float y = pos().y;
        highest = std::max(highest, y);
        // Turns the heights into a count of landings: a fall after a rise clears the flag, and the
        // next rise counts one. The final landing is not followed by a rise, so two hops give one.
        if (rising && y < previous) rising = false;
        if (!rising && y > previous) {
            rising = true;
            ++landings;
        }
        previous = y;
    });
    // A quarter of a second is half of the first of two hops: a quarter of the way along x and at
    // the full height of 2.
    Frames(15); // the top of the first hop
    EXPECT_TRUE(Near(pos(), {1, 2, 0}, 1e-3f));
    Frames(15); // landing between the hops
    EXPECT_TRUE(Near(pos(), {2, 0, 0}, 1e-3f));
    Frames(30);
    EXPECT_EQ(pos(), Vector3(4, 0, 0));
    EXPECT_NEAR(highest, 2.0f, 1e-3f);
    EXPECT_EQ(landings, 1);
}

TEST_F(TweenTest, RotationTakesTheShortWayUnlessRelative) {
    // Absolute: 0 -> 270 turns -90 through 315, never through 90.
    bool passedNinety = false;
    Tweens::LocalRotate(t, {0, 270, 0}, 1).SetEase(Ease::Linear).OnUpdate([&] {
        // The long way round would turn 4.5 degrees a frame. The window reaches 5 degrees to
        // either side of 90, so such a path could not step over it unseen.
        passedNinety |= Quat::Angle(t->localRotation(), Quat::Euler(0, 90, 0)) < 5.0f;
    });
    Frames(30);
    EXPECT_NEAR(Quat::Angle(t->localRotation(), Quat::Euler(0, 315, 0)), 0.0f, 0.05f);
    Frames(30);
    EXPECT_FALSE(passedNinety);

    // Relative: a full turn, through the back.
    t->SetLocalRotation(Quat::Identity());
    // A turn of 360 degrees ends in the same rotation it starts from, so blending between the two
    // end rotations would not move at all. The relative form has to run the angle itself, which
    // puts it at 180 half way.
    Tweens::LocalRotate(t, {0, 360, 0}, 1).SetRelative().SetEase(Ease::Linear);
    Frames(30);
    EXPECT_NEAR(Quat::Angle(t->localRotation(), Quat::Euler(0, 180, 0)), 0.0f, 0.05f);
    Frames(30);
    EXPECT_NEAR(Quat::Angle(t->localRotation(), Quat::Identity()), 0.0f, 0.05f);
}

TEST_F(TweenTest, GenericValuesColoursAndFades) {
    Vector2 anchored{0, 0};
    Vector4 colour{1, 1, 1, 1};
    std::vector<float> values;
    FakeGraphic* g = go->AddComponent<FakeGraphic>();
    float minAlpha = 1, maxAlpha = 0;
    // The getter is how the tween learns its start value and the setter how it writes. The object
    // only serves as the owner, so any type that can be blended works without a builder of its
    // own.
    Tweens::To<Vector2>(go, [&] { return anchored; }, [&](Vector2 v) { anchored = v; }, Vector2(100, -50), 1.0f);
    Tweens::To<Vector4>(go, [&] { return colour; }, [&](Vector4 c) { colour = c; }, Vector4(1, 0, 0, 0.5f), 1.0f);
    Tweens::Value(go, 10, 20, 1.0f, [&](float v) { values.push_back(v); }).SetEase(Ease::Linear);
    Tweens::Fade(g, 0.0f, 1.0f).SetEase(Ease::OutBack).OnUpdate([&] {
        minAlpha = std::min(minAlpha, g->alpha());
        maxAlpha = std::max(maxAlpha, g->alpha());
    });
    Frames(60);
    EXPECT_EQ(anchored, Vector2(100, -50));
    EXPECT_EQ(colour, Vector4(1, 0, 0, 0.5f));
    // One call per frame, the last included. The thirtieth value is half way between 10 and 20.
    // The size is asserted because the next lines index into the vector.
    ASSERT_EQ(values.size(), 60u);
    EXPECT_NEAR(values[29], 15.0f, 1e-3f);
    EXPECT_EQ(values.back(), 20.0f);
    EXPECT_EQ(g->alpha(), 0.0f);
    EXPECT_EQ(minAlpha, 0.0f); // OutBack overshoots below 0 before the end; alpha stops at 0
    EXPECT_LE(maxAlpha, 1.0f);
}

TEST_F(TweenTest, FromJumpsToTheGivenValueAndPlaysBack) {
    t->SetPosition({5, 0, 0});
    // From swaps the ends: the given value is applied at once and the tween plays back to the
    // value it found, 5. After sixty frames the delay has used half a second and the move is half
    // done, at 2.5.
    TweenHandle h = Tweens::MoveX(t, 0.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).From();
    EXPECT_EQ(pos().x, 0.0f); // at once, not after the delay
    Frames(60);
    EXPECT_NEAR(pos().x, 2.5f, 1e-3f);
    Frames(30);
    EXPECT_EQ(pos().x, 5.0f);
    EXPECT_FALSE(h.IsActive());

    // With SetRelative the given 1 is an offset: the scale jumps from 1 to 1 + 1 = 2 and plays
    // back to 1.
    Tweens::ScaleX(t, 1.0f, 1.0f).SetRelative().From(); // from 2 back to 1
    EXPECT_EQ(t->localScale().x, 2.0f);
    Frames(60);
    EXPECT_EQ(t->localScale().x, 1.0f);
}

// --- sequences ---------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceOfTwoMovesWithAnIntervalLoops) {
    int completes = 0, callbacks = 0;
    TweenHandle first = Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    TweenHandle second = Tweens::MoveY(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    // One loop lasts 1 + 0.5 + 1 = 2.5 seconds, so two take five. The callback sits at the end of
    // the loop and fires once in each, while OnComplete belongs to the whole sequence.
    Sequence s = Tweens::NewSequence(go)
                     .Append(first)
                     .AppendInterval(0.5f)
                     .Append(second)
                     .AppendCallback([&] { ++callbacks; });
    s.SetLoops(2).OnComplete([&] { ++completes; });
    // A quarter second is exact in a float, so the sums carry no rounding and the times noted
    // below are met precisely.
    auto step = [&](int n) { e.RunFrames(n, 0.25f); };

    step(2); // 0.5 s
    EXPECT_TRUE(Near(pos(), {0.5f, 0, 0}));
    step(3); // 1.25 s: in the interval
    EXPECT_TRUE(Near(pos(), {1, 0, 0}));
    step(3); // 2.0 s
    EXPECT_TRUE(Near(pos(), {1, 0.5f, 0}));
    step(3); // 2.75 s: the second loop replays from the start
    EXPECT_TRUE(Near(pos(), {0.25f, 0, 0}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(completes, 0);
    step(8); // 4.75 s
    EXPECT_TRUE(Near(pos(), {1, 0.75f, 0}));
    EXPECT_TRUE(s.IsActive());
    step(1); // 5.0 s
    EXPECT_EQ(pos(), Vector3(1, 1, 0));
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(first.IsActive());
    step(8);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceLoopPutsEverythingBackBeforeReplaying) {
    // Two moves of the same value after a pause: the second loop's pause shows the very start.
    Sequence s = Tweens::NewSequence(go)
                     .AppendInterval(0.5f)
                     .Append(Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear))
                     .Append(Tweens::MoveX(t, 2.0f, 1.0f).SetEase(Ease::Linear));
    s.SetLoops(2);
    e.RunFrames(10, 0.25f); // 2.5 s: the end of the first loop
    // A quarter second into the second loop, still within its opening pause. Both moves ended at
    // 2, so reading 0 here shows that they were undone together when the loop began, and not when
    // each started again.
    e.RunFrames(1, 0.25f);
    EXPECT_EQ(pos().x, 0.0f);
    e.RunFrames(2, 0.25f); // 3.25 s
    EXPECT_TRUE(Near(pos(), {0.25f, 0, 0}));
    // The loop is 1.75 seconds in, a quarter into the second move. That one first started at 1, so
    // it replays from 1 towards 2 and reads 1.25.
    e.RunFrames(4, 0.25f); // 4.25 s: the second move replays from where the first one ended
    EXPECT_TRUE(Near(pos(), {1.25f, 0, 0}));
    e.RunFrames(3, 0.25f);
    EXPECT_EQ(pos().x, 2.0f);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceJoinRunsTogetherAndEndlessLoopsNeverComplete) {
    int completes = 0;
    // Join starts the scale together with the move before it. The next Append waits for the longer
    // of the two, so the y move begins at two seconds and the loop lasts three.
    Sequence s = Tweens::NewSequence(go)
                     .Append(Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear))
                     .Join(Tweens::Scale(t, 3.0f, 2.0f).SetEase(Ease::Linear))
                     .Append(Tweens::MoveY(t, 1.0f, 1.0f).SetEase(Ease::Linear));
    s.SetLoops(-1).OnComplete([&] { ++completes; });
    e.RunFrames(2, 0.25f);
    EXPECT_TRUE(Near(pos(), {0.5f, 0, 0}));
    // Half a second into two seconds of going from 1 to 3 gives 1.5, while the one-second move
    // beside it is already half way.
    EXPECT_TRUE(Near(t->localScale(), {1.5f, 1.5f, 1.5f}));
    e.RunFrames(6, 0.25f); // 2 s: both joined ones are done, the next one starts after the longer
    EXPECT_TRUE(Near(pos(), {1, 0, 0}));
    EXPECT_TRUE(Near(t->localScale(), {3, 3, 3}));
    e.RunFrames(2, 0.25f);
    EXPECT_TRUE(Near(pos(), {1, 0.5f, 0}));
    e.RunSeconds(60, 0.25f);
    EXPECT_EQ(completes, 0);
    EXPECT_TRUE(s.IsActive());
    s.Kill();
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceTweensDieWithTheirTargetOrTheOwner) {
    GameObject* other = GameObject::Create("other");
    int completes = 0;
    Sequence s = Tweens::NewSequence(go)
                     .Append(Tweens::MoveX(other->transform(), 1.0f, 1.0f))
                     .Append(Tweens::MoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear));
    s.OnComplete([&] { ++completes; });
    e.RunFrames(1, 0.25f);
    Destroy(other); // gone at the end of the next frame, half way through its move
    // Enough time for both one-second parts. The lost one must not stall the sequence, whose own
    // owner is alive, so the second part still plays and OnComplete still comes.
    e.RunFrames(8, 0.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
    EXPECT_EQ(pos().x, 1.0f); // the sequence played on without the dead part
    EXPECT_EQ(completes, 1);

    // The owner going takes the whole sequence, its tweens and callbacks along.
    int calls = 0;
    GameObject* owner = GameObject::Create("owner");
    // The target of this move stays alive and is not the owner of the sequence. Once appended, the
    // tween shares the sequence's fate, so destroying the owner stops it short of 5.
    TweenHandle part = Tweens::MoveZ(t, 5.0f, 1.0f);
    Sequence s2 = Tweens::NewSequence(owner).Append(part).AppendCallback([&] { ++calls; });
    e.RunFrames(1, 0.25f);
    Destroy(owner);
    e.RunFrames(8, 0.25f);
    EXPECT_FALSE(s2.IsActive());
    EXPECT_FALSE(part.IsActive());
    EXPECT_EQ(calls, 0);
    EXPECT_LT(pos().z, 5.0f);
}

TEST_F(TweenTest, KillTweensOfReachesIntoSequences) {
    GameObject* owner = GameObject::Create("owner");
    Sequence s = Tweens::NewSequence(owner)
                     .Append(Tweens::MoveX(t, 1.0f, 1.0f))
                     .Append(Tweens::MoveY(owner->transform(), 1.0f, 1.0f));
    e.RunFrames(2, 0.25f);
    EXPECT_TRUE(s.IsPlaying());
    // The count is one although the tween is driven by a sequence with another owner. Only that
    // part is removed, so x stays where it is and the sequence goes on to its second move.
    EXPECT_EQ(Tweens::KillTweensOf(t), 1);
    float x = pos().x;
    e.RunFrames(8, 0.25f);
    EXPECT_EQ(pos().x, x);
    EXPECT_EQ(owner->transform()->position().y, 1.0f);
}

TEST_F(TweenTest, SequenceRefusesWhatItCannotPlay) {
    LogCapture log;
    TweenHandle running = Tweens::MoveX(t, 1.0f, 1.0f);
    // One frame is run so that this tween has started, which is what makes it unfit for a
    // sequence.
    Frames(1);
    Sequence s = Tweens::NewSequence(go).Append(running); // already started
    s.Append(s);                                           // itself
    TweenHandle endless = Tweens::MoveY(t, 1.0f, 1.0f).SetLoops(-1);
    s.Append(endless).SetLoops(2, LoopType::Yoyo); // loops restart instead
    Tweens::NewSequence(go).Append(endless);      // already taken
    // One line for each refusal: a started tween, the sequence itself, the Yoyo type and a tween
    // that already belongs to another sequence. Appending the endless tween is not refused and
    // logs nothing yet.
    EXPECT_EQ(log.lines.size(), 4u);
    e.RunFrames(1, 0.25f);
    EXPECT_EQ(log.lines.size(), 5u); // the endless tween plays once
    // Eight quarter-second frames in all are the two loops of one second. The endless tween
    // counted as a single play, or the sequence could not have ended here.
    e.RunFrames(7, 0.25f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(endless.IsActive());
    EXPECT_EQ(pos().y, 1.0f); // a yoyo would have come back down
}

} // namespace
