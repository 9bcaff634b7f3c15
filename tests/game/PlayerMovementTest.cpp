// The player's body: a person's pace from the stick along the view's own forward (slower looking
// down, full pace sideways whatever the pitch), one height, no inertia, no input from a hidden
// stick, and nothing while a close-up holds the player.
#include "PlayerTestSupport.h"

#include <cmath>

namespace player_test {
namespace {

using engine::KeyCode;
using engine::ScriptedInput;
using engine::Vector2;
using engine::Vector3;

constexpr float kFrame = 1.0f / 60.0f;

float Planar(Vector3 a, Vector3 b) { return std::hypot(b.x - a.x, b.z - a.z); }

TEST(PlayerMovement, TheSceneWalksAtAPersonsPaceTheBodyKeepsItsOwnDefaults) {
    PlayerWorld w;
    EXPECT_FLOAT_EQ(w.player->walkingSpeed, 4.0f);
    EXPECT_FLOAT_EQ(w.player->runningSpeed, 6.0f);
    EXPECT_GT(18.0f / w.player->walkingSpeed, 4.0f) << "the store takes more than 4 s to cross";

    // Asleep, so it does not take over as the player.
    auto* body = engine::GameObject::Create("Body");
    body->SetActive(false);
    auto* bare = body->AddComponent<CharacterControl>();
    EXPECT_FLOAT_EQ(bare->walkingSpeed, 7.5f);
    EXPECT_FLOAT_EQ(bare->runningSpeed, 11.5f);
}

TEST(PlayerMovement, MovesAlongTheViewsAxesAsTheyAreOnOneHeight) {
    struct Case {
        float pitch, yaw;
        KeyCode key;
        Vector3 heading;
        float share; // of the walking speed
    };
    const float d60 = std::cos(60.0f * engine::Mathf::Deg2Rad), d70 = std::cos(70.0f * engine::Mathf::Deg2Rad),
                d45 = std::cos(45.0f * engine::Mathf::Deg2Rad);
    const Case cases[] = {
        {0.0f, 0.0f, KeyCode::W, {0, 0, 1}, 1.0f},
        {60.0f, 0.0f, KeyCode::W, {0, 0, 1}, d60},  // looking down at the floor: slower
        {-70.0f, 0.0f, KeyCode::W, {0, 0, 1}, d70}, // looking up
        {45.0f, 90.0f, KeyCode::W, {1, 0, 0}, d45},
        {0.0f, 0.0f, KeyCode::S, {0, 0, -1}, 1.0f},
        {60.0f, 0.0f, KeyCode::D, {1, 0, 0}, 1.0f}, // sideways the pitch changes nothing
        {-45.0f, 90.0f, KeyCode::A, {0, 0, 1}, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "pitch " << c.pitch << " yaw " << c.yaw << " key " << int(c.key));
        PlayerWorld w;
        w.Look(c.pitch, c.yaw);
        const float height = w.player->transform()->position().y;
        ScriptedInput keys;
        keys.HoldKey(c.key, ScriptedInput::NextFrame(), 90);
        w.h.Frames(30); // pushed and up to speed
        Vector3 from = w.player->transform()->position();
        w.h.Frames(30);
        Vector3 to = w.player->transform()->position();
        float speed = Planar(from, to) / (30.0f * kFrame);
        const float expected = w.player->walkingSpeed * c.share;
        EXPECT_NEAR(speed, expected, expected * 0.04f);
        Vector3 step = to - from;
        EXPECT_GT(glm::dot(engine::Normalized(Vector3(step.x, 0, step.z)), c.heading), 0.999f);
        EXPECT_FLOAT_EQ(to.y, height);
    }
}

TEST(PlayerMovement, RunningGoesStraightAheadAtTheRunningPace) {
    PlayerWorld w;
    w.Look(0.0f, 90.0f);
    w.player->isRunning = true;
    w.h.Frames(30);
    Vector3 from = w.player->transform()->position();
    w.h.Frames(30);
    Vector3 to = w.player->transform()->position();
    EXPECT_NEAR(Planar(from, to) / (30.0f * kFrame), w.player->runningSpeed, w.player->runningSpeed * 0.04f);
    EXPECT_GT(to.x - from.x, 0.0f);
}

TEST(PlayerMovement, StopsAtOnceWhenTheStickIsLetGo) {
    PlayerWorld w;
    ScriptedInput keys;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 20);
    w.h.Frames(21); // released in the last of these
    Vector3 stopped = w.player->transform()->position();
    EXPECT_GT(stopped.z, 1.0f);
    w.h.Frames(10);
    EXPECT_EQ(w.player->RunAxis, Vector2(0.0f));
    EXPECT_FLOAT_EQ(Planar(stopped, w.player->transform()->position()), 0.0f);
}

TEST(PlayerMovement, AHiddenStickGivesNoInput) {
    PlayerWorld w;
    // A finger holds the stick fully forward.
    engine::RectTransform* bg = w.Stick()->background.Get();
    Vector2 centre, top;
    engine::Rect r = bg->rect();
    ASSERT_TRUE(bg->LocalPointToScreenPoint(r.min() + r.size() * Vector2(0.5f, 0.5f), &centre));
    ASSERT_TRUE(bg->LocalPointToScreenPoint(r.min() + r.size() * Vector2(0.5f, 1.0f), &top));
    auto& es = engine::EventSystem::current();
    es.PointerDown(3, centre);
    es.PointerMove(3, top);
    w.h.Frames(2);
    EXPECT_NEAR(w.player->RunAxis.y, 1.0f, 1e-3f);

    // A panel takes the screen and hides the controls; the finger stays down.
    w.hud->ActiveUIControll(false);
    w.h.Frames(1);
    EXPECT_EQ(w.Stick()->Direction(), Vector2(0.0f));
    EXPECT_EQ(w.player->RunAxis, Vector2(0.0f));
    Vector3 at = w.player->transform()->position();
    w.h.Frames(20);
    EXPECT_FLOAT_EQ(Planar(at, w.player->transform()->position()), 0.0f);

    // Shown again, the stick waits for a new touch instead of picking up the stale push.
    w.hud->ActiveUIControll(true);
    w.h.Frames(5);
    EXPECT_EQ(w.player->RunAxis, Vector2(0.0f));
    es.PointerUp(3, top);
}

TEST(PlayerMovement, ACloseUpFreezesTheBodyAndItKeepsItsHeight) {
    PlayerWorld w;
    w.gc->isLockPlayer = true;
    const Vector3 at = w.player->transform()->position();
    ScriptedInput keys;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 30);
    w.h.Frames(30);
    EXPECT_EQ(w.player->transform()->position(), at);

