// Animator states, cross-fades and the events its clips raise on the animator's object.
#include "engine/Animator.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

// With tenths of a second, a 1 s state played at normal speed reaches mark 0.5 on frame 5, which
// is how the expected frame numbers below are worked out.
constexpr float kDt = 0.1f;

struct Fired {
    std::string name;
    std::int64_t frame;
    std::string state; // the animator's state while the handler ran
    // Lets a test compare a whole record, name, frame and state together.
    bool operator==(const Fired&) const = default;
};

// A game component taking events; reactions are set by the test.
struct Listener : Component, AnimationEventReceiver {
    ENGINE_COMPONENT(Listener)
    std::vector<Fired> fired;
    // Keyed by event name and run from inside the handler, so a test can change the animator while
    // it is still raising events.
    std::map<std::string, std::function<void()>> reactions;
    bool OnAnimationEvent(std::string_view e) override {
        auto* anim = GetComponent<Animator>();
        // Recorded before the reaction runs, so a state switch made by the reaction does not alter
        // the state stored here.
        fired.push_back({std::string(e), Time::frameCount(), anim ? anim->GetCurrentStateName() : ""});
        if (auto it = reactions.find(std::string(e)); it != reactions.end()) it->second();
        // Claims every event, including unknown names, so a test with this listener on the object
        // gets no warning about unhandled events.
        return true;
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (auto& f : fired) out.push_back(f.name);
        return out;
    }
    std::vector<std::int64_t> FramesOf(const std::string& name) const {
        std::vector<std::int64_t> out;
        for (auto& f : fired)
            if (f.name == name) out.push_back(f.frame);
        return out;
    }
};

// Handles only the events it knows, like a game class with a fixed set of methods.
struct Picky : Component, AnimationEventReceiver {
    ENGINE_COMPONENT(Picky)
    int got = 0;
    bool OnAnimationEvent(std::string_view e) override {
        // False reports the event as not taken. The animator warns when no receiver takes an
        // event, so this result decides whether a warning appears.
        if (e != "Known") return false;
        ++got;
        return true;
    }
};

// The length is in seconds, but event marks are fractions of one cycle: a mark of 0.5 in a 2 s
// state lies at 1 s.
AnimatorStateData State(std::string name, float length, bool loop, std::vector<AnimationEventMark> events = {},
                        float speed = 1.0f) {
    return AnimatorStateData{std::move(name), length, loop, speed, std::move(events)};
}

// Returned as a shared pointer to const, so several animators can use one controller without
// changing it. With an empty default state, the first in the list is used.
std::shared_ptr<const AnimatorController> Controller(std::vector<AnimatorStateData> states,
                                                     std::string defaultState = {}) {
    auto c = std::make_shared<AnimatorController>();
    c->name = "test";
    c->states = std::move(states);
    c->defaultState = std::move(defaultState);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    AnimatorTest() {
        Log::SetStderrEnabled(false);
        // The lambda captures nothing; the fixture reaches it through the self pointer. Only
        // warnings and worse are kept, so tests can count them exactly.
        Log::SetHook(
            [](LogLevel level, std::string_view m, void* self) {
                if (level >= LogLevel::Warning) static_cast<AnimatorTest*>(self)->warnings.emplace_back(m);
            },
            this);
    }
    ~AnimatorTest() override {
        // Members are destroyed after this body, warnings first and the engine last. The hook has
        // to go now, or a message logged during the engine's teardown would write to a destroyed
        // vector.
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
    }

    // An object with an animator on `controller` and a listener.
    Animator* Make(std::shared_ptr<const AnimatorController> controller) {
        GameObject* go = GameObject::Create("npc");
        Animator* a = go->AddComponent<Animator>(std::move(controller));
        // Overwrites the fixture's listener, so after several calls it belongs to the newest
        // object.
        listener = go->AddComponent<Listener>();
        return a;
    }
    void Frames(int n, float dt = kDt) { e.RunFrames(n, dt); }

    Engine e;
    Listener* listener = nullptr;
    std::vector<std::string> warnings;
};

// --- when events fire ---

