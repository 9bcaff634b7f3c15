// The desktop keys work the on-screen controls through the UI: each key taps its button, the
// movement keys push the stick; hidden or covered controls take nothing. The right mouse button
// looks wherever its drag starts, unless a panel covers the view.
#include "PlayerTestSupport.h"

#include "engine/ui/UiTest.h"
#include "game/world/DeliveryTime.h"
#include "scenes/ShopBuilder.h"

namespace player_test {
namespace {

using engine::KeyCode;
using engine::ScriptedInput;
using engine::Vector2;
using engine::Vector3;

struct KeyCase {
    KeyCode key;
    engine::Ref<engine::Button> UIInGame::*button;
};

const KeyCase kKeys[] = {
    {KeyCode::G, &UIInGame::btnThrow},          {KeyCode::R, &UIInGame::btnOpenBox},
    {KeyCode::Z, &UIInGame::btnRotateLeft},     {KeyCode::X, &UIInGame::btnRotateRight},
    {KeyCode::Return, &UIInGame::btnPlaceShelves}, {KeyCode::KeypadEnter, &UIInGame::btnPlaceShelves},
    {KeyCode::Backspace, &UIInGame::btnCanelShelves}, {KeyCode::Tab, &UIInGame::btnShop},
    {KeyCode::Escape, &UIInGame::btnSetting},
}; // E and F act on the aim's target: see the long press and the held place below

// Shows the button (and the panel it sits in) and counts its clicks.
int* Watch(PlayerWorld& w, engine::Button* b) {
    for (engine::Transform* t = b->transform(); t; t = t->parent()) t->gameObject()->SetActive(true);
    auto* clicks = new int(0);
    b->onClick().AddListener([clicks] { ++*clicks; });
    (void)w;
    return clicks;
}

void Tap(PlayerWorld& w, KeyCode key) {
    ScriptedInput keys;
    keys.HoldKey(key, ScriptedInput::NextFrame(), 2);
    w.h.Frames(3);
}

TEST(PlayerDesktopKeys, EachKeyTapsItsButton) {
    for (const KeyCase& c : kKeys) {
        SCOPED_TRACE(::testing::Message() << "key " << int(c.key));
        PlayerWorld w;
        engine::Button* b = w.Button(c.button);
        ASSERT_NE(b, nullptr);
        std::unique_ptr<int> clicks(Watch(w, b));
        w.h.Frames(1);
        Tap(w, c.key);
        EXPECT_EQ(*clicks, 1);
    }
}

TEST(PlayerDesktopKeys, HiddenOrCoveredButtonsTakeNothing) {
    PlayerWorld w;
    // Hidden: the tap goes nowhere and says nothing.
    std::unique_ptr<int> clicks(new int(0));
    w.hud->btnThrow->onClick().AddListener([c = clicks.get()] { ++*c; });
    ASSERT_FALSE(w.Shown(&UIInGame::btnThrow));
    Tap(w, KeyCode::G);
    EXPECT_EQ(*clicks, 0);
    EXPECT_TRUE(w.warnings.empty());

    // Covered by a panel opened over the HUD.
    w.hud->btnThrow->gameObject()->SetActive(true);
    auto* panel = engine::Ui::Create<engine::Image>("Panel", w.hud->transform());
    panel->rectTransform()->Stretch();
    Tap(w, KeyCode::G);
    EXPECT_EQ(*clicks, 0);
    Tap(w, KeyCode::Tab);
    EXPECT_FALSE(w.player->isClickUI) << "the shop button under the panel is not reached either";

    panel->gameObject()->SetActive(false);
    Tap(w, KeyCode::G);
    EXPECT_EQ(*clicks, 1);
}

TEST(PlayerDesktopKeys, TabOpensTheCatalogueLikeTheShopButton) {
    PlayerWorld w;
    Tap(w, KeyCode::Tab);
    EXPECT_TRUE(w.player->isClickUI);
    EXPECT_FALSE(w.hud->uiControll->activeSelf());
}

TEST(PlayerDesktopKeys, MovementKeysPushTheStick) {
    struct Case {
        std::vector<KeyCode> keys;
        Vector2 direction;
    };
    const float d = std::sqrt(0.5f);
    const std::vector<Case> cases = {
        {{KeyCode::W}, {0, 1}},          {{KeyCode::DownArrow}, {0, -1}},
        {{KeyCode::A}, {-1, 0}},         {{KeyCode::RightArrow}, {1, 0}},
        {{KeyCode::W, KeyCode::D}, {d, d}}, {{KeyCode::W, KeyCode::S}, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.keys.size() << " keys to " << c.direction.x << "," << c.direction.y);
        PlayerWorld w;
        ScriptedInput keys;
        for (KeyCode k : c.keys) keys.HoldKey(k, ScriptedInput::NextFrame(), 5);
        w.h.Frames(2);
        EXPECT_NEAR(w.player->RunAxis.x, c.direction.x, 1e-3f);
        EXPECT_NEAR(w.player->RunAxis.y, c.direction.y, 1e-3f);
        w.h.Frames(5);
        EXPECT_EQ(w.player->RunAxis, Vector2(0.0f)) << "released";
    }
}

TEST(PlayerDesktopKeys, MovementKeysDoNothingUnderAPanel) {
    PlayerWorld w;
    auto* panel = engine::Ui::Create<engine::Image>("Panel", w.hud->transform());
    panel->rectTransform()->Stretch();
    ScriptedInput keys;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 30);
    w.h.Frames(30);
    EXPECT_EQ(w.player->RunAxis, Vector2(0.0f));
    EXPECT_EQ(w.player->transform()->position(), Vector3(0.0f));
}

TEST(PlayerDesktopKeys, TheRightMouseButtonDragsTheLookField) {
    PlayerWorld w;
    const Vector2 at{900.0f, 800.0f};
    ScriptedInput mouse;
    auto f = ScriptedInput::NextFrame();
    mouse.MoveMouse(at, f);
    mouse.PressMouse(1, f + 1);
    mouse.MoveMouse(at + Vector2(50.0f, 0.0f), f + 2);
    mouse.MoveMouse(at + Vector2(100.0f, 0.0f), f + 3);
    mouse.ReleaseMouse(1, f + 4);
    mouse.MoveMouse(at + Vector2(400.0f, 0.0f), f + 5); // not held: no look
    w.h.Frames(12);
    EXPECT_NEAR(w.aim->currentRotation.y, 10.0f, 1e-3f);

    // Over a panel the button looks nowhere.
    auto* panel = engine::Ui::Create<engine::Image>("Panel", w.hud->transform());
    panel->rectTransform()->Stretch();
    f = ScriptedInput::NextFrame();
    mouse.PressMouse(1, f);
    mouse.MoveMouse(at + Vector2(600.0f, 0.0f), f + 1);
    mouse.ReleaseMouse(1, f + 2);
    w.h.Frames(8);
    EXPECT_NEAR(w.aim->currentRotation.y, 10.0f, 1e-3f);
}

// Right button down at `at`, 100 px to the right over two frames, up.
void RightDrag(PlayerWorld& w, Vector2 at) {
    ScriptedInput mouse;
    auto f = ScriptedInput::NextFrame();
    mouse.MoveMouse(at, f);
    mouse.PressMouse(1, f + 1);
    mouse.MoveMouse(at + Vector2(50.0f, 0.0f), f + 2);
    mouse.MoveMouse(at + Vector2(100.0f, 0.0f), f + 3);
    mouse.ReleaseMouse(1, f + 4);
    w.h.Frames(12);
}

TEST(PlayerDesktopKeys, TheRightButtonLooksWhereverTheDragStarts) {
    struct Case {
        const char* path;
        Vector2 normalized; // the point of the element the drag starts on
    };
    const Case cases[] = {
        {"HUD/Controls/Joystick", {0.9f, 0.9f}},            // the stick's catch area, off its ring
        {"HUD/Controls/Joystick", {0.05f, 0.05f}},          // its far corner
        {"HUD/Controls/Joystick/Background", {0.5f, 0.5f}}, // the ring itself
        {"HUD/DeliveryTime/Widget", {0.5f, 0.85f}},         // the delivery widget's title
        {"HUD/DeliveryTime/Widget/BtnSpeedUp", {0.5f, 0.5f}},
        {"HUD/Controls/BtnPickUp", {0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.path << " at " << c.normalized.x << "," << c.normalized.y);
        PlayerWorld w;
        Tovanix::DeliveryTime* delivery = scenes::BuildDeliveryTime(w.hud->transform());
        w.h.Frames(1);
        delivery->imgInforDeliveryTime->gameObject()->SetActive(true);
        w.hud->btnPickUp->gameObject()->SetActive(true);
        int clicks = 0;
        for (engine::Button* b : {delivery->btnSpeedUp.Get(), w.hud->btnPickUp.Get()})
            b->onClick().AddListener([&clicks] { ++clicks; });
        FloatingJoystick* stick = w.Stick();
        const Vector2 rest = stick->background->anchoredPosition();

        auto at = engine::UiTest::ScreenPointOf(c.path, c.normalized);
        ASSERT_TRUE(at.has_value());
        engine::GameObject* under = engine::UiTest::WhatIsAt(*at);
        ASSERT_NE(under, nullptr);
        ASSERT_TRUE(under->transform()->IsChildOf(engine::UiTest::FindAny(c.path)->transform()))
            << "the drag starts on " << under->name();

        RightDrag(w, *at);
        EXPECT_NEAR(w.aim->currentRotation.y, 10.0f, 1e-3f);
        EXPECT_NEAR(w.aim->currentRotation.x, 0.0f, 1e-3f);
        // Only the view took it: the stick neither moved nor pushed, nothing was clicked.
        EXPECT_EQ(stick->background->anchoredPosition(), rest);
        EXPECT_EQ(w.player->RunAxis, Vector2(0.0f));
        EXPECT_EQ(clicks, 0);
        EXPECT_FALSE(FixedTouchField::ins->Pressed) << "let go with the button";
    }
}

TEST(PlayerDesktopKeys, TheRightButtonLooksNowhereWhileAPanelHasTheScreen) {
    PlayerWorld w;
    const Vector2 stickArea = PlayerWorld::CentreOf("HUD/Controls/Joystick");
    // Open panel owning the input, though it leaves the stick's corner uncovered.
    w.player->isClickUI = true;
    RightDrag(w, stickArea);
    EXPECT_EQ(w.aim->currentRotation, Vector2(0.0f));
    w.player->isClickUI = false;

    // The controls hidden (the catalogue is open).
    w.hud->ActiveUIControll(false);
    RightDrag(w, stickArea);
    EXPECT_EQ(w.aim->currentRotation, Vector2(0.0f));
    w.hud->ActiveUIControll(true);

    // The controls hidden under a held button lose its drag, as they would a finger's; a new
    // press afterwards looks again.
    ScriptedInput mouse;
    auto f = ScriptedInput::NextFrame();
    mouse.MoveMouse(stickArea, f);
    mouse.PressMouse(1, f + 1);
    mouse.MoveMouse(stickArea + Vector2(50.0f, 0.0f), f + 2);
    w.h.Frames(5);
    EXPECT_NEAR(w.aim->currentRotation.y, 5.0f, 1e-3f);
    w.hud->ActiveUIControll(false);
    w.h.Frames(2);
    w.hud->ActiveUIControll(true);
    f = ScriptedInput::NextFrame();
    mouse.MoveMouse(stickArea + Vector2(300.0f, 0.0f), f);
    mouse.ReleaseMouse(1, f + 1);
    w.h.Frames(5);
    EXPECT_NEAR(w.aim->currentRotation.y, 5.0f, 1e-3f);
    RightDrag(w, stickArea);
    EXPECT_NEAR(w.aim->currentRotation.y, 15.0f, 1e-3f);
}

TEST(PlayerDesktopKeys, HoldingETheLongPressLiftsAFixtureLettingGoEarlyDoesNot) {
    PlayerWorld w;
    w.MakeFixture("Fixture", Vector3(0.0f, 0.0f, 3.0f), TypeShelves::DryRack);
    w.h.Frames(1);
    ScriptedInput keys;
    keys.HoldKey(KeyCode::E, ScriptedInput::NextFrame(), 60); // 1 s
    w.h.Frames(80);
    EXPECT_FALSE(w.player->isShelvesHold);
    EXPECT_FALSE(w.player->isShelvesDrag);

    keys.HoldKey(KeyCode::E, ScriptedInput::NextFrame(), 100);
    w.h.Frames(95);
    EXPECT_TRUE(w.player->isShelvesHold);
}

TEST(PlayerDesktopKeys, HoldingFPlacesUnitsOneAfterAnother) {
    PlayerWorld w;
    Shelves* fixture = w.MakeFixture("Fixture", Vector3(0.0f, 1.0f, 3.0f), TypeShelves::DryRack);
    Box* box = w.MakeBox(GoodsType::Fish, 6, Vector3(5.0f, 0.5f, 0.0f));
    w.Carry(box, true);
    w.h.Frames(1);
    ScriptedInput keys;
    keys.HoldKey(KeyCode::F, ScriptedInput::NextFrame(), 25);
    w.h.Frames(40);
    EXPECT_EQ(fixture->listRack[0]->dataRack->quantityCurrent, 3);
}

} // namespace
} // namespace player_test
