// Rigid bodies: gravity, landing, forces, kinematic following, teleports, activation, compounds.
#include "engine/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

using namespace engine;

using testsupport::CaseName;

namespace {
// Runs an engine in ticks of 0.02 s and compares rigid body state with values worked out by hand.
// A test builds its scene from static boxes and crates, changes it through component setters or
// transforms, then steps and reads back positions, velocities, sleep state or world counts. The
// engine is a fixture member, so each test starts with a fresh one that already exists when the
// helpers create objects. The parameterised tables derive from the same fixture, so their cases
// share these helpers and this timing.
class PhysicsBody : public ::testing::Test {
protected:
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) engine.Tick(0.02f);
    }
    // The size is the full edge length, not half of it. Without a Rigidbody on it or above it, the
    // box is static scenery.
    BoxCollider* Box(const std::string& name, const Vector3& pos, const Vector3& size) {
        auto* go = GameObject::Create(name);
        go->transform()->SetPosition(pos);
        auto* b = go->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    // The body joins the object that already carries the collider. Mass stays at its default of 1,
    // so impulses on a plain crate read directly as speeds, and a 0.5 crate rests with its centre
    // at y = 0.25.
    Rigidbody* Crate(const std::string& name, const Vector3& pos, float size = 0.5f) {
        return Box(name, pos, Vector3(size))->gameObject()->AddComponent<Rigidbody>();
    }
    // Centre at -0.5 and height 1 put the top face at y = 0, so resting heights equal half the
    // object's height. It reaches 10 m from the origin along X and Z.
    void Floor() { Box("floor", {0, -0.5f, 0}, {20, 1, 20}); }
    Engine engine;
};
} // namespace

TEST_F(PhysicsBody, FallsUnderGravityAndLandsOnAStaticFloor) {
    Floor();
    auto* rb = Crate("box", {0, 5, 0});
    Step(25); // 0.5 s of free fall
    // Semi-implicit steps: after n steps the fall is g dt^2 n (n + 1) / 2.
    float fall = 9.81f * 0.02f * 0.02f * 25 * 26 / 2;
    // The sum gives a fall of about 1.275 m. The continuous formula g t^2 / 2 gives 1.226 m, which
    // is outside the tolerance, so this pins the integration order as well as gravity.
    EXPECT_NEAR(rb->transform()->position().y, 5.0f - fall, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 1e-3f);
    Step(200);
    EXPECT_NEAR(rb->transform()->position().y, 0.25f, 0.02f);
    EXPECT_NEAR(glm::length(rb->velocity()), 0.0f, 0.05f);
    // A tiny negative tilt can read as nearly 360 degrees, so the test compares the shortest angle
    // to zero instead of the raw value.
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, rb->transform()->eulerAngles().x), 0.0f, 0.5f);
    // Sleep comes only after a body has been still for a while, hence another 3 s. The wake-up
    // below must show at once, with no step in between.
    Step(150);
    EXPECT_TRUE(rb->IsSleeping());
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
}

TEST_F(PhysicsBody, NoGravityAndDragChangeTheFall) {
    // The crates stand 3 m apart and there is no floor, so no contact disturbs the three falls.
    auto* floating = Crate("floating", {0, 5, 0});
    floating->SetUseGravity(false);
    auto* slowed = Crate("slowed", {3, 5, 0});
    slowed->SetDrag(5.0f);
    auto* free = Crate("free", {6, 5, 0});
    Step(50);
    EXPECT_NEAR(floating->transform()->position().y, 5.0f, 1e-5f);
    // With drag the speed levels off near g / drag.
    EXPECT_NEAR(slowed->velocity().y, -9.81f / 5.0f, 0.3f);
    // One second without drag gives about -9.81, against about -1.96 for the slowed crate.
    EXPECT_LT(free->velocity().y, -9.0f);
}

struct ForceCase {
    ForceMode mode;
    float mass;
    float expectedSpeed; // along +Z after one fixed step, from a push of 10 along +Z
};