struct EventCase {
    const char* label;
    float length;
    // A fraction of the clip and not seconds.
    float eventTime;
    float stateSpeed;
    float animatorSpeed;
    bool loop;
    std::vector<std::int64_t> frames; // frames (0.1 s each) on which the event fires, over 25 frames
};

TEST_F(AnimatorTest, EventsFireOnTheFrameThePlayheadReachesThem) {
    // An event fires on the first frame at or past its mark. With state speed 2, mark 0.5 of a 1 s
    // clip comes at 0.25 s, so on frame 3. The short loop reaches its mark at 0.25 s and then
    // every 0.5 s: 0.75 s is frame 8 and 1.25 s frame 13. A mark at 0 fires with the first step
    // and, in a loop, again at each wrap.
    const EventCase cases[] = {
        {"mid-clip", 1.0f, 0.5f, 1.0f, 1.0f, false, {5}},
        {"longer clip", 2.0f, 0.5f, 1.0f, 1.0f, false, {10}},
        {"state speed", 1.0f, 0.5f, 2.0f, 1.0f, false, {3}},
        {"animator speed", 1.0f, 0.25f, 1.0f, 0.5f, false, {5}},
        {"at the start", 1.0f, 0.0f, 1.0f, 1.0f, false, {1}},
        {"at the end", 1.0f, 1.0f, 1.0f, 1.0f, false, {10}},
        // 0.3 s in 0.1 s frames sums to a hair under 1: still the third frame.
        {"end, inexact sum", 0.3f, 1.0f, 1.0f, 1.0f, false, {3}},
        {"overshooting frame", 0.3f, 0.5f, 1.0f, 1.0f, false, {2}},
        {"looping", 1.0f, 0.9f, 1.0f, 1.0f, true, {9, 19}},
        {"looping end", 1.0f, 1.0f, 1.0f, 1.0f, true, {10, 20}},
        {"looping start", 1.0f, 0.0f, 1.0f, 1.0f, true, {1, 10, 20}},
        {"short loop", 0.5f, 0.5f, 1.0f, 1.0f, true, {3, 8, 13, 18, 23}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto* anim = Make(Controller({State("S", c.length, c.loop, {{c.eventTime, "Ev"}}, c.stateSpeed)}));
        anim->SetSpeed(c.animatorSpeed);
        std::int64_t first = Time::frameCount();
        Frames(25);
        std::vector<std::int64_t> got;
        // The engine keeps counting frames from one case to the next, so the numbers are made
        // relative to the start of this case.
        for (auto f : listener->FramesOf("Ev")) got.push_back(f - first);
        EXPECT_EQ(got, c.frames);
        Destroy(anim->gameObject());
        Frames(1);
    }
}

TEST_F(AnimatorTest, LargeStepRaisesEveryEventCrossedInOrder) {
    // 0.25 s over a 0.1 s loop: two and a half cycles in one frame.
    Make(Controller({State("Spin", 0.1f, true, {{0.75f, "B"}, {0.25f, "A"}})}));
    Frames(1, 0.25f);
    // The step ends at 2.5 cycles and crosses 0.25, 0.75, 1.25, 1.75 and 2.25. The marks were
    // given with B first, so this also shows that they fire by time and not by list order.
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"A", "B", "A", "B", "A"}));
}

TEST_F(AnimatorTest, CycleBoundaryEventsFireOncePerCycle) {
    // In a loop, the end of one cycle and the start of the next are the same moment. Both marks
    // must fire there, each once.
    Make(Controller({State("Walk", 1.0f, true, {{0.0f, "Start"}, {1.0f, "End"}})}));
    Frames(30); // three whole cycles
    EXPECT_EQ(listener->FramesOf("End"), (std::vector<std::int64_t>{10, 20, 30}));
    // The start of every cycle, the first included; the start of the fourth cycle lands on frame 30.
    EXPECT_EQ(listener->FramesOf("Start"), (std::vector<std::int64_t>{1, 10, 20, 30}));
}

