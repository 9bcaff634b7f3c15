// Layers and the physics queries: raycasts, their filters and shapes, overlaps.
#include "engine/GameObject.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include "tests/support/CaseName.h"

#include <gtest/gtest.h>

#include <cctype>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

using testsupport::CaseName;

namespace {
// Size is the full edge length, centred on the position, so a depth of 0.2 at z = 1.5 puts the
// near face at 1.4. The collider is returned rather than the object; callers reach the object
// through gameObject().
BoxCollider* MakeBox(const std::string& name, const Vector3& pos, const Vector3& size, int layer = 0,
                     bool trigger = false) {
    auto* go = GameObject::Create(name);
    go->transform()->SetPosition(pos);
    go->SetLayer(layer);
    auto* box = go->AddComponent<BoxCollider>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
}

// A miss leaves the hit without a collider, and that is tested before gameObject() is asked for.
// The empty string it then gives lets a table row write "" for no hit.
std::string NameOf(const RaycastHit& h) { return h.collider ? h.gameObject()->name() : std::string(); }

// gtest builds a new fixture for each test, so each one gets its own Engine and starts with an
// empty scene. The layer table is static and outlives the Engine, which is why TearDown resets it
// by hand.
class PhysicsQuery : public ::testing::Test {
protected:
    // Tests below pass layer 8 as a plain number. A failed assertion in SetUp makes gtest skip the
    // test body, so none of them runs with the layer unregistered.
    void SetUp() override { ASSERT_TRUE(Layers::Register("Shootable", 8)); }
    void TearDown() override { Layers::ResetToDefaults(); }
    Engine engine;
};
} // namespace

TEST(Layers, BuiltInNamesGameLayersAndMasks) {
    // This test has no fixture to clean up around it, so it resets the shared table itself, here
    // and again at the end.
    Layers::ResetToDefaults();
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::NameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(Layers::NameToLayer("Water"), 4);
    EXPECT_EQ(Layers::LayerToName(5), "UI");
    // An unknown name gives -1, while a number without a name gives an empty string, whether the
    // layer is merely unnamed (3) or past the last one (32).
    EXPECT_EQ(Layers::NameToLayer("Shootable"), -1);
    EXPECT_EQ(Layers::LayerToName(3), "");
    EXPECT_EQ(Layers::LayerToName(32), "");

    // Several calls below are refused on purpose, so stderr is muted until they are done. The
    // switch is static and has to be turned on again for later tests.
    Log::SetStderrEnabled(false);
    EXPECT_TRUE(Layers::Register("Shootable", 8));
    EXPECT_TRUE(Layers::Register("Shootable", 8)); // again, same place: fine
    EXPECT_FALSE(Layers::Register("Shootable", 9)); // name taken
    EXPECT_FALSE(Layers::Register("Pet", 8));       // layer taken
    EXPECT_FALSE(Layers::Register("Mine", 2));      // built-in
    EXPECT_FALSE(Layers::Register("Far", 32));
    EXPECT_TRUE(Layers::Register("Pet", 31));
    EXPECT_EQ(LayerMask::GetMask({"Default", "Shootable"}), (1 << 0) | (1 << 8));
    // Layer 31 uses the sign bit of an int mask. The shift is done unsigned and then converted,
    // giving -2147483648, so masks have to be tested by bit and not by being greater than zero.
    EXPECT_EQ(LayerMask::GetMask({"Pet"}), int(1u << 31));
    EXPECT_EQ(LayerMask::GetMask({"Nope", "Water"}), 1 << 4); // unknown names are left out
    Log::SetStderrEnabled(true);
    // The default mask leaves out the Ignore Raycast layer but keeps the topmost one, so game
    // layers are hit without being asked for.
    EXPECT_FALSE(LayerMask::Contains(kDefaultRaycastLayers, Layers::kIgnoreRaycast));
    EXPECT_TRUE(LayerMask::Contains(kDefaultRaycastLayers, 31));
    Layers::ResetToDefaults();
    EXPECT_EQ(Layers::NameToLayer("Shootable"), -1);
}

