// Keyboard, mouse and touch state as scripts see it, fed through the event sink.
#include "engine/Input.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

// What one frame's Update read for a key. The defaulted equality lets a whole run be compared as
// one vector.
struct KeySample {
    std::int64_t frame;
    bool down, held, up;
    bool operator==(const KeySample&) const = default;
};

// gtest finds this by argument lookup and prints readable rows when a comparison fails.
std::ostream& operator<<(std::ostream& os, const KeySample& s) {
    return os << "{frame " << s.frame << " down " << s.down << " held " << s.held << " up " << s.up << "}";
}

// Reads a key the way a script does, once per Update, and can press it from inside Update.
struct KeyWatcher : Component {
    ENGINE_COMPONENT(KeyWatcher)
    KeyCode key = KeyCode::E;
    // Frame numbers on which to push the events. -1 matches no frame, so a watcher left alone only
    // records.
    std::int64_t pressAt = -1, releaseAt = -1;
    std::vector<KeySample> seen;
    void Update() override {
        const auto f = Time::frameCount();
        // The reads come before the pushes, so a row holds the state its frame began with. A press
        // pushed in frame 2 leaves row 2 untouched and first shows in row 3.
        seen.push_back({f, Input::GetKeyDown(key), Input::GetKey(key), Input::GetKeyUp(key)});
        if (f == pressAt) InputEvents::Get().KeyDown(key);
        if (f == releaseAt) InputEvents::Get().KeyUp(key);
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetStderrEnabled(false);
        // The lambda captures nothing and gets the fixture through the void pointer, so TearDown
        // has to clear the hook before the fixture is destroyed.
        Log::SetHook([](LogLevel l, std::string_view, void* self) {
            if (l >= LogLevel::Warning) ++static_cast<InputTest*>(self)->warnings_;
        }, this);
        // The screen size outlives the fixture, so it is put back afterwards. The height of 600
        // matters to the tests: window y runs down and script y runs up, so the positions expected
        // below are 600 minus the y that was sent.
        savedW_ = Screen::width();
        savedH_ = Screen::height();
        Screen::SetSize(800, 600);
    }
    void TearDown() override {
        Screen::SetSize(savedW_, savedH_);
        Log::SetHook(nullptr, nullptr);
        Log::SetStderrEnabled(true);
    }
    InputEvents& events() { return InputEvents::Get(); }
    void Frame() { engine_.Tick(kDt); }
    void Frames(int n) { engine_.RunFrames(n, kDt); }
    static Vector2 Pos(const Touch& t) { return t.position; }

    Engine engine_;
    int warnings_ = 0;
    int savedW_ = 0, savedH_ = 0;
};

TEST_F(InputTest, APressIsDownInTheFrameAfterItArrivesForOneFrame) {
    auto* w = GameObject::Create("w")->AddComponent<KeyWatcher>();
    w->pressAt = 2;   // pushed during frame 2's Update: seen from frame 3
    w->releaseAt = 5; // seen released in frame 6
    Frames(7);
    // Each row is frame, down, held, up. Held covers frames 3 to 5; the release row has held
    // already false, so up and held are not true together here.
    const std::vector<KeySample> want = {
        {1, false, false, false}, {2, false, false, false}, {3, true, true, false}, {4, false, true, false},
        {5, false, true, false},  {6, false, false, true},  {7, false, false, false}};
    EXPECT_EQ(w->seen, want);
}

// A release cannot share a frame with its own press, or the script would miss the tap. The first
// frame takes the Space press and drops the repeat, then stops at the release. The second frame
// takes the release and the Return press queued behind it.
TEST_F(InputTest, AQuickTapStillShowsAHeldFrameAndRepeatsAreIgnored) {
    events().KeyDown(KeyCode::Space);
    events().KeyDown(KeyCode::Space); // the window's key repeat
    events().KeyUp(KeyCode::Space);   // released before the frame ever saw it
    events().KeyDown(KeyCode::Return);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "events after a held-back one keep their order";
    Frame();
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));

    // A release without a press leaves no trace, and Return has had no release since its press, so
    // neither event makes an edge.
    events().KeyUp(KeyCode::Tab); // never pressed
    events().KeyDown(KeyCode::Return);
    Frame();
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Tab));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return)) << "still held: a repeat, not a press";
    EXPECT_TRUE(Input::anyKey());
    EXPECT_FALSE(Input::anyKeyDown());
}