const char* ModeName(ForceMode m) {
    switch (m) {
    case ForceMode::Force: return "Force";
    case ForceMode::Acceleration: return "Acceleration";
    case ForceMode::Impulse: return "Impulse";
    case ForceMode::VelocityChange: return "VelocityChange";
    }
    // Reached only for a value outside the four modes. The switch has no default, so a compiler
    // can warn when an enumerator is added.
    return "?";
}
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ForceCase. Without it a failure would print the raw bytes of the parameter.
void PrintTo(const ForceCase& c, std::ostream* os) { *os << ModeName(c.mode) << " on mass " << c.mass; }

class ForceTable : public PhysicsBody, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTable, PushChangesVelocityByMode) {
    const ForceCase& c = GetParam();
    auto* rb = Crate("box", {0, 0, 0});
    rb->SetUseGravity(false);
    rb->SetMass(c.mass);
    Step();
    rb->AddForce({0, 0, 10}, c.mode);
    Step();
    EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f);
    // If the push stayed queued, the Force case would now read 0.2 instead of 0.1.
    Step();
    EXPECT_NEAR(rb->velocity().z, c.expectedSpeed, 1e-4f); // forces last one step only
}

// Mass 2 keeps the modes apart: Force gives 10 / 2 * 0.02 = 0.1, Acceleration 0.2, Impulse 10 / 2
// = 5 and VelocityChange 10. With mass 1, Force would equal Acceleration and Impulse would equal
// VelocityChange.
INSTANTIATE_TEST_SUITE_P(Physics, ForceTable,
                         ::testing::Values(ForceCase{ForceMode::Force, 2.0f, 10.0f / 2.0f * 0.02f},
                                           ForceCase{ForceMode::Acceleration, 2.0f, 10.0f * 0.02f},
                                           ForceCase{ForceMode::Impulse, 2.0f, 5.0f},
                                           ForceCase{ForceMode::VelocityChange, 2.0f, 10.0f}),
                         [](const auto& info) { return CaseName(ModeName(info.param.mode)); });

TEST_F(PhysicsBody, ImpulseMovesTheBodyAtOnceAndVelocityIsSettable) {
    auto* rb = Crate("box", {0, 0, 0});
    rb->SetUseGravity(false);
    rb->AddForce({4, 0, 0}, ForceMode::Impulse);
    EXPECT_NEAR(rb->velocity().x, 4.0f, 1e-5f); // before any step
    Step(50);
    EXPECT_NEAR(rb->transform()->position().x, 4.0f, 1e-3f);
    rb->SetVelocity({0, 0, -2});
    // Half a second at -2 m/s gives -1 m along Z.
    Step(25);
    EXPECT_NEAR(rb->transform()->position().z, -1.0f, 1e-3f);
}

TEST_F(PhysicsBody, KinematicFollowsItsTransformAndPushesDynamicBodies) {
    Floor();
    auto* pusher = Crate("pusher", {-2, 0.5f, 0}, 1.0f);
    pusher->SetIsKinematic(true);
    auto* box = Crate("box", {0, 0.25f, 0});
    Step(20);
    EXPECT_NEAR(pusher->transform()->position().y, 0.5f, 1e-6f); // no gravity for it
    // 50 moves of 0.04 m carry the pusher 2 m at 2 m/s. Small moves let it meet the box, where a
    // single jump could skip past the contact.
    for (int i = 0; i < 50; ++i) {
        pusher->transform()->SetPosition(pusher->transform()->position() + Vector3(0.04f, 0, 0));
        Step();
    }
    EXPECT_NEAR(pusher->transform()->position().x, 0.0f, 1e-4f);
    // The pusher's front face ends at x = 0.5 and the box is 0.25 deep from its centre, so the box
    // must be at 0.75 or beyond. The bound leaves a little room for overlap.
    EXPECT_GT(box->transform()->position().x, 0.7f); // shoved ahead of it
    // A ray finds the kinematic body where its transform now is.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 0), Vec3::down, hit));
    EXPECT_EQ(hit.gameObject()->name(), "pusher");
}

