// The look: finger or mouse movement over the look field turns the view by the same angle at any
// frame rate, follows its own finger, stops at the pitch limit, and does nothing during a close-up.
#include "PlayerTestSupport.h"

#include <cmath>

namespace player_test {
namespace {

using engine::ScriptedInput;
using engine::Vector2;

const Vector2 kFieldPoint{900.0f, 800.0f}; // open look field, away from every button

// Drags the mouse over the look field by `by` pixels in `seconds`, one move per frame, then lets
// the fixed steps take up what is left.
void MouseDrag(PlayerWorld& w, Vector2 by, float seconds, float frameStep) {
    ScriptedInput script;
    script.MoveMouse(kFieldPoint, ScriptedInput::NextFrame());
    w.h.Frames(1);
    auto& es = engine::EventSystem::current();
    es.PointerDown(engine::EventSystem::kMouse, kFieldPoint);
    int frames = int(std::lround(seconds / frameStep));
    auto first = ScriptedInput::NextFrame();
    for (int i = 1; i <= frames; ++i) script.MoveMouse(kFieldPoint + by * (float(i) / float(frames)), first + i - 1);
    w.h.Frames(frames);
    es.PointerUp(engine::EventSystem::kMouse, kFieldPoint + by);
    w.h.Frames(int(std::lround(0.2f / frameStep)));
}

TEST(PlayerLook, TurnsByTheSameAngleAtAnyFrameRate) {
    for (float fps : {30.0f, 50.0f, 144.0f}) {
        SCOPED_TRACE(::testing::Message() << fps << " frames per second");
        Options o;
        o.frameStep = 1.0f / fps;
        PlayerWorld w(o);
        MouseDrag(w, {300.0f, 100.0f}, 0.5f, *o.frameStep);
        // 0.05 degrees per pixel of pitch, twice that of yaw; dragging up looks up.
        EXPECT_NEAR(w.aim->currentRotation.y, 30.0f, 0.01f);
        EXPECT_NEAR(w.aim->currentRotation.x, -5.0f, 0.01f);
    }
}

TEST(PlayerLook, FollowsItsOwnFingerWhateverItsPlaceInTheTouchList) {
    PlayerWorld w;
    ScriptedInput touch;
    auto f = ScriptedInput::NextFrame();
    touch.TouchDown(7, {300.0f, 250.0f}, f);    // the stick's finger, first in the list
    touch.TouchDown(0, kFieldPoint, f + 1);      // the look finger, second
    w.h.Frames(2);
    ASSERT_EQ(engine::Input::touchCount(), 2);
    ASSERT_EQ(engine::Input::GetTouch(0).fingerId, 7);
    engine::EventSystem::current().PointerDown(0, kFieldPoint);

    f = ScriptedInput::NextFrame();
    touch.TouchMove(0, kFieldPoint + Vector2(100.0f, 0.0f), f);
    w.h.Frames(5);
    EXPECT_NEAR(w.aim->currentRotation.y, 10.0f, 1e-3f);

    f = ScriptedInput::NextFrame();
    touch.TouchMove(7, {500.0f, 250.0f}, f); // the other finger moving turns nothing
    w.h.Frames(5);
    EXPECT_NEAR(w.aim->currentRotation.y, 10.0f, 1e-3f);
}

TEST(PlayerLook, PitchStopsAtTheLimitYawNever) {
    PlayerWorld w;
    w.aim->lookXLimit = 60.0f;
    MouseDrag(w, {2000.0f, -2000.0f}, 0.5f, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(w.aim->currentRotation.x, 60.0f); // looking down to the limit
    EXPECT_NEAR(w.aim->currentRotation.y, 200.0f, 0.05f);
    // The view itself follows: its forward points 60 degrees down.
    engine::Vector3 fwd = w.aim->transform()->forward();
    EXPECT_NEAR(std::asin(-fwd.y) * engine::Mathf::Rad2Deg, 60.0f, 0.5f);
}

TEST(PlayerLook, SensitivityIsStoredOnFirstStartAndChangesApplyAtOnce) {
    {
        PlayerWorld w;
        EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("SaveSensitivity", -1.0f), 0.05f);
        w.aim->lookSpeed = 0.1f; // as the settings panel sets it
        MouseDrag(w, {100.0f, 0.0f}, 0.2f, 1.0f / 60.0f);
        EXPECT_NEAR(w.aim->currentRotation.y, 20.0f, 0.01f);
    }
    Options o;
    o.sensitivity = 0.2f;
    PlayerWorld stored(o);
    EXPECT_FLOAT_EQ(stored.aim->lookSpeed, 0.2f);
}

TEST(PlayerLook, ACloseUpIgnoresTheDragAndNothingCatchesUpAfterIt) {
    PlayerWorld w;
    w.gc->isLockPlayer = true;
    MouseDrag(w, {300.0f, 200.0f}, 0.3f, 1.0f / 60.0f);
    EXPECT_EQ(w.aim->currentRotation, Vector2(0.0f));
    w.gc->isLockPlayer = false;
    w.h.Frames(10);
    EXPECT_EQ(w.aim->currentRotation, Vector2(0.0f));
}

TEST(PlayerLook, TheFirstTouchOfEachControlAdvancesItsTutorialStep) {
    struct Case {
        int step;
        bool lookField; // else the stick
        int after;
    };
    const Case cases[] = {{3, true, 4}, {4, false, 5}, {3, false, 3}, {4, true, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "step " << c.step << (c.lookField ? " look field" : " stick"));
        Options o;
        o.tutorialComplete = false;
        o.tutorialStep = c.step;
        PlayerWorld w(o);
        Vector2 at = c.lookField ? kFieldPoint : PlayerWorld::CentreOf("HUD/Controls/Joystick/Background");
        auto& es = engine::EventSystem::current();
        es.PointerDown(4, at);
        es.PointerUp(4, at);
        es.PointerDown(4, at); // a second touch advances nothing more
        es.PointerUp(4, at);
        EXPECT_EQ(w.tutorial->numberTut, c.after);
    }
}

} // namespace
} // namespace player_test