TEST(Tags, DefinedTagsAndComparisons) {
    // Tags are static like the layers, so this test also starts and ends from the defaults to
    // leave no "Ground" behind.
    Tags::ResetToDefaults();
    EXPECT_TRUE(Tags::IsDefined("Player"));
    EXPECT_FALSE(Tags::IsDefined("Ground"));
    Tags::Register("Ground");
    EXPECT_TRUE(Tags::IsDefined("Ground"));
    EXPECT_TRUE(Tags::Matches("Ground", "Ground"));
    EXPECT_FALSE(Tags::Matches("Box", "Ground"));
    Tags::ResetToDefaults();
}

// Along +Z from the origin: a trigger at 1.4, an "Ignore Raycast" box at 1.9, a Shootable board
// at 2.9 and a wall at 4.5.
struct RayCase {
    const char* what;
    // Bit n stands for layer n: 1 << 8 lets only layer 8 through.
    int mask;
    QueryTriggerInteraction triggers;
    float maxDistance;
    const char* expected; // "" for no hit
    // Read only when a hit is expected, so the rows for a miss just put 0 here.
    float distance;
};

// gtest finds this by argument lookup and prints the row's text in failures instead of raw bytes.
// It has to stay in the same namespace as RayCase to be found.
void PrintTo(const RayCase& c, std::ostream* os) { *os << c.what; }

class RayTable : public PhysicsQuery, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayTable, NearestHitPassingTheFilters) {
    const RayCase& c = GetParam();
    MakeBox("trigger", {0, 0, 1.5f}, {1, 1, 0.2f}, 0, true);
    MakeBox("ignored", {0, 0, 2.0f}, {1, 1, 0.2f}, Layers::kIgnoreRaycast);
    MakeBox("board", {0, 0, 3.0f}, {1, 1, 0.2f}, 8);
    MakeBox("wall", {0, 0, 5.0f}, {4, 4, 1.0f});
    RaycastHit hit;
    bool any = Physics::Raycast(Vec3::zero, Vec3::forward, hit, c.maxDistance, c.mask, c.triggers);
    EXPECT_EQ(any, std::string(c.expected) != "") << c.what;
    EXPECT_EQ(NameOf(hit), c.expected) << c.what;
    if (any) {
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        // The ray leaves the origin along a unit +Z, so the hit point's z has to equal the
        // distance. The normal faces back along the ray, hence -1.
        EXPECT_NEAR(hit.point.z, c.distance, 1e-4f) << c.what;
        EXPECT_NEAR(hit.normal.z, -1.0f, 1e-5f) << c.what;
    }
    // The overload without a hit result has to agree with the full one for the same filters.
    EXPECT_EQ(Physics::Raycast(Vec3::zero, Vec3::forward, c.maxDistance, c.mask, c.triggers), any) << c.what;
}

// UseGlobal defers to the world's own trigger switch; the other two override it for a single
// query.
constexpr auto kUse = QueryTriggerInteraction::UseGlobal;
constexpr auto kIgnore = QueryTriggerInteraction::Ignore;
constexpr auto kCollide = QueryTriggerInteraction::Collide;
const float kInf = Physics::kInfinity;

// The length rows sit either side of the trigger's face at 1.4: 1.3 falls short and 1.4001 reaches
// it, with a little slack because 1.4 has no exact float. A negative length and an empty mask are
// plain misses, not errors. The last argument turns each row's text into its test name, and gtest
// needs those to be distinct within the suite.
INSTANTIATE_TEST_SUITE_P(
    Physics, RayTable,
    ::testing::Values(RayCase{"triggers are hit by default", kDefaultRaycastLayers, kUse, kInf, "trigger", 1.4f},
                      RayCase{"Ignore skips triggers and the default mask skips layer 2", kDefaultRaycastLayers,
                              kIgnore, kInf, "board", 2.9f},
                      RayCase{"every layer includes Ignore Raycast when asked", LayerMask::kAllLayers, kIgnore, kInf,
                              "ignored", 1.9f},
                      RayCase{"only Shootable", 1 << 8, kCollide, kInf, "board", 2.9f},
                      RayCase{"only Default, no triggers", 1 << 0, kIgnore, kInf, "wall", 4.5f},
                      RayCase{"too short", kDefaultRaycastLayers, kUse, 1.3f, "", 0},
                      RayCase{"just long enough", kDefaultRaycastLayers, kUse, 1.4001f, "trigger", 1.4f},
                      RayCase{"finite length past everything", 1 << 0, kIgnore, 100.0f, "wall", 4.5f},
                      RayCase{"nothing", LayerMask::kNothing, kCollide, kInf, "", 0},
                      RayCase{"negative length", kDefaultRaycastLayers, kUse, -1.0f, "", 0}),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(PhysicsQuery, GlobalSwitchDecidesForUseGlobal) {
    MakeBox("trigger", {0, 0, 1.5f}, {1, 1, 0.2f}, 0, true);
    MakeBox("wall", {0, 0, 5.0f}, {4, 4, 1.0f});
    RaycastHit hit;
    // With the switch off, a ray using the defaults goes through the trigger to the wall. The
    // second ray asks for Collide explicitly, and that wins over the switch.
    Physics::SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "wall");
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit, kInf, kDefaultRaycastLayers, kCollide));
    EXPECT_EQ(NameOf(hit), "trigger");
}