TEST_F(AnimatorTest, NonLoopingClipRaisesOnceThenHoldsItsLastFrame) {
    auto* anim = Make(Controller({State("Pay", 0.5f, false, {{0.2f, "TypePayment"}, {1.0f, "Pay"}})}));
    Frames(20);
    // TypePayment lies at 0.1 s and Pay at 0.5 s, so both have fired by frame 5. The other 15
    // frames must add nothing.
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"TypePayment", "Pay"}));
    EXPECT_EQ(anim->GetCurrentStateName(), "Pay");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 1.0f);
}

TEST_F(AnimatorTest, LoopingStateCountsCyclesInNormalizedTime) {
    auto* anim = Make(Controller({State("Walk", 1.0f, true)}));
    Frames(25);
    // Whole cycles stay in the value, so 2.5 s of a 1 s loop reads 2.5 and not 0.5.
    EXPECT_NEAR(anim->normalizedTime(), 2.5f, 1e-4f);
}

// --- a state's own rate ---

TEST_F(AnimatorTest, AStatesSpeedMultiplierScalesItsCycleAndItsEventsFollow) {
    struct Case {
        float multiplier;
        float timeAfterOneSecond;
        std::vector<std::int64_t> frames; // "Step" at 0.5 of the cycle, over 25 frames of 0.1 s
    } cases[] = {
        {1.0f, 1.0f, {5, 15, 25}},
        {0.5f, 0.5f, {10}}, // a customer at half the clip's ground speed
        {2.0f, 2.0f, {3, 8, 13, 18, 23}},
        {0.0f, 0.0f, {}}, // standing still in the walk: the legs hold
    };
    // At half rate the 1 s cycle takes 2 s, so its middle comes on frame 10 and the next would be
    // frame 30, beyond the 25 run here. At double rate the middle comes at 0.25 s, seen on frame
    // 3, and then every five frames.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.multiplier);
        auto* anim = Make(Controller({State("Walk", 1.0f, true, {{0.5f, "Step"}}), State("Pick", 1.0f, false)}));
        anim->SetSpeedMultiplier("Walk", c.multiplier);
        EXPECT_FLOAT_EQ(anim->GetSpeedMultiplier("Walk"), c.multiplier);
        EXPECT_FLOAT_EQ(anim->GetSpeedMultiplier("Pick"), 1.0f);
        const std::int64_t first = Time::frameCount();
        Frames(10);
        EXPECT_NEAR(anim->normalizedTime(), c.timeAfterOneSecond, 1e-4f);
        Frames(15);
        std::vector<std::int64_t> got;
        for (auto f : listener->FramesOf("Step")) got.push_back(f - first);
        EXPECT_EQ(got, c.frames);
        Destroy(anim->gameObject());
        Frames(1);
    }
    // Zero is an accepted multiplier that holds the pose, unlike the negative values refused
    // further down.
    EXPECT_TRUE(warnings.empty());
}

TEST_F(AnimatorTest, AMultiplierLeavesOtherStatesAndTheFadeClockAlone) {
    auto* anim = Make(Controller({State("Walk", 1.0f, true), State("Pick", 1.0f, false, {{0.5f, "Grab"}})}));
    anim->SetSpeedMultiplier("Walk", 0.5f);
    Frames(4);
    EXPECT_NEAR(anim->normalizedTime(), 0.2f, 1e-4f);
    // The outgoing walk keeps its own rate through the fade; the fade and the reach keep theirs.
    anim->CrossFadeInFixedTime("Pick", 0.4f);
    Frames(2);
    // The walk goes from 0.2 to 0.3 because 0.2 s counts half. Pick covers a full 0.2 of its 1 s,
    // and 0.2 s of the 0.4 s fade makes 0.5.
    EXPECT_NEAR(anim->previousNormalizedTime(), 0.3f, 1e-4f);
    EXPECT_NEAR(anim->normalizedTime(), 0.2f, 1e-4f);
    EXPECT_NEAR(anim->transitionProgress(), 0.5f, 1e-4f);
    Frames(3);
    // Pick began after frame 4 and its mark is 0.5 s in, hence frame 9. A Pick slowed by the
    // walk's multiplier would come later.
    EXPECT_EQ(listener->FramesOf("Grab"), (std::vector<std::int64_t>{9}));
    // A normalized fade is a share of the outgoing state as it plays now: half a slowed walk is 1 s.
    anim->Play("Walk");
    anim->CrossFade("Pick", 0.5f);
    Frames(5);
    EXPECT_NEAR(anim->transitionProgress(), 0.5f, 1e-4f);
}

