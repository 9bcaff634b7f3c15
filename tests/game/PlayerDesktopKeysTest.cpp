// The desktop keys work the on-screen controls through the UI: each key taps its button, the
// movement keys push the stick, the right mouse button drags the look field; hidden or covered
// controls take nothing.
#include "PlayerTestSupport.h"

#include "engine/ui/UiTest.h"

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