TEST_F(PhysicsBody, WritingTheTransformOfADynamicBodyTeleportsIt) {
    auto* rb = Crate("box", {0, 5, 0});
    Step(10);
    // Read before the teleport, because writing the transform must move the body without resetting
    // its speed. After 10 steps this is about -1.962.
    float speed = rb->velocity().y;
    rb->transform()->SetPosition({3, 20, 0});
    rb->transform()->SetEulerAngles({0, 90, 0});
    Step();
    Vector3 p = rb->transform()->position();
    EXPECT_NEAR(p.x, 3.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f + (speed - 9.81f * 0.02f) * 0.02f, 1e-4f); // kept falling from there
    EXPECT_NEAR(rb->transform()->eulerAngles().y, 90.0f, 1e-2f);
}

TEST_F(PhysicsBody, ThrownFromTheHand) {
    // Carried: kinematic under the hand with its collider off; thrown: solid, dynamic, detached.
    auto* hand = GameObject::Create("hand");
    hand->transform()->SetPosition({0, 1.5f, 0});
    auto* rb = Crate("box", {0, 0, 0});
    auto* col = rb->GetComponent<BoxCollider>();
    col->SetEnabled(false);
    rb->SetIsKinematic(true);
    rb->transform()->SetParent(hand->transform(), false);
    rb->transform()->SetLocalPosition(Vec3::zero);
    Step(10);
    // Only the parent moves. The crate must follow through the hierarchy, so a kinematic body must
    // not write an old pose back over its transform.
    hand->transform()->SetPosition({1, 1.5f, 0});
    Step(5);
    EXPECT_NEAR(rb->transform()->position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(rb->transform()->position().y, 1.5f, 1e-5f);

    // The impulse comes last, when the body is already dynamic. No step separates these calls, so
    // each switch has to take effect before the push.
    col->SetEnabled(true);
    rb->SetIsKinematic(false);
    rb->transform()->SetParent(nullptr);
    rb->AddForce(Vector3(0, 0, 10), ForceMode::Impulse);
    Step();
    EXPECT_NEAR(rb->velocity().z, 10.0f, 1e-3f);
    EXPECT_NEAR(rb->transform()->position().z, 0.2f, 1e-3f);
    EXPECT_LT(rb->transform()->position().y, 1.5f);
}

TEST_F(PhysicsBody, DeactivatingRemovesTheBodyAndReactivatingPutsItAtTheTransform) {
    auto* rb = Crate("box", {0, 5, 0});
    auto& world = PhysicsWorld::Current();
    Step(10);
    EXPECT_EQ(world.bodyCount(), 1u);
    rb->gameObject()->SetActive(false);
    // Both counts must drop as soon as the object is deactivated, without a step.
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 0u);
    rb->transform()->SetPosition({7, 1, 0});
    Step(10);
    // Exact equality holds because nothing may write to the transform while the body is out of the
    // world.
    EXPECT_EQ(rb->transform()->position(), Vector3(7, 1, 0));
    rb->gameObject()->SetActive(true);
    EXPECT_EQ(world.bodyCount(), 1u);
    EXPECT_EQ(rb->velocity(), Vec3::zero); // back at rest
    Step();
    EXPECT_NEAR(rb->transform()->position().x, 7.0f, 1e-5f);
    // One step from rest drops 0.0039 m. Had the earlier speed of -1.962 survived, the drop would
    // be about 0.043 m and fail.
    EXPECT_NEAR(rb->transform()->position().y, 1.0f - 9.81f * 0.02f * 0.02f, 1e-4f);
    Destroy(rb->gameObject());
    Step();
    EXPECT_EQ(world.bodyCount(), 0u);
    EXPECT_EQ(world.colliderCount(), 0u);
}

struct FreezeCase {
    RigidbodyConstraints constraints;
    bool turns;
    bool slides;
};

void PrintTo(const FreezeCase& c, std::ostream* os) { *os << "constraints " << unsigned(c.constraints); }

class FreezeTable : public PhysicsBody, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeTable, FrozenAxesStayPut) {
    const FreezeCase& c = GetParam();
    auto* rb = Crate("box", {0, 0, 0});
    rb->SetUseGravity(false);
    rb->SetConstraints(c.constraints);
    rb->SetAngularVelocity({0, 3, 0});
    rb->SetVelocity({1, 0, 0});
    // In 0.2 s a free crate turns about 0.6 rad, or 34 degrees, and slides 0.2 m. Both are well
    // past the thresholds below.
    Step(10);
    EXPECT_EQ(std::fabs(rb->transform()->eulerAngles().y) > 1.0f, c.turns);
    EXPECT_EQ(rb->transform()->position().x > 0.1f, c.slides);
}