TEST_F(AnimatorTest, BadMultipliersAreRefusedAndANewControllerForgetsThem) {
    auto* anim = Make(Controller({State("Walk", 1.0f, true)}));
    anim->SetSpeedMultiplier("Walk", 0.5f);
    anim->SetSpeedMultiplier("Walk", -1.0f);
    anim->SetSpeedMultiplier("Walk", std::nanf(""));
    anim->SetSpeedMultiplier("Run", 2.0f);
    EXPECT_FLOAT_EQ(anim->GetSpeedMultiplier("Walk"), 0.5f);
    // A state name the controller does not have reads as the neutral multiplier 1.
    EXPECT_FLOAT_EQ(anim->GetSpeedMultiplier("Run"), 1.0f);
    // The two bad values for Walk share one warning, and the unknown Run gives the second.
    EXPECT_EQ(warnings.size(), 2u) << "said once per state, however often a frame repeats it";
    // The new controller has a state of the same name, so a multiplier kept by name would show up
    // here. Five frames then reach 0.5 and not 0.25.
    anim->SetController(Controller({State("Walk", 1.0f, true)}));
    EXPECT_FLOAT_EQ(anim->GetSpeedMultiplier("Walk"), 1.0f);
    Frames(5);
    EXPECT_NEAR(anim->normalizedTime(), 0.5f, 1e-4f);
}

// --- play and cross-fade ---

TEST_F(AnimatorTest, StartsInTheDefaultStateOrTheFirst) {
    auto* named = Make(Controller({State("Idle", 1, true), State("Walk", 1, true)}, "Walk"));
    EXPECT_EQ(named->GetCurrentStateName(), "Walk");
    auto* unnamed = Make(Controller({State("Idle", 1, true), State("Walk", 1, true)}));
    EXPECT_EQ(unnamed->GetCurrentStateName(), "Idle");
    auto* late = GameObject::Create("late")->AddComponent<Animator>();
    // Without a controller the state name is empty. Setting one enters its default state at once,
    // before a frame has run.
    EXPECT_EQ(late->GetCurrentStateName(), "");
    late->SetController(Controller({State("Idle", 1, true), State("Walk", 1, true)}, "Walk"));
    EXPECT_EQ(late->GetCurrentStateName(), "Walk");
}

TEST_F(AnimatorTest, PlayOfTheCurrentStateIsANoOpWhileCrossFadeRestartsIt) {
    auto* anim = Make(Controller({State("Walk", 1.0f, true, {{0.0f, "Step"}}), State("Idle", 1.0f, true)}));
    Frames(3);
    for (int i = 0; i < 5; ++i) {
        anim->Play("Walk"); // every frame, as a walking character does
        Frames(1);
    }
    // Three frames and five more make 0.8. Had Play restarted the state, the time would be 0.1 and
    // Step would have fired again on each of those five frames.
    EXPECT_NEAR(anim->normalizedTime(), 0.8f, 1e-4f);
    EXPECT_EQ(listener->FramesOf("Step"), (std::vector<std::int64_t>{1}));

    anim->CrossFadeInFixedTime("Walk", 0.2f);
    EXPECT_EQ(anim->GetCurrentStateName(), "Walk");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_TRUE(anim->IsInTransition());
    Frames(1);
    // Eight frames had run before the cross-fade, so the restarted walk raises its start event
    // with its first step, on frame 9.
    EXPECT_EQ(listener->FramesOf("Step"), (std::vector<std::int64_t>{1, 9}));

    anim->Play("Walk", 0.0f); // the explicit restart
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimatorTest, PlaySwitchesAtOnceAndCancelsAFade) {
    auto* anim = Make(Controller({State("Idle", 1, true), State("Walk", 1, true), State("Pay", 1, false)}));
    anim->CrossFadeInFixedTime("Walk", 1.0f);
    Frames(2);
    ASSERT_TRUE(anim->IsInTransition());
    // The target counts as the current state from the moment a fade begins, so this is a Play of
    // the current state and does nothing.
    anim->Play("Walk"); // already heading there: the fade goes on
    EXPECT_TRUE(anim->IsInTransition());
    anim->Play("Pay");
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->GetCurrentStateName(), "Pay");
    // With no fade running, progress reads as complete.
    EXPECT_FLOAT_EQ(anim->transitionProgress(), 1.0f);
}