TEST_F(PhysicsQuery, RaycastAllIsSortedNearestFirst) {
    // Made far to near, so joining order is not distance order.
    MakeBox("wall", {0, 0, 5.0f}, {4, 4, 1.0f});
    MakeBox("board", {0, 0, 3.0f}, {1, 1, 0.2f}, 8);
    MakeBox("ignored", {0, 0, 2.0f}, {1, 1, 0.2f}, Layers::kIgnoreRaycast);
    MakeBox("trigger", {0, 0, 1.5f}, {1, 1, 0.2f}, 0, true);
    MakeBox("aside", {3, 0, 3.0f}, {1, 1, 1});
    // The mask has to be every layer here, or the box on layer 2 would drop out of the list. The
    // box called "aside" spans x from 2.5 to 3.5, so the ray misses it.
    auto hits = Physics::RaycastAll(Ray{Vec3::zero, Vec3::forward}, kInf, LayerMask::kAllLayers);
    std::vector<std::string> names;
    for (auto& h : hits) names.push_back(NameOf(h));
    EXPECT_EQ(names, (std::vector<std::string>{"trigger", "ignored", "board", "wall"}));
    EXPECT_TRUE(std::is_sorted(hits.begin(), hits.end(),
                               [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; }));
    // A length of 2.5 reaches the faces at 1.4 and 1.9 but not the board's at 2.9, and the default
    // mask removes the one at 1.9.
    EXPECT_EQ(Physics::RaycastAll(Vec3::zero, Vec3::forward, 2.5f).size(), 1u); // the trigger; layer 2 is masked
}

TEST_F(PhysicsQuery, DisabledCollidersAndInactiveObjectsAreNeverHit) {
    auto* near = MakeBox("near", {0, 0, 2}, {1, 1, 1});
    MakeBox("far", {0, 0, 6}, {1, 1, 1});
    RaycastHit hit;
    near->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "far");
    near->SetEnabled(true);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "near");

    near->gameObject()->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "far");
    // The collider is switched off while its object is inactive. Its own flag has to survive the
    // reactivation, so both the object and the collider must be on for a hit.
    near->SetEnabled(false);
    near->gameObject()->SetActive(true); // active again, but the collider is still off
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "far");

    // A parent switched off takes its children's colliders out too.
    auto* parent = GameObject::Create("parent");
    auto* child = MakeBox("child", {0, 0, 1}, {1, 1, 0.5f});
    // Keeps the child's world pose, and its front face at z = 0.75 makes it the nearest until the
    // parent goes inactive.
    child->transform()->SetParent(parent->transform());
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "child");
    parent->SetActive(false);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "far");
    // Of the three boxes only "far" is left: "near" is disabled and "child" sits under an inactive
    // parent. Such colliders leave the world's count, not just the query results.
    EXPECT_EQ(PhysicsWorld::Current().colliderCount(), 1u);
}

