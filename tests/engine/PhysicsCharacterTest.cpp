// The character controller: sliding, steps, slopes, grounding, triggers, bodies in the way.
#include "engine/GameObject.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>

using namespace engine;

using testsupport::CaseName;

namespace {
// Moves its controller by `motion` on every fixed step, as the player script does.
struct Walker : Component {
    ENGINE_COMPONENT(Walker)
    Vector3 motion{0.0f};
    CollisionFlags last = CollisionFlags::None;
    bool sides = false;
    void FixedUpdate() override {
        last = GetComponent<CharacterController>()->Move(motion);
        sides = sides || Any(last & CollisionFlags::Sides);
    }
};

struct TriggerCount : Component {
    ENGINE_COMPONENT(TriggerCount)
    int enter = 0, stay = 0, exit = 0;
    void OnTriggerEnter(Collider*) override { ++enter; }
    void OnTriggerStay(Collider*) override { ++stay; }
    void OnTriggerExit(Collider*) override { ++exit; }
};

// Radius 0.4, height 2, feet at the transform; skin 0.02.
constexpr float kRadius = 0.4f;
constexpr float kSkin = 0.02f;

class PhysicsCharacter : public ::testing::Test {
protected:
    void SetUp() override {
        Box("floor", {0, -0.5f, 0}, {40, 1, 40});
        auto* go = GameObject::Create("player");
        go->transform()->SetPosition({0, kSkin, 0});
        cc = go->AddComponent<CharacterController>();
        cc->SetRadius(kRadius);
        cc->SetHeight(2.0f);
        cc->SetCenter({0, 1, 0});
        cc->SetSkinWidth(kSkin);
        walker = go->AddComponent<Walker>();
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Tick(0.02f);
    }
    BoxCollider* Box(const std::string& name, const Vector3& pos, const Vector3& size) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    Vector3 Feet() const { return cc->transform()->position(); }

    Engine engine;
    CharacterController* cc = nullptr;
    Walker* walker = nullptr;
};
} // namespace

TEST_F(PhysicsCharacter, GroundedOnTheFloorNotInTheAir) {
    walker->motion = {0, -0.1f, 0};
    Step(3);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, kSkin, 2e-3f); // rests a skin above the floor
    EXPECT_NEAR(cc->velocity().y, 0.0f, 0.1f);

    cc->transform()->SetPosition({0, 5, 0}); // high above: falls freely
    Step();
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, 4.9f, 1e-4f);
    EXPECT_NEAR(cc->velocity().y, -5.0f, 1e-3f);

    walker->motion = {0, -1.0f, 0};
    Step(10);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, kSkin, 2e-3f);
}

TEST_F(PhysicsCharacter, WalksIntoAWallAndSlidesAlongIt) {
    Box("wall", {2, 1, 0}, {1, 2, 20}); // face at x = 1.5
    walker->motion = {0.1f, -0.01f, 0.1f};
    Step(50);
    EXPECT_NEAR(Feet().x, 1.5f - kRadius - kSkin, 5e-3f);
    EXPECT_NEAR(Feet().z, 5.0f, 0.05f); // the whole way along the wall
    EXPECT_TRUE(walker->sides);
    EXPECT_TRUE(cc->isGrounded());
    // Straight into it: no progress, no creeping through.
    walker->motion = {0.1f, -0.01f, 0};
    Step(20);
    EXPECT_NEAR(Feet().x, 1.5f - kRadius - kSkin, 5e-3f);
    EXPECT_NEAR(cc->velocity().x, 0.0f, 0.3f);
}

struct StepCase {
    float height, stepOffset;
    bool climbs;
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << "step " << c.height << " offset " << c.stepOffset; }