    w.gc->isLockPlayer = false;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 30);
    w.h.Frames(30);
    EXPECT_GT(w.player->transform()->position().z, at.z + 1.0f);
    EXPECT_FLOAT_EQ(w.player->transform()->position().y, at.y);
}

TEST(PlayerMovement, WallsStopTheBody) {
    PlayerWorld w;
    auto* wall = engine::GameObject::Create("Wall");
    wall->transform()->SetPosition({0.0f, 1.5f, 2.0f});
    wall->AddComponent<engine::BoxCollider>()->SetSize({6.0f, 3.0f, 0.4f});
    ScriptedInput keys;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 60);
    w.h.Frames(60);
    float z = w.player->transform()->position().z;
    EXPECT_LT(z, 2.0f - 0.2f - 0.35f + 0.01f) << "the capsule stays on its side of the wall";
    EXPECT_GT(z, 1.0f);
}

TEST(PlayerMovement, WalkingOntoTheStoreFloorAndOffItTellsWhereThePlayerIs) {
    PlayerWorld w;
    auto* store = engine::GameObject::Create("StoreFloor");
    store->SetTag("Ground");
    store->transform()->SetPosition({0.0f, 0.5f, 4.0f});
    store->AddComponent<engine::BoxCollider>()->SetSize({4.0f, 1.0f, 2.0f});
    store->GetComponent<engine::BoxCollider>()->SetIsTrigger(true);
    ScriptedInput keys;
    keys.HoldKey(KeyCode::W, ScriptedInput::NextFrame(), 300); // through the floor from 3 m to 5 m
    auto walkTo = [&](float z) {
        for (int i = 0; i < 300 && w.player->transform()->position().z < z; ++i) w.h.Frames(1);
        ASSERT_GE(w.player->transform()->position().z, z);
    };
    walkTo(4.0f);
    EXPECT_TRUE(w.player->isInStore);
    walkTo(6.0f);
    EXPECT_FALSE(w.player->isInStore);
}

} // namespace
} // namespace player_test