TEST_F(PhysicsQuery, DegenerateRaysHitNothing) {
    MakeBox("box", {0, 0, 2}, {1, 1, 1});
    Log::SetStderrEnabled(false);
    // No direction, no length, a NaN origin and a NaN length all have to come back as a miss.
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::zero));
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward, 0.0f));
    EXPECT_FALSE(Physics::Raycast(Vector3(NAN, 0, 0), Vec3::forward));
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward, NAN));
    Log::SetStderrEnabled(true);
    // An unnormalised direction still measures in metres.
    RaycastHit hit;
    // The direction is 7 long, yet both the limit of 1.6 and the reported 1.5 are in world units.
    // A distance measured in multiples of the direction would be about 0.21.
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vector3(0, 0, 7), hit, 1.6f));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-5f);
}

TEST_F(PhysicsQuery, RayStartingInsideAColliderPassesOutOfIt) {
    // The aim ray starts inside the player's own capsule.
    auto* player = GameObject::Create("player");
    // The controller alone supplies the capsule that rays can hit; no separate collider is added.
    // Its centre is raised to y = 1, exactly where the first ray starts.
    player->AddComponent<CharacterController>()->SetCenter({0, 1, 0});
    MakeBox("shelf", {0, 1, 3}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vec3::forward, hit, 5.0f));
    EXPECT_EQ(NameOf(hit), "shelf");
    // The shelf's near face is at 3 - 0.5 = 2.5. Had the capsule around the start counted, it
    // would have been the nearest hit.
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    // From outside, the capsule is hit like anything else.
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, -3), Vec3::forward, hit));
    EXPECT_EQ(NameOf(hit), "player");
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
}

struct ShapeCase {
    const char* what;
    int shape; // 0 box, 1 sphere, 2 capsule
    Vector3 scale;
    // Degrees about each axis.
    Vector3 euler;
    Vector3 origin, direction;
    float distance;
    // In world space and of unit length, after the rotation has been applied.
    Vector3 normal;
};

void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.what; }