class StepTable : public PhysicsCharacter, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, StepsUpOnlyWithinStepOffset) {
    const StepCase& c = GetParam();
    cc->SetStepOffset(c.stepOffset);
    Box("ledge", {3, c.height / 2, 0}, {2, c.height, 4}); // front face at x = 2
    walker->motion = {0.05f, -0.05f, 0};
    Step(60); // 3 m
    if (c.climbs) {
        EXPECT_GT(Feet().x, 2.9f);
        EXPECT_NEAR(Feet().y, c.height + kSkin, 5e-3f);
        EXPECT_TRUE(cc->isGrounded());
    } else {
        EXPECT_LT(Feet().x, 1.7f); // held at the face or at its edge
        EXPECT_NEAR(Feet().y, kSkin, 5e-3f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, StepTable,
                         ::testing::Values(StepCase{0.25f, 0.3f, true}, StepCase{0.5f, 0.3f, false},
                                           StepCase{0.25f, 0.0f, false}, StepCase{0.1f, 0.3f, true}),
                         [](const auto& info) {
                             return CaseName("step" + std::to_string(int(info.param.height * 100)) + "_offset" +
                                             std::to_string(int(info.param.stepOffset * 100)));
                         });

struct SlopeCase {
    float degrees;
    bool climbs;
};

void PrintTo(const SlopeCase& c, std::ostream* os) { *os << c.degrees << " degrees"; }

class SlopeTable : public PhysicsCharacter, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(SlopeTable, WalksUpSlopesWithinTheLimitOnly) {
    const SlopeCase& c = GetParam();
    // A thick slab whose top face rises along +X from the line x = 1 on the floor.
    Quaternion tilt = Quat::Euler(0, 0, c.degrees);
    if ((tilt * Vec3::up).x > 0) tilt = Quat::Euler(0, 0, -c.degrees);
    Vector3 n = tilt * Vec3::up;
    auto* ramp = Box("ramp", Vector3(1, 0, 0) - n * 2.0f, {20, 4, 4});
    ramp->transform()->SetRotation(tilt);
    walker->motion = {0.05f, -0.05f, 0};
    Step(100);
    if (c.climbs) {
        EXPECT_GT(Feet().y, 0.8f);
        EXPECT_GT(Feet().x, 2.0f);
    } else {
        EXPECT_LT(Feet().y, 0.1f);
        EXPECT_LT(Feet().x, 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Physics, SlopeTable,
                         ::testing::Values(SlopeCase{20.0f, true}, SlopeCase{40.0f, true}, SlopeCase{55.0f, false},
                                           SlopeCase{70.0f, false}),
                         [](const auto& info) { return CaseName("deg" + std::to_string(int(info.param.degrees))); });

TEST_F(PhysicsCharacter, PassesThroughATriggerThatReportsIt) {
    auto* zone = Box("store floor", {3, 1.1f, 0}, {2, 2, 4}); // clear of the floor
    zone->SetIsTrigger(true);
    auto* zoneCount = zone->gameObject()->AddComponent<TriggerCount>();
    auto* playerCount = cc->gameObject()->AddComponent<TriggerCount>();
    walker->motion = {0.1f, -0.01f, 0};
    Step(30); // to x = 3: inside
    EXPECT_EQ(zoneCount->enter, 1);
    EXPECT_EQ(zoneCount->exit, 0);
    EXPECT_GT(zoneCount->stay, 0);
    Step(30); // to x = 6: out again
    EXPECT_NEAR(Feet().x, 6.0f, 1e-3f);
    EXPECT_EQ(zoneCount->enter, 1);
    EXPECT_EQ(zoneCount->exit, 1);
    EXPECT_EQ(playerCount->enter, 1);
    EXPECT_EQ(playerCount->exit, 1);
    EXPECT_EQ(playerCount->stay, zoneCount->stay);
}

TEST_F(PhysicsCharacter, BlockedByADynamicBoxWithoutMovingIt) {
    auto* box = Box("box", {2, 0.5f, 0}, {1, 1, 1});
    auto* rb = box->gameObject()->AddComponent<Rigidbody>();
    Step(50); // the box settles
    Vector3 rest = box->transform()->position();
    walker->motion = {0.1f, -0.01f, 0};
    Step(40);
    EXPECT_NEAR(Feet().x, 1.5f - kRadius - kSkin, 5e-3f);
    EXPECT_NEAR(glm::length(box->transform()->position() - rest), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 1e-3f);
}

TEST_F(PhysicsCharacter, NextMoveStartsFromAHeightWrittenByTheScript) {
    walker->motion = {0.05f, -0.05f, 0};
    Step(5);
    ASSERT_TRUE(cc->isGrounded());
    // The player script puts its height back after every move; here it lifts the body 2 m.
    walker->SetEnabled(false);
    Vector3 p = Feet();
    cc->transform()->SetPosition({p.x, 2.0f, p.z});
    EXPECT_EQ(cc->Move({0, -0.05f, 0}), CollisionFlags::None);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(Feet().y, 1.95f, 1e-4f);
    // Queries see it where it now is, at once.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(p.x, 2.5f, -5), Vec3::forward, hit));
    EXPECT_EQ(hit.collider, cc);
    // And a wall that was out of reach at the old height blocks at the new one.
    Box("beam", {p.x + 1.0f, 2.5f, 0}, {0.2f, 0.5f, 4});
    EXPECT_TRUE(Any(cc->Move({1.0f, 0, 0}) & CollisionFlags::Sides));
    EXPECT_NEAR(Feet().x, p.x + 0.9f - kRadius - kSkin, 5e-3f);
}

TEST_F(PhysicsCharacter, DisabledControllerDoesNotMove) {
    walker->SetEnabled(false);
    cc->SetEnabled(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cc->Move({1, 0, 0}), CollisionFlags::None);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Move"), std::string::npos);
    EXPECT_EQ(Feet(), Vector3(0, kSkin, 0));
    // Off, it neither blocks rays nor shows up in overlaps.
    EXPECT_FALSE(Physics::Raycast(Vector3(0, 1, -5), Vec3::forward, 10.0f, ~0));
    cc->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast(Vector3(0, 1, -5), Vec3::forward, 10.0f, ~0));
}

namespace {
// Moves its object by `step` on every fixed step: a lift, a sinking floor.
struct Mover : Component {
    ENGINE_COMPONENT(Mover)
    Vector3 step{0.0f};
    void FixedUpdate() override { transform()->Translate(step, Space::World); }
};
} // namespace

// A character pressed down onto the ground it stands on goes nowhere, however long it stands;
// whatever then changes under it, around it or about it, the next move down sees.
struct RestCase {
    const char* what;
    std::function<void(CharacterController* cc, BoxCollider* floor)> change;
    float feet;    // where its feet end, 20 steps after the change; below -50: fallen away
    bool grounded; // then
};

void PrintTo(const RestCase& c, std::ostream* os) { *os << c.what; }

class RestTable : public PhysicsCharacter, public ::testing::WithParamInterface<RestCase> {};

TEST_P(RestTable, AStandingCharacterSeesEveryChangeUnderIt) {
    const RestCase& c = GetParam();
    BoxCollider* floor = GameObject::Find("floor")->GetComponent<BoxCollider>();
    walker->motion = {0, -0.1f, 0};
    Step(30);
    ASSERT_TRUE(cc->isGrounded());
    ASSERT_NEAR(Feet().y, kSkin, 2e-3f);
    EXPECT_NEAR(cc->velocity().y, 0.0f, 1e-4f);
    c.change(cc, floor);
    Step(20);
    if (c.feet < -50.0f) {
        EXPECT_LT(Feet().y, kSkin - 0.5f); // it went down with the floor
    } else {
        EXPECT_NEAR(Feet().y, c.feet, 3e-3f);
    }
    EXPECT_EQ(cc->isGrounded(), c.grounded);
}

BoxCollider* AddBox(const char* name, const Vector3& pos, const Vector3& size) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    auto* b = go->AddComponent<BoxCollider>();
    b->SetSize(size);
    return b;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, RestTable,
    ::testing::Values(
        RestCase{"nothing", [](CharacterController*, BoxCollider*) {}, kSkin, true},
        RestCase{"the floor switched off", [](CharacterController*, BoxCollider* f) { f->SetEnabled(false); },
                 kSkin - 2.0f, false},
        RestCase{"the floor's object switched off",
                 [](CharacterController*, BoxCollider* f) { f->gameObject()->SetActive(false); }, kSkin - 2.0f, false},
        RestCase{"the floor moved down",
                 [](CharacterController*, BoxCollider* f) { f->transform()->Translate({0, -0.5f, 0}); }, kSkin - 0.5f,
                 true},
        RestCase{"the floor made thinner", [](CharacterController*, BoxCollider* f) { f->SetSize({40, 0.6f, 40}); },
                 kSkin - 0.2f, true},
        RestCase{"the floor sinking a little every step",
                 [](CharacterController*, BoxCollider* f) {
                     f->gameObject()->AddComponent<Mover>()->step = {0, -0.01f, 0};
                 },
                 kSkin - 0.19f, true}, // a step behind: it moves before the floor does
        RestCase{"the floor given a body that falls",
                 [](CharacterController*, BoxCollider* f) { f->gameObject()->AddComponent<Rigidbody>(); }, -100.0f,
                 true}, // pressed down faster than it falls, it rides it
        RestCase{"lifted by a script",
                 [](CharacterController* cc, BoxCollider*) { cc->transform()->Translate({0, 0.6f, 0}); }, kSkin, true},
        RestCase{"its capsule raised", [](CharacterController* cc, BoxCollider*) { cc->SetCenter({0, 1.3f, 0}); },
                 kSkin - 0.3f, true},
        // Sweeps start where they are: a skin grown into the floor does not lift it out.
        RestCase{"its skin grown", [](CharacterController* cc, BoxCollider*) { cc->SetSkinWidth(0.1f); }, kSkin, true},
        RestCase{"a box put beside it",
                 [](CharacterController*, BoxCollider*) { AddBox("crate", {2, 0.5f, 0}, {1, 1, 1}); }, kSkin, true}),
    [](const auto& info) { return CaseName(info.param.what); });