TEST_F(AnimatorTest, DuringAFadeOnlyTheTargetRaisesEvents) {
    auto* anim = Make(Controller({State("A", 1.0f, true, {{0.5f, "A_mid"}, {1.0f, "A_end"}}),
                                  State("B", 1.0f, false, {{0.0f, "B_start"}, {0.5f, "B_mid"}})}));
    Frames(3); // A at 0.3
    anim->CrossFadeInFixedTime("B", 0.8f);
    EXPECT_EQ(anim->GetCurrentStateName(), "B");
    Frames(2);
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(anim->GetPreviousStateName(), "A");
    // The outgoing state keeps moving during the fade, from 0.3 to 0.5, while 0.2 s of the 0.8 s
    // fade gives 0.25.
    EXPECT_NEAR(anim->previousNormalizedTime(), 0.5f, 1e-4f);
    EXPECT_NEAR(anim->transitionProgress(), 0.25f, 1e-4f);
    Frames(6); // A passes its 0.5 and 1.0 marks in here; the fade ends at 0.8 s
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(anim->GetPreviousStateName(), "");
    Frames(10);
    // B starts after frame 3, so its start mark fires with its first step on frame 4 and its
    // middle, 0.5 s in, on frame 8.
    EXPECT_EQ(listener->FramesOf("B_start"), (std::vector<std::int64_t>{4}));
    EXPECT_EQ(listener->FramesOf("B_mid"), (std::vector<std::int64_t>{8}));
    EXPECT_TRUE(listener->FramesOf("A_mid").empty());
    EXPECT_TRUE(listener->FramesOf("A_end").empty());
}

TEST_F(AnimatorTest, NormalizedFadeDurationIsAShareOfTheOutgoingState) {
    auto* anim = Make(Controller({State("Long", 2.0f, true), State("Short", 0.2f, true)}));
    anim->CrossFade("Short", 0.25f); // a quarter of 2 s, not of 0.2 s
    // The fade lasts 0.5 s, so it still runs after four frames and ends on the fifth. A quarter of
    // the short state would be 0.05 s, over within the first frame.
    Frames(4);
    EXPECT_TRUE(anim->IsInTransition());
    Frames(1);
    EXPECT_FALSE(anim->IsInTransition());
}

TEST_F(AnimatorTest, UnknownStateWarnsOnceAndChangesNothing) {
    auto* anim = Make(Controller({State("Idle", 1, true), State("Walk", 1, true)}));
    Frames(2);
    // Six failed calls through two different methods share one warning, so a wrong name used every
    // frame does not flood the log.
    for (int i = 0; i < 3; ++i) {
        anim->Play("PickingUp_9");
        anim->CrossFadeInFixedTime("PickingUp_9", 0.2f);
    }
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    EXPECT_NEAR(anim->normalizedTime(), 0.2f, 1e-4f);
    EXPECT_FALSE(anim->IsInTransition());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("PickingUp_9"), std::string::npos);
}

TEST_F(AnimatorTest, BadValuesAreRefusedOrReplaced) {
    auto* anim = Make(Controller({State("Broken", 0.0f, true, {{0.5f, "Ev"}})}));
    anim->SetSpeed(-1.0f);
    anim->SetSpeed(std::nanf(""));
    EXPECT_FLOAT_EQ(anim->speed(), 1.0f);
    Frames(5); // a zero length plays as 1 s instead of spinning
    EXPECT_EQ(listener->FramesOf("Ev"), (std::vector<std::int64_t>{5}));
    // One for the zero length and one for each refused speed. Unlike the multipliers, the two bad
    // speeds are both reported.
    EXPECT_EQ(warnings.size(), 3u);
}