class ShapeTable : public PhysicsQuery, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeTable, RayMeetsTheScaledRotatedShape) {
    const ShapeCase& c = GetParam();
    auto* go = GameObject::Create("shape");
    go->transform()->SetPosition({0, 0, 0});
    go->transform()->SetLocalScale(c.scale);
    go->transform()->SetEulerAngles(c.euler);
    // The base shapes are a unit box, a sphere of radius 0.5, and a capsule of radius 0.5 whose
    // height of 3 includes both caps. The rows work out their distances from these sizes and the
    // scale.
    if (c.shape == 0) {
        go->AddComponent<BoxCollider>()->SetSize({1, 1, 1});
    } else if (c.shape == 1) {
        go->AddComponent<SphereCollider>()->SetRadius(0.5f);
    } else {
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->SetRadius(0.5f);
        cap->SetHeight(3.0f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit)) << c.what;
    EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
    // The length of the difference checks all three components of the normal at once.
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0.0f, 1e-4f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ShapeTable,
    ::testing::Values(
        ShapeCase{"box face", 0, {1, 1, 1}, {0, 0, 0}, {0, 0, -5}, {0, 0, 1}, 4.5f, {0, 0, -1}},
        ShapeCase{"box scaled and turned: its long Z side now lies along X", 0, {1, 1, 4}, {0, 90, 0}, {-5, 0, 0},
                  {1, 0, 0}, 3.0f, {-1, 0, 0}},
        ShapeCase{"box turned 45 degrees meets a slanted face", 0, {1, 1, 1}, {0, 45, 0}, {0.2f, 0, -5}, {0, 0, 1},
                  5.0f - 0.50710678f, {0.70710678f, 0, -0.70710678f}},
        ShapeCase{"sphere grows with the largest scale", 1, {1, 3, 1}, {0, 0, 0}, {0, 0, -5}, {0, 0, 1}, 3.5f,
                  {0, 0, -1}},
        ShapeCase{"capsule side", 2, {1, 1, 1}, {0, 0, 0}, {-5, 0.5f, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
        ShapeCase{"capsule cap from above", 2, {1, 1, 1}, {0, 0, 0}, {0, 5, 0}, {0, -1, 0}, 3.5f, {0, 1, 0}},
        ShapeCase{"capsule laid on its side by the rotation", 2, {1, 1, 1}, {0, 0, 90}, {-5, 0, 0}, {1, 0, 0},
                  3.5f, {-1, 0, 0}}),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(PhysicsQuery, QueriesSeeTransformsMovedSinceTheLastStep) {
    auto* box = MakeBox("box", {0, 0, 2}, {1, 1, 1});
    // The centre is an offset from the object, so the box sits at z = 3 with its face at 2.5.
    // After the move to 10 the face is at 10.5, and a depth of 3 brings it to 9.5. No frame is
    // ticked anywhere in this test, so each ray has to pick up the change by itself.
    box->SetCenter({0, 0, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    box->transform()->SetPosition({0, 0, 10});
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 10.5f, 1e-4f);
    box->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    // A parent's scale and turn reach the child's collider.
    auto* parent = GameObject::Create("parent");
    parent->transform()->SetLocalScale({2, 2, 2});
    // Passing false keeps the local values rather than the world pose, so the parent's scale takes
    // effect. Local z = 1 becomes 2 and the half depth becomes 1, which puts the face at 1.0.
    box->transform()->SetParent(parent->transform(), false);
    box->transform()->SetLocalPosition({0, 0, 1});
    box->SetCenter({0, 0, 0});
    box->SetSize({1, 1, 1});
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 1.0f, 1e-4f);
}

// Nothing moves between these rays, only a setting changes: the world must still be brought up
// to date for the next query, whatever kind of setting it was.
TEST_F(PhysicsQuery, QueriesSeeASettingChangedWithoutAMove) {
    struct Case {
        const char* what;
        std::function<void(BoxCollider*)> change;
        float distance; // of the next ray's hit, < 0 for none
    };
    // The untouched box has its face at 4.5. A depth of 3 or a centre moved by -1 each bring it to
    // 3.5, and the added collider, 5 deep, is met first at 2.5.
    const Case cases[] = {
        {"nothing", [](BoxCollider*) {}, 4.5f},
        {"size", [](BoxCollider* b) { b->SetSize({1, 1, 3}); }, 3.5f},
        {"centre", [](BoxCollider* b) { b->SetCenter({0, 0, -1}); }, 3.5f},
        {"made a trigger, rays passing triggers", [](BoxCollider* b) { b->SetIsTrigger(true); }, -1.0f},
        {"switched off", [](BoxCollider* b) { b->SetEnabled(false); }, -1.0f},
        {"its object switched off", [](BoxCollider* b) { b->gameObject()->SetActive(false); }, -1.0f},
        {"a second collider added on its object",
         [](BoxCollider* b) {
             auto* more = b->gameObject()->AddComponent<BoxCollider>();
             more->SetSize({1, 1, 5});
         },
         2.5f},
    };
    // Needed by the row that makes the box a trigger: with triggers still hit, that ray would find
    // the box as before.
    PhysicsWorld::Current().SetQueriesHitTriggers(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* box = MakeBox("box", {0, 0, 5}, {1, 1, 1});
        // A frame and a ray come before the change, so the world has already settled on the old
        // setting and the next ray has to notice the new one.
        engine.Tick(0.02f);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
        c.change(box);
        const bool hits = Physics::Raycast(Vec3::zero, Vec3::forward, hit);
        EXPECT_EQ(hits, c.distance >= 0.0f);
        if (hits) {
            EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        }
        // Destruction takes effect at the end of a frame, so the tick has to follow. Otherwise
        // this row's box would still stand where the next row puts its own.
        Destroy(box->gameObject());
        engine.Tick(0.02f);
    }
    PhysicsWorld::Current().SetQueriesHitTriggers(true);
}

TEST_F(PhysicsQuery, HitReportsTheChildColliderAndItsBody) {
    auto* root = GameObject::Create("crate");
    auto* body = root->AddComponent<Rigidbody>();
    body->SetIsKinematic(true);
    auto* lid = MakeBox("lid", {0, 0, 3}, {1, 0.2f, 1});
    lid->transform()->SetParent(root->transform());
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 5, 3), Vec3::down, hit));
    // The hit names the child that owns the collider, while the rigidbody is found further up, on
    // the root.
    EXPECT_EQ(hit.collider, lid);
    EXPECT_EQ(hit.gameObject(), lid->gameObject());
    EXPECT_EQ(hit.transform(), lid->transform());
    EXPECT_EQ(hit.rigidbody(), body);
    EXPECT_EQ(lid->attachedRigidbody(), body);
    // A disabled body no longer counts as attached, even though the component is still there.
    body->SetEnabled(false);
    EXPECT_EQ(lid->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsQuery, OverlapsUseTheExactShapeNotItsBox) {
    MakeBox("cube", {0, 0, 0}, {1, 1, 1});
    auto* diamond = MakeBox("diamond", {3, 0, 0}, {1, 1, 1});
    diamond->transform()->SetEulerAngles({0, 45, 0});
    MakeBox("zone", {0, 0, 3}, {1, 1, 1}, 0, true);
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (auto* c : cs) out.push_back(c->gameObject()->name());
        return out;
    };
    using Names = std::vector<std::string>;
    // The sphere reaches into the cube's bounding box near its corner but not the cube.
    EXPECT_EQ(names(Physics::OverlapSphere({0.7f, 0.7f, 0.7f}, 0.25f)), Names{});
    // From the sphere's centre to the cube's corner is 0.2 on each axis, about 0.346 in a straight
    // line. A radius of 0.25 exceeds 0.2 but not 0.346, while 0.4 exceeds both.
    EXPECT_EQ(names(Physics::OverlapSphere({0.7f, 0.7f, 0.7f}, 0.4f)), Names{"cube"});
    // The diamond's bounding box reaches x = 2.29; its corner points at -X only on the Z = 0 line.
    EXPECT_EQ(names(Physics::OverlapBox({2.25f, 0, 0.6f}, {0.1f, 0.1f, 0.1f})), Names{});
    // Box queries take half extents, so this one spans x from 2.15 to 2.35 and contains the corner
    // at 2.293. At z = 0.6 the diamond has narrowed to x above 2.89, well clear of the query box.
    EXPECT_EQ(names(Physics::OverlapBox({2.25f, 0, 0}, {0.1f, 0.1f, 0.1f})), Names{"diamond"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1.5f}, 2.0f)), (Names{"cube", "zone"}));
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1.5f}, 2.0f, LayerMask::kAllLayers, kIgnore)), Names{"cube"});
    EXPECT_EQ(names(Physics::OverlapSphere({0, 0, 1.5f}, 2.0f, 1 << 8)), Names{});
    // A radius of zero finds nothing, even at the centre of the cube.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, 0.0f).empty());
    // A rotated query box.
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 1.5f}, {0.1f, 0.1f, 1.1f}, Quat::Euler(0, 90, 0))), Names{});
    // Unrotated, the half extent of 1.1 covers z from 0.4 to 2.6 and touches the cube at 0.5 and
    // the zone at 2.5. Turned 90 degrees, the long side lies along X and only z from 1.4 to 1.6 is
    // left.
    EXPECT_EQ(names(Physics::OverlapBox({0, 0, 1.5f}, {0.1f, 0.1f, 1.1f})), (Names{"cube", "zone"}));
}