TEST_F(InputTest, ScriptedHoldsAndClicksLandOnTheirFrames) {
    ScriptedInput script;
    // The number the next Tick will carry, as the frameCount check in the loop confirms. Script
    // events are placed relative to it, so the test doesn't depend on how many frames have already
    // run.
    const auto f = ScriptedInput::NextFrame();
    script.HoldKey(KeyCode::W, f, 3);
    script.ClickMouse(1, f + 1, 2);
    struct Row {
        bool wDown, w, wUp, rDown, r, rUp;
    };
    // The last argument of both calls is the number of held frames. W is held for f to f+2 and
    // comes up on f+3; the button starts one frame later for two frames, f+1 and f+2, and so comes
    // up on f+3 as well.
    const Row rows[] = {
        {true, true, false, false, false, false},  // f
        {false, true, false, true, true, false},   // f+1
        {false, true, false, false, true, false},  // f+2
        {false, false, true, false, false, true},  // f+3
        {false, false, false, false, false, false} // f+4
    };
    for (int i = 0; i < 5; ++i) {
        Frame();
        SCOPED_TRACE(::testing::Message() << "frame f+" << i);
        ASSERT_EQ(Time::frameCount(), f + i);
        const Row& r = rows[i];
        EXPECT_EQ(Input::GetKeyDown(KeyCode::W), r.wDown);
        EXPECT_EQ(Input::GetKey(KeyCode::W), r.w);
        EXPECT_EQ(Input::GetKeyUp(KeyCode::W), r.wUp);
        EXPECT_EQ(Input::GetMouseButtonDown(1), r.rDown);
        EXPECT_EQ(Input::GetMouseButton(1), r.r);
        EXPECT_EQ(Input::GetMouseButtonUp(1), r.rUp);
        EXPECT_EQ(Input::GetKey(KeyCode::Mouse1), r.r) << "a button is also a key";
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
    EXPECT_TRUE(script.done());
    // A button number that doesn't exist and the Count enumerator both read as not pressed.
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_FALSE(Input::GetKey(KeyCode::Count));
}

TEST_F(InputTest, MousePositionHasItsOriginBottomLeft) {
    // With the height at 600, y 20 from the top becomes 600 - 20 = 580.
    events().MouseMove(10, 20); // a window reports from the top
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector3(10, 580, 0));

    ScriptedInput script; // scripts speak y-up, and get back exactly what they said
    script.MoveMouse({300, 100}, ScriptedInput::NextFrame());
    Frame();
    EXPECT_EQ(Input::mousePosition(), Vector3(300, 100, 0));

    events().MouseWheel(0, 1);
    // Wheel events within one frame add up, 1 + 2 = 3, and the next frame starts again from zero.
    events().MouseWheel(0, 2);
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 3));
    Frame();
    EXPECT_EQ(Input::mouseScrollDelta(), Vector2(0, 0));
}

TEST_F(InputTest, TwoTouchesKeepTheirIdsAndPhases) {
    // Window y 500 reads as 600 - 500 = 100, and 100 reads as 500. Touches are listed in the order
    // they went down.
    events().TouchDown(3, 100, 500);
    events().TouchDown(7, 400, 100);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(Input::GetTouch(1).fingerId, 7);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Pos(Input::GetTouch(0)), Vector2(100, 100));
    EXPECT_EQ(Pos(Input::GetTouch(1)), Vector2(400, 500));

    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);

    // From (400, 500) to (410, 510) in script space: the window's y fell by 10, so the delta's y
    // is +10. Finger 3 didn't move and stays Stationary.
    events().TouchMove(7, 410, 90);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(10, 10));

    events().TouchUp(3, 100, 500);
    Frame();
    ASSERT_EQ(Input::touchCount(), 2) << "a lifted finger is reported for its last frame";
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // When finger 3 leaves the list, finger 7 moves from index 1 to index 0. An index holds only
    // within its frame; fingerId is what follows a finger.
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 7);

    // The same finger down and up between two frames: Began first, Ended after.
    events().TouchDown(3, 50, 50);
    events().TouchUp(3, 50, 50);
    Frame();
    // Finger 7 is still down at index 0, so the new touch comes in at index 1. Its release waits a
    // frame, as with a quick key tap.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
    Frame();
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);

    EXPECT_EQ(warnings_, 0);
    // An index out of range gives a touch with fingerId 0 and one warning; the check before it
    // shows that nothing earlier in the test warned.
    EXPECT_EQ(Input::GetTouch(5).fingerId, 0);
    EXPECT_EQ(warnings_, 1) << "an index out of range is a script's mistake, and logged";
}

TEST_F(InputTest, ADragReportsItsDeltaEveryFrame) {
    ScriptedInput script;
    // One point per frame. The repeated {130, 95} is a frame without movement, which must read as
    // Stationary with a zero delta; the step before it gives (20, -5).
    const std::vector<Vector2> path = {{100, 100}, {110, 100}, {130, 95}, {130, 95}, {160, 120}};
    const auto f = ScriptedInput::NextFrame();
    script.Drag(2, path, f);
    Frame();
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Pos(Input::GetTouch(0)), path[0]);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));
    for (std::size_t i = 1; i < path.size(); ++i) {
        Frame();
        SCOPED_TRACE(i);
        const Touch t = Input::GetTouch(0);
        EXPECT_EQ(t.fingerId, 2);
        EXPECT_EQ(t.position, path[i]);
        EXPECT_EQ(t.deltaPosition, path[i] - path[i - 1]);
        EXPECT_EQ(t.phase, path[i] == path[i - 1] ? TouchPhase::Stationary : TouchPhase::Moved);
    }
    // The finger lifts on the frame after the last point, still at that point, and is gone one
    // frame later.
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(Pos(Input::GetTouch(0)), path.back());
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_TRUE(script.done());
}

TEST_F(InputTest, LosingFocusReleasesEverything) {
    events().KeyDown(KeyCode::LeftShift);
    events().MouseButtonDown(0);
    events().TouchDown(1, 10, 10);
    Frame();
    // Keys and buttons get an ordinary up edge, but a touch ends as Canceled, so a script can tell
    // it from a lifted finger.
    events().ReleaseAll();
    Frame();
    EXPECT_FALSE(Input::anyKey());
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::LeftShift));
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST(InputLifetimeTest, AScriptMayOutliveItsEngine) {
    auto engine = std::make_unique<Engine>();
    auto script = std::make_unique<ScriptedInput>();
    // Frame 100 is far off, so this press is still pending when the engine is destroyed.
    script->PressKey(KeyCode::A, 100);
    engine.reset();
    script.reset(); // must not reach into the engine that is gone
    Engine again;
    again.RunFrames(2, kDt);
    EXPECT_FALSE(Input::anyKey()) << "a new engine starts with nothing pressed";
}

} // namespace