// --- delivery ---

TEST_F(AnimatorTest, EventsReachEveryReceiverOnTheObjectOnly) {
    auto* anim = Make(Controller({State("S", 1.0f, false, {{0.0f, "Known"}, {0.5f, "Unknown"}})}));
    GameObject* go = anim->gameObject();
    auto* relay = go->AddComponent<Picky>();
    relay->SetEnabled(false); // a switched-off relay still forwards
    // A receiver on a child object, there to show that events are not passed down the hierarchy.
    auto* child = GameObject::Create("child", go->transform())->AddComponent<Listener>();
    Frames(10);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Known", "Unknown"}));
    // Picky is offered both events but counts only the one it knows.
    EXPECT_EQ(relay->got, 1);
    EXPECT_TRUE(child->fired.empty());
    EXPECT_TRUE(warnings.empty()); // the listener took "Unknown"
}

TEST_F(AnimatorTest, EventWithoutAReceiverWarnsOnce) {
    // Built by hand and not with Make, whose listener would accept the event and keep the warning
    // away.
    GameObject* go = GameObject::Create("hand");
    go->AddComponent<Animator>(Controller({State("Clear_case", 0.5f, true, {{0.5f, "EventClear_case"}})}));
    go->AddComponent<Picky>();
    // Two seconds are four cycles of 0.5 s, so the event comes up four times for a single warning.
    Frames(20);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("EventClear_case"), std::string::npos);
}

TEST_F(AnimatorTest, CopiesShareTheControllerAndRaiseOnTheirOwnObject) {
    auto controller = Controller({State("Idle", 1.0f, true, {{0.5f, "Ev"}})});
    GameObject* tpl = GameObject::CreateTemplate("customer");
    tpl->AddComponent<Animator>(controller);
    tpl->AddComponent<Listener>();
    GameObject* a = Instantiate(tpl);
    Frames(2);
    GameObject* b = Instantiate(tpl); // starts later, so its event comes two frames later
    Frames(10);
    // Compares pointers: the copy uses the very same controller object, not an equal one.
    EXPECT_EQ(a->GetComponent<Animator>()->controller(), controller);
    EXPECT_EQ(a->GetComponent<Listener>()->FramesOf("Ev"), (std::vector<std::int64_t>{5}));
    EXPECT_EQ(b->GetComponent<Listener>()->FramesOf("Ev"), (std::vector<std::int64_t>{7}));
    // The template carries the same components but is not played, so its own listener stays empty.
    EXPECT_TRUE(tpl->GetComponent<Listener>()->fired.empty());
}

// --- handlers that change things ---

class AnimatorHandlers : public AnimatorTest {
protected:
    void SetUp() override {
        // A 0.5 s grab: one 1/3 s frame from 0.4 crosses both of its events.
        anim = Make(Controller({State("Idle", 1.0f, true, {{0.0f, "IdleStart"}}),
                                State("Pick", 0.5f, false, {{0.5f, "Grab"}, {1.0f, "EndPick"}})}));
        // Starts at 0.4 of 0.5 s. A frame of 1/3 s adds about 0.67 and ends near 1.07, past both
        // marks. Idle is left before a frame runs, so IdleStart has not fired yet.
        anim->Play("Pick", 0.4f);
    }
    Animator* anim = nullptr;
};

TEST_F(AnimatorHandlers, SwitchingStateStopsTheRestOfTheOldStatesEvents) {
    // The switch happens while the step's events are being raised. EndPick was already crossed,
    // but it belongs to the state just left and must be dropped.
    listener->reactions["Grab"] = [this] { anim->Play("Idle"); };
    Frames(1, 1.0f / 3.0f);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab"}));
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    // The rest of the frame is not carried over: the new state stands at 0 until the next one.
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    Frames(1); // the new state's own start event comes with its first step
    EXPECT_EQ(listener->fired.back(), (Fired{"IdleStart", 2, "Idle"}));
}