INSTANTIATE_TEST_SUITE_P(Physics, FreezeTable,
                         ::testing::Values(FreezeCase{RigidbodyConstraints::None, true, true},
                                           FreezeCase{RigidbodyConstraints::FreezeRotation, false, true},
                                           FreezeCase{RigidbodyConstraints::FreezePositionX, true, false},
                                           FreezeCase{RigidbodyConstraints::FreezeAll, false, false}),
                         [](const auto& info) {
                             // The numeric value goes into the test name, and GoogleTest needs
                             // unique names, so no constraint value may appear twice in the table.
                             return CaseName("constraints" + std::to_string(unsigned(info.param.constraints)));
                         });

TEST_F(PhysicsBody, ChildCollidersMakeOneBodyAndScaleApplies) {
    Floor();
    // A bench: two scaled legs under one body.
    auto* root = GameObject::Create("bench");
    root->transform()->SetPosition({0, 3, 0});
    // The root has no collider of its own. The legs start as static boxes and must join this body
    // as soon as they are parented, before any step.
    auto* rb = root->AddComponent<Rigidbody>();
    for (float x : {-1.0f, 1.0f}) {
        auto* leg = Box("leg", {x, 3, 0}, {1, 1, 1});
        leg->transform()->SetParent(root->transform());
        leg->transform()->SetLocalScale({0.5f, 2.0f, 0.5f});
        EXPECT_EQ(leg->attachedRigidbody(), rb);
    }
    Step(150);
    // Both legs stand on the floor: level, with the root 1 m up (half a 2 m leg).
    EXPECT_NEAR(root->transform()->position().y, 1.0f, 0.02f);
    EXPECT_NEAR(Mathf::DeltaAngle(0.0f, root->transform()->eulerAngles().z), 0.0f, 0.5f);
    auto legs = root->GetComponentsInChildren<BoxCollider>();
    ASSERT_EQ(legs.size(), 2u);
    EXPECT_EQ(legs[0]->attachedRigidbody(), rb);
    EXPECT_NEAR(legs[1]->bounds().min().y, 0.0f, 0.02f);
    EXPECT_NEAR(legs[1]->bounds().size().y, 2.0f, 1e-2f);
}

TEST_F(PhysicsBody, InstantiatedCopiesAreBodiesOfTheirOwn) {
    auto* tmpl = GameObject::CreateTemplate("crate");
    tmpl->AddComponent<BoxCollider>();
    tmpl->AddComponent<Rigidbody>()->SetMass(3.0f);
    auto& world = PhysicsWorld::Current();
    EXPECT_EQ(world.bodyCount(), 0u); // templates never join
    auto* a = Instantiate(tmpl, Vector3(0, 0, 0), Quat::Identity());
    auto* b = Instantiate(tmpl, Vector3(5, 0, 0), Quat::Identity());
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_EQ(world.colliderCount(), 2u);
    // The impulse also checks that the template's mass was copied: 30 / 3 = 10, less one gravity
    // step of 0.196. The second crate must show gravity alone, so the copies share no motion
    // state.
    a->GetComponent<Rigidbody>()->AddForce({0, 30, 0}, ForceMode::Impulse);
    Step();
    EXPECT_NEAR(a->GetComponent<Rigidbody>()->velocity().y, 10.0f - 9.81f * 0.02f, 1e-3f);
    EXPECT_NEAR(b->GetComponent<Rigidbody>()->velocity().y, -9.81f * 0.02f, 1e-3f);
}

TEST_F(PhysicsBody, RemovingTheFloorWakesWhatRestsOnIt) {
    auto* floor = Box("floor", {0, -0.5f, 0}, {4, 1, 4});
    auto* rb = Crate("box", {0, 0.25f, 0});
    Step(200);
    // The crate must really be asleep here, or the fall below would not prove that losing its
    // support wakes it.
    ASSERT_TRUE(rb->IsSleeping());
    floor->SetEnabled(false);
    Step(20);
    EXPECT_LT(rb->transform()->position().y, 0.0f);
}

