// The utility scheduler: countdown and condition events, the update list, the action queue,
// routines on the hidden persistent object, and CustomWait.
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "game/Utilities/Common/CoroutineMediator.h"
#include "game/Utilities/Common/CoroutineUtil.h"
#include "game/Utilities/Common/CustomWait.h"
#include "game/Utilities/Common/IUpdate.h"
#include "game/Utilities/Common/WaitUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <future>
#include <string>
#include <vector>

using namespace Utilities::Common;
using engine::Engine;

namespace {

// Drives the scheduler through a real engine one frame at a time and checks which callbacks fire,
// on which frame, in what order and what stays registered. Most tests register work through
// WaitUtil, CoroutineUtil or CustomWait, advance with Tick or RunFrames, then compare counters
// that the callbacks capture by reference. Registered work ends up in the object behind
// Mediator(), whose lists and enabled flag are the other thing checked. The time scale is set
// through static calls, so a test that changes it puts it back to 1 at its end. The last test
// stands outside the fixture because it has to outlive its engine.
constexpr float kFrame = 0.25f; // exact in binary: sums of frames hit the waits exactly

// gtest builds a new fixture for each test, so the engine and the list of log lines start fresh.
// The engine exists before SetUp runs, so lines logged while it is built are not collected.
struct Scheduler : ::testing::Test {
    void SetUp() override {
        engine::Log::SetStderrEnabled(false);
        // The callback cannot capture, so the fixture travels as the void pointer. Only warnings
        // and errors are kept; otherwise an ordinary info line would upset the exact counts taken
        // from `logged`.
        engine::Log::SetHook([](engine::LogLevel l, std::string_view m, void* self) {
            if (l >= engine::LogLevel::Warning) static_cast<Scheduler*>(self)->logged.emplace_back(m);
        }, this);
    }
    // The hook holds this fixture's address. It is cleared before the members are destroyed, or a
    // line logged while the engine shuts down would write into a dying object.
    void TearDown() override {
        engine::Log::SetHook(nullptr, nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    std::vector<std::string> logged;
    Engine e;
};

CoroutineMediator* Mediator() { return CoroutineMediator::Instance(); }

} // namespace

TEST_F(Scheduler, CountdownFiresOnScaledOrUnscaledTime) {
    engine::Time::SetTimeScale(0.5f);
    // -1 means "not fired yet", which an overshoot of exactly 0 could not be told apart from
    // otherwise.
    float scaledOvershoot = -1, unscaledOvershoot = -1;
    int scaledFrame = 0, unscaledFrame = 0;
    WaitUtil::Start(2.0f, [&](float over) { scaledOvershoot = over; scaledFrame = int(engine::Time::frameCount()); });
    WaitUtil::Start(2.0f, true, [&](float over) { unscaledOvershoot = over; unscaledFrame = int(engine::Time::frameCount()); });
    // At half speed a frame adds 0.125 s of game time, so 2 / 0.125 gives 16 frames. Twenty frames
    // pass both due times.
    e.RunFrames(20, kFrame);
    // 2 s of game time at half speed is 4 s of real time (16 frames); unscaled, 2 s (8 frames).
    EXPECT_EQ(scaledFrame, 16);
    // An absolute frame number, which holds because the fixture's engine has not ticked before
    // this test.
    EXPECT_EQ(unscaledFrame, 8);
    EXPECT_FLOAT_EQ(scaledOvershoot, 0.0f);
    EXPECT_FLOAT_EQ(unscaledOvershoot, 0.0f);
    EXPECT_TRUE(Mediator()->countdownEvents().IsEmpty());
    // The checks above are EXPECT, not ASSERT, so a failing one still lets the test reach this
    // reset.
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(Scheduler, OvershootIsPassedToTheAction) {
    float over = -1;
    // After one frame 0.25 s have passed and the event is not due; after two it is 0.5 s, which is
    // 0.2 s past the wait. The check uses a tolerance because 0.3 is not exact in binary.
    WaitUtil::Start(0.3f, [&](float o) { over = o; });
    e.RunFrames(2, kFrame);
    EXPECT_NEAR(over, 0.2f, 1e-6f);
}

TEST_F(Scheduler, SameNonZeroIdReplacesInPlaceAndZeroNeverReplaces) {
    std::vector<std::string> fired;
    // The tag is captured by value, since the parameter is gone by the time the action runs; the
    // list of fired tags is shared by reference.
    auto make = [&](int id, std::string tag) {
        auto ev = std::make_shared<WaitUtil::CountdownEvent>(id);
        ev->waitTime = 1.0f;
        ev->doSomething = [&fired, tag](float) { fired.push_back(tag); };
        return ev;
    };
    WaitUtil::Start(make(0, "a0"));
    WaitUtil::Start(make(7, "first7"));
    WaitUtil::Start(make(0, "b0"));
    // The list goes from a0, first7, b0 to a0, second7, b0. The two events with id 0 stay side by
    // side, because 0 does not count as a match.
    auto second = WaitUtil::Start(make(7, "second7"));
    const auto& events = Mediator()->countdownEvents().Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1], second); // the first id-7 event's place
    // Four quarter-second frames add up to the 1 s wait exactly, so the three events left are due
    // in the same tick.
    e.RunFrames(4, kFrame);
    // Ticked from the last to the first.
    EXPECT_EQ(fired, (std::vector<std::string>{"b0", "second7", "a0"}));
}

TEST_F(Scheduler, RemovalByIdAndByReference) {
    int fired = 0;
    // The handle returned by Start is what allows removal by reference further down, with no need
    // for an id.
    auto a = WaitUtil::Start(0.5f, [&](float) { ++fired; });
    auto b = std::make_shared<WaitUtil::CountdownEvent>(3);
    b->waitTime = 0.5f;
    b->doSomething = [&](float) { ++fired; };
    WaitUtil::Start(b);
    WaitUtil::RemoveCountdownEvent(3);
    WaitUtil::RemoveCountdownEvent(a);
    WaitUtil::RemoveCountdownEvent(99); // not registered: nothing happens
    // One second is twice the wait of both events, so either would have fired had its removal
    // failed.
    e.RunFrames(4, kFrame);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(a->isRegistered());
}

// An action that removes, clears or re-registers events while the manager walks its list must
// not end the wrong event, tick one twice, or read past the end.
TEST_F(Scheduler, ActionsThatChangeTheListDuringATick) {
    std::vector<std::string> fired;
    WaitUtil::CountdownEventPtr early, late, self;
    early = WaitUtil::Start(0.25f, [&](float) { fired.push_back("early"); });
    // `late` is registered after `early`, so it is ticked first; when it fires it removes
    // `early`, which must then neither fire nor be counted.
    late = WaitUtil::Start(0.25f, [&](float) {
        fired.push_back("late");
        WaitUtil::RemoveCountdownEvent(early);
    });
    e.Tick(kFrame);
    EXPECT_EQ(fired, (std::vector<std::string>{"late"}));
    // Both are gone after a single tick: one because it fired, the other because it was removed
    // before its turn came.
    EXPECT_TRUE(Mediator()->countdownEvents().IsEmpty());

    // An action that empties the scheduler while earlier-registered events are still due.
    fired.clear();
    int others = 0;
    WaitUtil::Start(0.25f, [&](float) { ++others; });
    WaitUtil::Start(0.25f, [&](float) { ++others; });
    // Registered last, so ticked first: the other two are still ahead in the walk when the list is
    // emptied under it.
    WaitUtil::Start(0.25f, [&](float) {
        fired.push_back("clear");
        Mediator()->Clear();
    });
    e.Tick(kFrame);
    EXPECT_EQ(fired, (std::vector<std::string>{"clear"}));
    EXPECT_EQ(others, 0);

    // An auto-restarting event that replaces itself by id: the replacement stays, the old one
    // is not restarted into the list again.
    fired.clear();
    self = std::make_shared<WaitUtil::CountdownEvent>(5);
    self->waitTime = 0.25f;
    self->autoRestart = true;
    self->doSomething = [&](float) {
        fired.push_back("self");
        auto replacement = std::make_shared<WaitUtil::CountdownEvent>(5);
        // Far longer than the three frames run below, so the replacement is still waiting when the
        // list is examined.
        replacement->waitTime = 10.0f;
        replacement->doSomething = [&](float) { fired.push_back("replacement"); };
        // Takes the id-5 place while the old event's own action is still running. The restart that
        // would follow must notice that the event has been replaced.
        WaitUtil::Start(replacement);
    };
    WaitUtil::Start(self);
    // A wrongly restarted event would be due again on the second and third frames and would add
    // more "self" entries.
    e.RunFrames(3, kFrame);
    EXPECT_EQ(fired, (std::vector<std::string>{"self"}));
    ASSERT_EQ(Mediator()->countdownEvents().Count(), 1u);
    EXPECT_NE(Mediator()->countdownEvents().Events()[0], self);
}

TEST_F(Scheduler, EventsAddedByAnActionAreCountedFromTheNextFrame) {
    float innerElapsedAtFire = -1;
    WaitUtil::Start(0.25f, [&](float) {
        auto inner = std::make_shared<WaitUtil::CountdownEvent>();
        // With no wait at all, the inner event is due on the first tick that counts it, so the
        // frame on which it fires shows when counting began.
        inner->waitTime = 0.0f;
        // A shared_ptr captured here would make the event own its action and the action own the
        // event, and neither would be freed.
        WaitUtil::CountdownEvent* raw = inner.get(); // no self-owning capture
        inner->doSomething = [&innerElapsedAtFire, raw](float) { innerElapsedAtFire = raw->Elapsed(); };
        WaitUtil::Start(inner);
    });
    e.Tick(kFrame);
    // Still -1: the tick that added the event did not reach it. Had it been counted in that tick,
    // it would have fired already.
    EXPECT_FLOAT_EQ(innerElapsedAtFire, -1.0f);
    e.Tick(kFrame);
    EXPECT_FLOAT_EQ(innerElapsedAtFire, kFrame);
}

TEST_F(Scheduler, BreakConditionAndAutoRestart) {
    int fired = 0;
    bool stop = false;
    auto ev = std::make_shared<WaitUtil::CountdownEvent>();
    ev->waitTime = 0.5f;
    ev->autoRestart = true;
    ev->doSomething = [&](float) { ++fired; };
    ev->breakCondition = [&] { return stop; };
    WaitUtil::Start(ev);
    e.RunFrames(4, kFrame); // fires at 0.5 and 1.0
    EXPECT_EQ(fired, 2);
    stop = true; // on a restarting event a break restarts it without the action
    e.RunFrames(4, kFrame);
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(ev->isRegistered());
    // The last break put the count back to its start, so a restarting event outlives a break with
    // nothing elapsed.
    EXPECT_FLOAT_EQ(ev->Elapsed(), 0.0f);

    auto once = WaitUtil::Start(5.0f, [&](float) { ++fired; });
    // Set after Start: the handle refers to the registered event itself, so the condition applies
    // from the next tick. On a one-shot event a break ends it, again without the action.
    once->breakCondition = [] { return true; };
    e.Tick(kFrame);
    EXPECT_FALSE(once->isRegistered());
    EXPECT_EQ(fired, 2);
}

TEST_F(Scheduler, ReturnFromPauseAddsTheGapOnceToUnscaledEvents) {
    // The 100 s waits keep both events alive for the whole test; only their elapsed time matters.
    auto unscaled = WaitUtil::Start(100.0f, true, [](float) {});
    auto scaled = WaitUtil::Start(100.0f, [](float) {});
    e.RunFrames(2, kFrame);
    e.SetApplicationPaused(true);
    e.SetApplicationPaused(false); // recorded now, at unscaled time 0.5
    e.Tick(kFrame);                // unscaled now 0.75: 0.25 added once on top of the frame
    // Three frames give 0.75 s, and the gap since the recorded time, 0.75 - 0.5 = 0.25, brings it
    // to 1.0. The scaled event gets no gap and stays at 0.75.
    EXPECT_FLOAT_EQ(unscaled->Elapsed(), 0.5f + kFrame + 0.25f);
    EXPECT_FLOAT_EQ(scaled->Elapsed(), 0.75f);
    e.Tick(kFrame);
    // Only the frame's 0.25 is added to the 1.0; a gap applied again would show here.
    EXPECT_FLOAT_EQ(unscaled->Elapsed(), 1.25f);
}

TEST_F(Scheduler, ConditionEvents) {
    int triggered = 0, updates = 0;
    auto already = std::make_shared<WaitUtil::ConditionEvent>();
    already->triggerCondition = [] { return true; };
    already->onTrigger = [&] { ++triggered; };
    already->onUpdate = [&] { ++updates; };
    WaitUtil::Start(already);
    e.Tick(kFrame);
    EXPECT_EQ(triggered, 1); // fires on the next tick, without onUpdate
    EXPECT_EQ(updates, 0);

    bool ready = false;
    auto later = std::make_shared<WaitUtil::ConditionEvent>(4);
    later->triggerCondition = [&] { return ready; };
    later->onTrigger = [&] { ++triggered; };
    later->onUpdate = [&] { ++updates; };
    WaitUtil::Start(later);
    // The condition is false on each of the three frames, and each calls onUpdate once.
    e.RunFrames(3, kFrame);
    EXPECT_EQ(updates, 3);
    ready = true;
    e.Tick(kFrame);
    EXPECT_EQ(triggered, 2);
    EXPECT_FALSE(later->isRegistered());

    // An action that re-registers its own event keeps it for another round.
    int rounds = 0;
    WaitUtil::ConditionEventPtr again = std::make_shared<WaitUtil::ConditionEvent>();
    again->triggerCondition = [] { return true; };
    // Captures the variable `again` by reference rather than copying the pointer, so the event
    // does not own itself.
    again->onTrigger = [&] {
        if (++rounds < 3) again->Start();
    };
    WaitUtil::Start(again);
    // The third run does not call Start, so the count stops at 3 although more frames follow.
    e.RunFrames(5, kFrame);
    EXPECT_EQ(rounds, 3);
    again.reset();
}

TEST_F(Scheduler, ConditionActionRemovingAnotherEventDuringTheTick) {
    std::vector<std::string> fired;
    WaitUtil::ConditionEventPtr first = WaitUtil::Start([] { return true; }, [&] { fired.push_back("first"); });
    // Registered second and so visited first: it removes `first` before the walk gets there,
    // although that event's condition already holds.
    WaitUtil::Start([] { return true; }, [&] {
        fired.push_back("second");
        WaitUtil::RemoveConditionEvent(first);
    });
    e.Tick(kFrame);
    EXPECT_EQ(fired, (std::vector<std::string>{"second"}));
}

TEST_F(Scheduler, QueuedActionsRunOnePerFrameInOrder) {
    std::vector<int> ran;
    // `i` is captured by value so that each action keeps its own number after the loop has moved
    // on.
    for (int i = 1; i <= 3; ++i) WaitUtil::Enqueue([&ran, i] { ran.push_back(i); });
    e.Tick(kFrame);
    EXPECT_EQ(ran, (std::vector<int>{1}));
    e.Tick(kFrame);
    e.Tick(kFrame);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    e.Tick(kFrame);
    EXPECT_FALSE(Mediator()->enabled()); // nothing left: switched off
}

TEST_F(Scheduler, IdleSchedulerWakesForNewWorkAndKeepsRunningRoutines) {
    WaitUtil::Enqueue([] {});
    e.RunFrames(2, kFrame);
    // Kept to show at the end that the same component woke up, not a new one in its place.
    CoroutineMediator* m = Mediator();
    ASSERT_FALSE(m->enabled());
    // Only the component is switched off. Its object stays active, which is what lets routines on
    // it go on.
    EXPECT_TRUE(m->gameObject()->activeInHierarchy());

    // A routine on the idle (switched-off) object still runs to its end.
    int steps = 0;
    // The counter is passed as a parameter, which is copied into the coroutine's frame. A capture
    // would live in the lambda object, which must then outlive the routine.
    auto routine = [](int* counter) -> engine::Routine {
        for (int i = 0; i < 4; ++i) {
            ++*counter;
            co_await engine::WaitForSeconds{0.25f};
        }
    };
    engine::RoutineHandle h = CoroutineUtil::StartCoroutine(routine(&steps));
    EXPECT_TRUE(h);
    // Four steps 0.25 s apart need about one second; six frames give 1.5 s.
    e.RunFrames(6, kFrame);
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(CoroutineUtil::IsRunning(h));
    EXPECT_FALSE(m->enabled());

    // Work queued while idle runs on the next frame.
    bool ran = false;
    WaitUtil::Enqueue([&] { ran = true; });
    e.Tick(kFrame);
    EXPECT_TRUE(ran);
    EXPECT_EQ(Mediator(), m);
}

TEST_F(Scheduler, TheSchedulerObjectSurvivesASceneLoad) {
    // The scene is empty, so nothing in it could rebuild the scheduler or the pending event.
    engine::SceneManager::Register("UtilitiesSchedulerNext", [](engine::Scene&) {});
    int fired = 0;
    WaitUtil::Start(1.0f, [&](float) { ++fired; });
    CoroutineMediator* m = Mediator();
    EXPECT_EQ(m->gameObject()->name(), "CoroutineMedator");
    engine::SceneManager::LoadScene("UtilitiesSchedulerNext");
    // The event needs four frames; five leave one to spare around the scene change.
    e.RunFrames(5, kFrame);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(Mediator(), m);
}

TEST_F(Scheduler, UpdateListGetsUnscaledTimeAndDropsExpiredEntries) {
    struct Counter : IUpdate {
        float total = 0;
        void Update(float dt) override { total += dt; }
    };
    // With game time stopped, any growth of a total can only come from unscaled time.
    engine::Time::SetTimeScale(0.0f);
    auto a = std::make_shared<Counter>();
    auto b = std::make_shared<Counter>();
    WaitUtil::AddUpdate(a);
    WaitUtil::AddUpdate(a); // once only
    WaitUtil::AddUpdate(b);
    e.RunFrames(2, kFrame);
    // Two frames of 0.25 s. Had the second AddUpdate made another entry, the total would be 1.0.
    EXPECT_FLOAT_EQ(a->total, 0.5f);
    b.reset(); // gone without RemoveUpdate: dropped, not called
    WaitUtil::RemoveUpdate(a);
    e.RunFrames(2, kFrame);
    EXPECT_FLOAT_EQ(a->total, 0.5f);
    EXPECT_FALSE(Mediator()->enabled());
    engine::Time::SetTimeScale(1.0f);
}

TEST_F(Scheduler, WaitTaskReportsOnTheMainThreadOnceTheTaskEnds) {
    std::promise<int> promise;
    std::shared_future<int> task = promise.get_future().share();
    bool finished = false;
    WaitUtil::WaitTask(task, [&] { finished = true; });
    e.RunFrames(3, kFrame);
    EXPECT_FALSE(finished);
    // Joined at once, so the result is set before the next tick and the capture by reference stays
    // valid. Only the tick calls the action.
    std::thread([&] { promise.set_value(3); }).join();
    e.Tick(kFrame);
    EXPECT_TRUE(finished);
}

TEST_F(Scheduler, MissingRequiredCallbacksAreRefusedWithALogLine) {
    auto ev = std::make_shared<WaitUtil::CountdownEvent>();
    ev->waitTime = 1.0f;
    WaitUtil::Start(ev);
    EXPECT_FALSE(ev->isRegistered());
    auto cond = std::make_shared<WaitUtil::ConditionEvent>();
    cond->onTrigger = [] {};
    WaitUtil::Start(cond);
    EXPECT_FALSE(cond->isRegistered());
    // One line for the countdown without an action and one for the condition event without a
    // condition.
    EXPECT_EQ(logged.size(), 2u);
    // An event not held by a shared_ptr cannot register itself.
    WaitUtil::CountdownEvent loose;
    // The action is set, so the missing shared owner is the only reason left for the refusal.
    loose.doSomething = [](float) {};
    loose.Run();
    EXPECT_EQ(logged.size(), 3u);
}

TEST_F(Scheduler, CustomWaitCountsDownOnGameTime) {
    CustomWait w;
    w.waitTime = 1.0f;
    w.offsetTime = 0.25f;
    int started = 0, completed = 0;
    w.onStart = [&] { ++started; };
    w.onComplete = [&] { ++completed; };
    // One frame first, so that the frame time Run takes off is 0.25 s.
    e.Tick(kFrame);
    w.Run(); // the frame it starts in counts: 0.75 - 0.25 left
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(w.isRunning());
    // 0.5 s are left of a 1 s wait, so progress is half. Two more frames take the rest to 0.
    EXPECT_NEAR(w.GetProgress(), 0.5f, 1e-6f);
    e.Tick(kFrame);
    EXPECT_EQ(completed, 0);
    e.Tick(kFrame);
    EXPECT_EQ(completed, 1); // 0.75 s of game time after its start value
    EXPECT_FALSE(w.isRunning());
    EXPECT_GE(w.GetProgress(), 1.0f);
}

TEST_F(Scheduler, CustomWaitBreakKillAndZeroWaitTime) {
    CustomWait w;
    w.waitTime = 10.0f;
    bool stop = false;
    int completed = 0;
    w.breakCondition = [&] { return stop; };
    w.onComplete = [&] { ++completed; };
    e.Tick(kFrame);
    w.Run();
    e.Tick(kFrame);
    stop = true;
    e.Tick(kFrame);
    EXPECT_FALSE(w.isRunning());
    // 12.5 s pass, more than the 10 s wait, so a routine still running after the break would have
    // completed.
    e.RunFrames(50, kFrame);
    EXPECT_EQ(completed, 0);

    CustomWait zero;
    EXPECT_EQ(zero.GetProgress(), 0.0f); // never NaN
    zero.onComplete = [&] { ++completed; };
    // With no wait to count, the completion comes inside this call, before any tick.
    zero.Run();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(zero.GetProgress(), 1.0f);

    {
        CustomWait shortLived;
        shortLived.waitTime = 1.0f;
        shortLived.onComplete = [&] { ++completed; };
        shortLived.Run();
    } // destroyed while running: its routine stops with it
    // Two seconds cover the 1 s wait. A routine left running would work on a destroyed object and
    // raise the count.
    e.RunFrames(8, kFrame);
    EXPECT_EQ(completed, 1);
}

TEST_F(Scheduler, WaitForRealSecondsIgnoresTheTimeScale) {
    engine::Time::SetTimeScale(0.0f);
    bool done = false;
    auto wrapper = [](bool* flag) -> engine::Routine {
        // The awaited wait is itself a routine, so this also covers one routine waiting for
        // another. At 0.25 s a frame it ends on the fourth.
        co_await CoroutineUtil::WaitForRealSeconds(1.0f);
        *flag = true;
    };
    CoroutineUtil::StartCoroutine(wrapper(&done));
    e.RunFrames(3, kFrame);
    EXPECT_FALSE(done);
    e.Tick(kFrame);
    EXPECT_TRUE(done);
    engine::Time::SetTimeScale(1.0f);
}

TEST(SchedulerAfterItsEngine, StaleHandlesAreHarmless) {
    // Declared outside the inner block so that the handle outlives the engine its routine ran in.
    engine::RoutineHandle h;
    {
        Engine e;
        h = CoroutineUtil::StartCoroutine(CoroutineUtil::WaitForRealSeconds(10.0f));
        EXPECT_TRUE(CoroutineUtil::IsRunning(h));
    }
    EXPECT_EQ(CoroutineMediator::Existing(), nullptr);
    // Stopping through a handle whose engine is gone must do nothing, and asking about it must
    // answer false.
    CoroutineUtil::StopCoroutine(h);
    EXPECT_FALSE(CoroutineUtil::IsRunning(h));
}