// The baseline for this group: when the handler changes nothing, the same frame raises both
// events, so a missing EndPick elsewhere comes from the reaction.
TEST_F(AnimatorHandlers, WithoutASwitchBothEventsFireInOneFrame) {
    Frames(1, 1.0f / 3.0f);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab", "EndPick"}));
}

TEST_F(AnimatorHandlers, RestartingTheSameStateFromAHandlerReplaysIt) {
    int restarts = 0;
    listener->reactions["EndPick"] = [&] {
        // Restarts only the first time; otherwise the EndPick of the replay would start the clip
        // once more.
        if (restarts++ == 0) anim->CrossFadeInFixedTime("Pick", 0.1f);
    };
    Frames(1, 1.0f / 3.0f);
    // Five frames of 0.1 s cover the whole 0.5 s replay: Grab at 0.25 s and EndPick at the end.
    Frames(5);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab", "EndPick", "Grab", "EndPick"}));
}

TEST_F(AnimatorHandlers, DeactivatingTheObjectStopsTheEvents) {
    listener->reactions["Grab"] = [this] { anim->gameObject()->SetActive(false); };
    Frames(1, 1.0f / 3.0f);
    // Further frames give a delayed EndPick the chance to appear, which it must not.
    Frames(5);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab"}));
    // Back to the default state, as a pooled character comes back.
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    anim->gameObject()->SetActive(true);
    Frames(1);
    // The default state starts over on reactivation, so its start event comes with the first step.
    EXPECT_EQ(listener->Names().back(), "IdleStart");
}

TEST_F(AnimatorHandlers, DisablingTheAnimatorWithKeptStateHoldsTheRemainingEvents) {
    anim->SetKeepStateOnDisable(true);
    listener->reactions["Grab"] = [this] { anim->SetEnabled(false); };
    Frames(1, 1.0f / 3.0f);
    Frames(3);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab"}));
    EXPECT_EQ(anim->GetCurrentStateName(), "Pick");
    anim->SetEnabled(true);
    // The playhead waits at the Grab mark, 0.5, and not at the end of the interrupted step.
    // Another 0.3 s adds 0.6 and crosses the end, so EndPick is delayed and not lost, and Grab
    // does not repeat.
    Frames(3); // on from the grab's moment
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Grab", "EndPick"}));
}

// --- time ---

TEST_F(AnimatorTest, StandsStillAtTimeScaleZero) {
    auto* anim = Make(Controller({State("Idle", 1.0f, true), State("Wave", 1.0f, false, {{0.0f, "Hello"}})}));
    Frames(2);
    Time::SetTimeScale(0.0f);
    // Switching state works while time stands still; only the playhead and the events wait.
    anim->Play("Wave");
    Frames(10);
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
    EXPECT_TRUE(listener->fired.empty()); // not even the start event: no time has passed
    Time::SetTimeScale(0.5f);
    Frames(2);
    // Two frames of 0.1 s at half time scale make 0.1 s of play.
    EXPECT_NEAR(anim->normalizedTime(), 0.1f, 1e-4f);
    EXPECT_EQ(listener->Names(), (std::vector<std::string>{"Hello"}));
}

TEST_F(AnimatorTest, DisabledAnimatorDoesNotAdvance) {
    auto* anim = Make(Controller({State("Idle", 1.0f, true), State("Walk", 1.0f, true)}));
    anim->SetKeepStateOnDisable(true);
    anim->Play("Walk");
    Frames(3);
    anim->SetEnabled(false);
    Frames(5);
    // The five frames spent disabled count for nothing, and the next check goes on from 0.3
    // without making up for them.
    EXPECT_NEAR(anim->normalizedTime(), 0.3f, 1e-4f);
    anim->SetEnabled(true);
    Frames(1);
    EXPECT_NEAR(anim->normalizedTime(), 0.4f, 1e-4f);

    // By default a disable sends it back to the default state.
    anim->SetKeepStateOnDisable(false);
    anim->SetEnabled(false);
    // The reset happens in the disable call itself, as no frame runs in between.
    EXPECT_EQ(anim->GetCurrentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), 0.0f);
}

} // namespace