TEST_F(PhysicsBody, BadValuesAreRefused) {
    auto* rb = Crate("box", {0, 0, 0});
    testing::internal::CaptureStderr();
    rb->SetMass(-1.0f);
    rb->SetMass(NAN);
    rb->SetVelocity({NAN, 0, 0});
    // A force acts only during a step, so a zero velocity right after this call proves nothing
    // about it. The finite position after the step does.
    rb->AddForce({INFINITY, 0, 0});
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FLOAT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->velocity(), Vec3::zero);
    EXPECT_NE(log.find("mass"), std::string::npos);
    Step();
    EXPECT_TRUE(std::isfinite(rb->transform()->position().x));
}

TEST_F(PhysicsBody, ARestingWorldPushesNoPosesUntilSomethingMoves) {
    Floor();
    // This trigger spans y = -0.05 to 1.05, so it overlaps the floor and surrounds every crate.
    // Such overlaps must not keep the crates awake or cause pose updates.
    auto* ground = Box("Ground", {0, 0.5f, 0}, {20, 1.1f, 20});
    ground->SetIsTrigger(true);
    auto* shelf = Box("shelf", {5, 1, 5}, {2, 2, 1});
    for (int r = 0; r < 3; ++r)
        Box("rack", {5, 0.3f + 0.5f * float(r), 5}, {1.9f, 0.05f, 0.9f})->transform()->SetParent(shelf->transform());
    std::vector<Rigidbody*> crates;
    // Crates sit 1 m apart, leaving gaps of 0.5 m, and start 0.05 m above their resting height so
    // they settle quickly without touching.
    for (int i = 0; i < 10; ++i) crates.push_back(Crate("crate", {-4.0f + float(i), 0.3f, -3}));
    auto& world = PhysicsWorld::Current();
    auto allAsleep = [&] {
        return std::all_of(crates.begin(), crates.end(), [](Rigidbody* rb) { return rb->IsSleeping(); });
    };
    // Stops as soon as all are asleep and gives up after 6 s. The assertion after it tells the two
    // outcomes apart.
    for (int i = 0; i < 300 && !allAsleep(); ++i) Step();
    ASSERT_TRUE(allAsleep());
    Step();
    for (int i = 0; i < 5; ++i) {
        Step();
        EXPECT_EQ(world.posesPushedLastStep(), 0u) << "step " << i;
    }
    // Queries between steps push nothing either, and still see the scene.
    RaycastHit hit;
    // Triggers are ignored because the trigger's top at 1.05 lies above the crate's top at 0.5 and
    // would be hit first.
    ASSERT_TRUE(Physics::Raycast(Vector3(-4, 5, -3), Vec3::down, hit, 10.0f, ~0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.rigidbody(), crates[0]);
    Step();
    EXPECT_EQ(world.posesPushedLastStep(), 0u);

    // One teleported crate: its own poses, not the world's.
    crates[0]->transform()->SetPosition({-4, 3, -3});
    Step();
    EXPECT_GE(world.posesPushedLastStep(), 1u);
    EXPECT_LE(world.posesPushedLastStep(), 4u);
    EXPECT_FALSE(crates[0]->IsSleeping());
    EXPECT_LT(crates[0]->transform()->position().y, 3.0f); // falling, not pinned by its own write-back
    // A moved shelf brings its three racks along: four colliders.
    for (int i = 0; i < 300 && !allAsleep(); ++i) Step();
    // The crates have been given time to sleep again, so the exact count below can come from the
    // shelf and its children alone.
    shelf->transform()->SetPosition({6, 1, 5});
    Step();
    EXPECT_EQ(world.posesPushedLastStep(), 4u);
    // The shelf's top at y = 2 is above the highest rack, so a ray from above meets the shelf
    // first.
    ASSERT_TRUE(Physics::Raycast(Vector3(6, 5, 5), Vec3::down, hit, 10.0f, ~0, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.gameObject()->name(), "shelf");
}