namespace {
// Moves `target` in its Update, then casts at once: the ray must see the move of this frame.
struct TeleportThenCast : Component {
    ENGINE_COMPONENT(TeleportThenCast)
    Transform* target = nullptr;
    Vector3 to{0.0f};
    // Stays -1 until Update has cast, and also if that ray hits nothing.
    float distance = -1.0f;
    void Update() override {
        if (!target) return;
        target->SetPosition(to);
        RaycastHit hit;
        distance = Physics::Raycast(Vec3::zero, Vec3::forward, hit) ? hit.distance : -1.0f;
        // Clearing the target makes this a single shot, so later frames neither move the box again
        // nor overwrite the recorded distance.
        target = nullptr;
    }
};

struct TeleportCase {
    const char* what;
    bool body;       // a resting dynamic body rather than a static box
    bool inUpdate;   // moved inside Update right before the ray, rather than between frames
};

class TeleportTable : public PhysicsQuery, public ::testing::WithParamInterface<TeleportCase> {};
} // namespace

// The box is moved from z = 4 to 9, so the ray's distance has to go from 3.5 to 8.5 at once. A
// distance still at 3.5 would mean the query used the old pose.
TEST_P(TeleportTable, NextRaySeesTheTeleport) {
    const TeleportCase& tc = GetParam();
    auto* box = MakeBox("box", {0, 0, 4}, {1, 1, 1});
    if (tc.body) {
        auto* rb = box->gameObject()->AddComponent<Rigidbody>();
        // Without this the body would fall during the frames below and might leave the ray before
        // the teleport.
        rb->SetUseGravity(false);
    }
    // Frames and rays first, so that anything the world remembers is in use.
    for (int i = 0; i < 3; ++i) engine.Tick(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    if (tc.inUpdate) {
        auto* caster = GameObject::Create("caster")->AddComponent<TeleportThenCast>();
        caster->target = box->transform();
        caster->to = {0, 0, 9};
        engine.Tick(0.001f); // too short for a fixed step: only Update moves it
        // The distance was recorded inside Update, so this checks the ray cast in the middle of
        // the frame, not one made after it.
        EXPECT_NEAR(caster->distance, 8.5f, 1e-3f);
    } else {
        box->transform()->SetPosition({0, 0, 9});
        ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
        EXPECT_NEAR(hit.distance, 8.5f, 1e-3f);
    }
    // Moved off the ray entirely: a second teleport is seen as well.
    box->transform()->SetPosition({5, 0, 9});
    EXPECT_FALSE(Physics::Raycast(Vec3::zero, Vec3::forward, 100.0f));
    // The overlap shows that the box is found at its new place, and was not merely lost from the
    // old one.
    EXPECT_EQ(Physics::OverlapSphere({5, 0, 9}, 0.1f).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Physics, TeleportTable,
                         ::testing::Values(TeleportCase{"static between frames", false, false},
                                           TeleportCase{"static inside update", false, true},
                                           TeleportCase{"body between frames", true, false},
                                           TeleportCase{"body inside update", true, true}),
                         [](const auto& info) { return CaseName(info.param.what); });

TEST_F(PhysicsQuery, MovingOrReparentingAnAncestorMovesTheChildCollider) {
    auto* shelf = GameObject::Create("shelf");
    shelf->transform()->SetPosition({0, 0, 4});
    auto* rack = MakeBox("rack", {0, 0, 4}, {1, 1, 1});
    // The world pose is kept, so the rack ends up at local zero under the shelf and follows it
    // exactly. The face stays at 3.5.
    rack->transform()->SetParent(shelf->transform());
    auto* grandparent = GameObject::Create("room");
    shelf->transform()->SetParent(grandparent->transform());
    engine.Tick(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);

    shelf->transform()->SetPosition({0, 0, 6}); // the parent moves
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_EQ(hit.collider, rack);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);

    // The room was at the origin, so this adds 2 to everything below it: the rack's centre goes
    // from 6 to 8 and its face to 7.5.
    grandparent->transform()->SetLocalPosition({0, 0, 2}); // and the one above it
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);

    grandparent->transform()->SetLocalScale({1, 1, 3}); // a scale higher up grows the child
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    // The shelf's local 6 is stretched to 18 and the room's own 2 is added, so the rack's centre
    // is at 20. Its depth grows to 3, hence the 1.5 taken off.
    EXPECT_NEAR(hit.distance, 6.0f * 3.0f + 2.0f - 1.5f, 1e-3f);

    // Re-parented without keeping its world pose: it goes where the new parent puts it.
    auto* cart = GameObject::Create("cart");
    cart->transform()->SetPosition({0, 0, 2});
    engine.Tick(0.02f);
    rack->transform()->SetParent(cart->transform(), false);
    // The rack now sits on the cart at z = 2, and the room's scale no longer reaches it, so the
    // half depth is 0.5 again and the face is at 1.5.
    rack->transform()->SetLocalPosition(Vec3::zero);
    ASSERT_TRUE(Physics::Raycast(Vec3::zero, Vec3::forward, hit));
    EXPECT_NEAR(hit.distance, 1.5f, 1e-3f);
    cart->transform()->Rotate({0, 90, 0}); // its own turn, nothing else moved
    // The cart's turn lays the rack's local Z along world X, so a depth of 3 reaches x = -1.5 and
    // the ray from -5 travels 3.5. If the turn were missed, the face would be at -0.5 and the
    // distance 4.5.
    rack->SetSize({1, 1, 3});
    ASSERT_TRUE(Physics::Raycast(Vector3(-5, 0, 2), Vec3::right, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}
