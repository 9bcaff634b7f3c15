// Agents walking the mesh: arrival, hand-over to scripts, priorities, pause, lifecycle.
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace engine;

namespace {

// A fixed step keeps runs repeatable and turns frame counts into time: 60 frames are one second,
// 30 are half a second.
constexpr float kFrame = 1.0f / 60.0f;

using testsupport::LogCapture;

// Height is left out, so a small offset between the mesh and the floor does not count as distance
// from a target.
float Planar(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// The slab is 0.1 m thick and centred at y = -0.05, which puts its top at y = 0, the height the
// tests expect agents to stand at.
GameObject* Floor(float x, float z, float sizeX, float sizeZ) {
    auto* go = GameObject::Create("floor");
    go->transform()->SetPosition({x, -0.05f, z});
    NavMeshSource::AddTo(go, NavMeshSourceKind::Walkable, {sizeX, 0.1f, sizeZ});
    return go;
}

// The object is placed before the agent component is added, so the agent starts from `at` and not
// from the origin. Tests read isOnNavMesh() straight after this, with no tick between.
NavMeshAgent* Walker(const Vector3& at, float speed = 2.0f, int priority = 50) {
    auto* go = GameObject::Create("walker");
    go->transform()->SetPosition(at);
    auto* a = go->AddComponent<NavMeshAgent>();
    a->SetSpeed(speed);
    a->SetAvoidancePriority(priority);
    return a;
}

class NavAgents : public ::testing::Test {
protected:
    // The floor covers -10 to 10 on x and z. A failed bake is a fatal failure here, and gtest then
    // skips the test body.
    void SetUp() override {
        Floor(0, 0, 20, 20);
        ASSERT_TRUE(NavMeshWorld::Get().Bake());
    }
    // Steps frames while a script sets the destination every frame, as the game does.
    // Returns the seconds until within `radius` (planar), or -1.
    float WalkTo(NavMeshAgent* a, const Vector3& target, float radius, float maxSeconds,
                 const std::function<void()>& eachFrame = {}) {
        // The limit is turned into whole frames, so 15 s gives about 900 steps. Each step asks
        // first and ticks second, so the request is in place when the frame runs.
        for (int f = 0; f < int(maxSeconds / kFrame); ++f) {
            a->SetDestination(target);
            engine.Tick(kFrame);
            // Runs before the arrival check, so the callback also sees the frame in which the
            // agent arrives.
            if (eachFrame) eachFrame();
            // Counts the frame just run: arriving in the first one gives 1/60 s, not 0. Success is
            // therefore above zero, which is what callers check for.
            if (Planar(a->transform()->position(), target) <= radius) return float(f + 1) * kFrame;
        }
        return -1.0f;
    }
    // gtest builds a new fixture for each test, so each has its own engine, and it exists before
    // SetUp creates the floor.
    Engine engine;
};

TEST_F(NavAgents, ReachesTheTargetFacingTheWayAndStopsThere) {
    NavMeshAgent* a = Walker({-5, 0, -5});
    a->SetAcceleration(8);
    const Vector3 target{5, 0, 5};
    // Starts far above the limit checked below, so an agent that never passes within 0.5 m of the
    // middle fails the test instead of skipping the check.
    float midYawError = 999;
    const float seconds = WalkTo(a, target, 0.1f, 15.0f, [&] {
        if (Planar(a->transform()->position(), {0, 0, 0}) < 0.5f) {
            Vector3 f = a->transform()->forward();
            // Yaw is measured from +z towards +x, hence atan2(x, z). Going from (-5, -5) to (5, 5)
            // points along (1, 1), which is 45 degrees.
            midYawError = std::fabs(Mathf::DeltaAngle(std::atan2(f.x, f.z) * Mathf::Rad2Deg, 45.0f));
        }
    });
    ASSERT_GT(seconds, 0.0f) << "never arrived; at " << a->transform()->position().x << ", "
                             << a->transform()->position().z;
    // The straight line is about 14.1 m, or 7.1 s at full speed; the rest of the 9 s is for
    // speeding up, turning and braking.
    EXPECT_LT(seconds, 9.0f) << "14 m at 2 m/s";
    EXPECT_LT(midYawError, 10.0f);
    // It stays: no drift, no creeping, and its height is the floor's.
    for (int f = 0; f < 120; ++f) {
        a->SetDestination(target);
        engine.Tick(kFrame);
    }
    EXPECT_LE(Planar(a->transform()->position(), target), 0.1f);
    EXPECT_LT(glm::length(a->velocity()), 0.05f);
    EXPECT_NEAR(a->transform()->position().y, 0.0f, 0.03f);
    EXPECT_LT(a->remainingDistance(), 0.1f);
}

TEST_F(NavAgents, TurnsNoFasterThanItsAngularSpeed) {
    NavMeshAgent* a = Walker({0, 0, 0});
    a->SetAngularSpeed(90);
    // High enough that gaining speed is not what holds the agent back; the turn rate is the limit
    // under test.
    a->SetAcceleration(100);
    a->SetDestination({0, 0, -8}); // straight behind it
    engine.RunSeconds(1.0, kFrame);
    // A second of turning at 90 deg/s gets it 90 degrees round, no further.
    const float yaw = a->transform()->eulerAngles().y;
    // The target is exactly 180 degrees away, so turning left or right is equally right; the
    // absolute value accepts both.
    EXPECT_NEAR(std::fabs(Mathf::DeltaAngle(0.0f, yaw)), 90.0f, 3.0f);
    EXPECT_NEAR(a->transform()->eulerAngles().x, 0.0f, 0.01f);
}

TEST_F(NavAgents, SameDestinationEveryFrameKeepsThePath) {
    NavMeshAgent* a = Walker({-5, 0, 0});
    ASSERT_TRUE(a->SetDestination({5, 0, 0}));
    // A few frames for the request to be answered, so that the path exists and nothing is pending
    // before the repeated call.
    engine.RunFrames(3, kFrame);
    ASSERT_TRUE(a->hasPath());
    ASSERT_FALSE(a->pathPending());
    // Within a centimetre: no new request, so no replanning.
    EXPECT_TRUE(a->SetDestination({5.005f, 0, 0}));
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    // Further: a fresh request.
    EXPECT_TRUE(a->SetDestination({5, 0, 1}));
    // Read before any tick, so the new request cannot have been answered yet.
    EXPECT_TRUE(a->pathPending());
    EXPECT_NEAR(a->destination().z, 1.0f, 0.01f);
}

TEST_F(NavAgents, StoppedAgentHaltsOnItsPathAndResumes) {
    NavMeshAgent* a = Walker({-6, 0, 0});
    a->SetAcceleration(20);
    ASSERT_TRUE(a->SetDestination({6, 0, 0}));
    engine.RunFrames(5, kFrame);
    // Five frames are about 0.08 s, in which an agent gaining 20 m/s each second covers less than
    // 0.1 m, so nearly all of the 12 m is still ahead.
    EXPECT_NEAR(a->remainingDistance(), 12.0f, 0.3f);
    engine.RunSeconds(1.0, kFrame);
    a->SetIsStopped(true);
    // From 2 m/s at 20 m/s² braking takes about 0.1 s, so the agent is at rest well before its
    // position is noted.
    engine.RunSeconds(0.5, kFrame); // braking
    const Vector3 held = a->transform()->position();
    for (int f = 0; f < 60; ++f) {
        a->SetDestination({6, 0, 0}); // the game keeps asking; it stays stopped
        engine.Tick(kFrame);
    }
    EXPECT_LT(Planar(a->transform()->position(), held), 0.01f);
    a->SetIsStopped(false);
    // About 2 m were walked before the stop, leaving some 10 m, or 5 s at 2 m/s. No new
    // destination is given after the release.
    engine.RunSeconds(8.0, kFrame);
    EXPECT_LT(Planar(a->transform()->position(), {6, 0, 0}), 0.15f);
}

TEST_F(NavAgents, DisabledAgentLeavesTheTransformToTheScript) {
    NavMeshAgent* a = Walker({-5, 0, 0});
    ASSERT_GT(WalkTo(a, {5, 0, 0}, 0.2f, 10.0f), 0.0f);
    a->SetEnabled(false);
    // Checked with no tick in between: disabling takes the agent off the mesh at once.
    EXPECT_FALSE(a->isOnNavMesh());
    EXPECT_EQ(NavMeshWorld::Get().attachedAgentCount(), 0);
    // The script carries it somewhere (even off the floor's height); nothing pulls it back.
    a->transform()->SetPosition({2, 0.4f, -6});
    engine.RunFrames(30, kFrame);
    // Exact equality, since nothing may write to the transform while the agent is off, not even to
    // correct its height.
    EXPECT_EQ(a->transform()->position(), Vector3(2, 0.4f, -6));
    // On again: it starts from there, on the mesh, with no destination.
    a->SetEnabled(true);
    ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_FALSE(a->hasPath());
    engine.RunFrames(30, kFrame);
    // It neither walks back to the old target at (5, 0, 0) nor stays at the 0.4 m it was left at.
    EXPECT_LT(Planar(a->transform()->position(), {2, 0, -6}), 0.01f);
    EXPECT_NEAR(a->transform()->position().y, 0.0f, 0.03f);
    ASSERT_GT(WalkTo(a, {2, 0, 6}, 0.2f, 10.0f), 0.0f);
    // Deactivating the object takes it off the mesh just the same.
    a->gameObject()->SetActive(false);
    EXPECT_EQ(NavMeshWorld::Get().attachedAgentCount(), 0);
    a->gameObject()->SetActive(true);
    EXPECT_TRUE(a->isOnNavMesh());
}

TEST_F(NavAgents, ScriptMovingAnEnabledAgentPlacesItThere) {
    NavMeshAgent* a = Walker({-5, 0, 0});
    a->SetDestination({5, 0, 0});
    engine.RunFrames(30, kFrame);
    a->transform()->SetPosition({0, 0, 7});
    engine.Tick(kFrame);
    // One frame at 2 m/s is about 0.03 m, so the limit allows a first step towards the target but
    // not a return to the old spot.
    EXPECT_LT(Planar(a->transform()->position(), {0, 0, 7}), 0.1f);
    // ...and it still goes where it was sent.
    EXPECT_GT(WalkTo(a, {5, 0, 0}, 0.2f, 10.0f), 0.0f);
}

TEST_F(NavAgents, NothingMovesAtTimeScaleZero) {
    NavMeshAgent* walking = Walker({-5, 0, 0});
    walking->SetDestination({5, 0, 5});
    engine.RunFrames(20, kFrame);
    Time::SetTimeScale(0.0f);
    engine.Tick(kFrame);
    // Two agents overlapping: the crowd would push them apart if it ran at all.
    NavMeshAgent* a = Walker({3, 0, -3});
    NavMeshAgent* b = Walker({3.1f, 0, -3});
    const Vector3 pos = walking->transform()->position();
    const Quaternion rot = walking->transform()->rotation();
    // Noted before the next tick, so even a push in the very first paused frame would show.
    const Vector3 pa = a->transform()->position(), pb = b->transform()->position();
    engine.RunFrames(60, kFrame);
    // Compared exactly, because at time scale zero even a tiny drift would add up over a long
    // pause.
    EXPECT_EQ(walking->transform()->position(), pos);
    EXPECT_EQ(walking->transform()->rotation(), rot);
    EXPECT_EQ(a->transform()->position(), pa);
    EXPECT_EQ(b->transform()->position(), pb);
    Time::SetTimeScale(1.0f);
    engine.RunFrames(10, kFrame);
    // Ten frames at full speed would cover about 0.33 m, which leaves room for getting up to speed
    // again.
    EXPECT_GT(glm::distance(walking->transform()->position(), pos), 0.1f);
}

// Two agents meeting head-on in a corridor: the more important one (lower number) should keep
// to its line while the other steps aside.
TEST(NavAgentPriority, MoreImportantAgentDeviatesLess) {
    struct Case {
        int west, east;
    };
    // Both ways round, so a habit of always giving way on one side cannot pass as respect for
    // priority.
    for (const Case c : {Case{10, 90}, Case{90, 10}}) {
        Engine engine;
        Floor(0, 0, 30, 3.4f); // about 2 m of width for agents' centres
        ASSERT_TRUE(NavMeshWorld::Get().Bake());
        NavMeshAgent* west = Walker({-10, 0, 0}, 2.0f, c.west);
        NavMeshAgent* east = Walker({10, 0, 0}, 2.0f, c.east);
        float westDev = 0, eastDev = 0, closest = 99;
        bool westArrived = false, eastArrived = false;
        // 1200 frames are 20 s, twice what 20 m takes at 2 m/s. The arrival flags stay set once
        // true, so the two need not arrive together.
        for (int f = 0; f < 20 * 60 && !(westArrived && eastArrived); ++f) {
            west->SetDestination({10, 0, 0});
            east->SetDestination({-10, 0, 0});
            engine.Tick(kFrame);
            const Vector3 pw = west->transform()->position(), pe = east->transform()->position();
            // Both are sent along z = 0, so the size of z is the distance from the straight line.
            westDev = std::max(westDev, std::fabs(pw.z));
            eastDev = std::max(eastDev, std::fabs(pe.z));
            closest = std::min(closest, Planar(pw, pe));
            westArrived = westArrived || Planar(pw, {10, 0, 0}) < 0.3f;
            eastArrived = eastArrived || Planar(pe, {-10, 0, 0}) < 0.3f;
        }
        const float important = c.west < c.east ? westDev : eastDev;
        const float other = c.west < c.east ? eastDev : westDev;
        SCOPED_TRACE(testing::Message() << "west " << c.west << " east " << c.east << ": deviations " << westDev
                                        << " / " << eastDev << ", closest " << closest);
        EXPECT_TRUE(westArrived && eastArrived);
        // If the other agent steps 0.8 m aside, the important one may stray less than 0.2 m.
        EXPECT_LT(important, other * 0.25f);
        EXPECT_GT(other, 0.5f) << "the other one has to step aside to let it pass";
        EXPECT_GT(closest, 0.6f) << "they should pass, not push through each other";
    }
}

TEST_F(NavAgents, DestroyedAgentsFreeTheirSlotsForNewOnes) {
    NavMeshAgent* a = Walker({-5, 0, 0});
    NavMeshAgent* b = Walker({5, 0, 0});
    a->SetDestination({-5, 0, 5});
    b->SetDestination({5, 0, 5});
    engine.RunFrames(10, kFrame);
    Destroy(a->gameObject());
    engine.Tick(kFrame);
    EXPECT_EQ(NavMeshWorld::Get().attachedAgentCount(), 1);
    // The new agent takes the freed crowd slot; each still moves only itself.
    NavMeshAgent* c = Walker({0, 0, -5});
    EXPECT_GT(WalkTo(c, {0, 0, -8}, 0.15f, 5.0f), 0.0f);
    // This agent had its destination before the slot changed hands; reaching it shows that the
    // newcomer did not take over its movement.
    EXPECT_GT(WalkTo(b, {5, 0, 5}, 0.15f, 5.0f), 0.0f);
    EXPECT_EQ(NavMeshWorld::Get().attachedAgentCount(), 2);
}

TEST_F(NavAgents, CopiesWalkOnTheirOwn) {
    auto* tpl = GameObject::CreateTemplate("customer");
    tpl->AddComponent<NavMeshAgent>()->SetSpeed(3);
    std::vector<NavMeshAgent*> crowd;
    for (int i = 0; i < 3; ++i) {
        auto* go = Instantiate(tpl, Vector3(-6.0f + 3.0f * float(i), 0, -6), Quat::Identity());
        crowd.push_back(go->GetComponent<NavMeshAgent>());
    }
    // Three and not four: the template carries the component too but is not on the mesh.
    EXPECT_EQ(NavMeshWorld::Get().attachedAgentCount(), 3);
    // Each copy gets its own lane, 3 m from the next, so they need not avoid each other. The 12 m
    // take 4 s at the template's 3 m/s, within the 6 s run below.
    for (int i = 0; i < 3; ++i) crowd[std::size_t(i)]->SetDestination({-6.0f + 3.0f * float(i), 0, 6});
    engine.RunSeconds(6.0, kFrame);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(Planar(crowd[std::size_t(i)]->transform()->position(), {-6.0f + 3.0f * float(i), 0, 6}), 0.15f);
}

TEST_F(NavAgents, OffTheMeshItWaitsUntilTheScriptBringsItBack) {
    LogCapture log;
    NavMeshAgent* a = Walker({40, 0, 40});
    EXPECT_FALSE(a->isOnNavMesh());
    // Refused and logged, because the floor ends at 10 and the agent stands at 40, with no mesh to
    // start from.
    EXPECT_FALSE(a->SetDestination({0, 0, 0}));
    EXPECT_FALSE(log.lines.empty());
    a->transform()->SetPosition({1, 0, 1});
    // The agent picks up its new place during a tick; the move alone does not attach it.
    engine.Tick(kFrame);
    EXPECT_TRUE(a->isOnNavMesh());
    EXPECT_TRUE(a->SetDestination({-4, 0, 1}));
    EXPECT_FALSE(a->SetDestination({40, 0, 40})) << "nothing walkable near that target";
}

TEST_F(NavAgents, RebakeReattachesAgentsAndTheyCarryOn) {
    NavMeshAgent* a = Walker({-6, 0, 0});
    a->SetDestination({6, 0, 0}); // once: the new mesh must not lose it
    engine.RunSeconds(1.0, kFrame);
    // About one second in, it is still well west of x = -0.5, where the new wall will stand, so
    // its spot stays walkable.
    const Vector3 before = a->transform()->position();
    // A new wall across the floor with a gap at the north end, then a rebake.
    auto* wall = GameObject::Create("wall");
    // With a length of 16 the wall runs from z = -10 to z = 6, leaving 4 m of floor at the north
    // end.
    wall->transform()->SetPosition({0, 1, -2});
    NavMeshSource::AddTo(wall, NavMeshSourceKind::Blocking, {1, 2, 16});
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    ASSERT_TRUE(a->isOnNavMesh());
    EXPECT_LT(Planar(a->transform()->position(), before), 0.05f);
    float northmost = -99;
    // No destination is set in this loop, so arriving proves that the one given before the rebake
    // survived it.
    for (int f = 0; f < 20 * 60 && Planar(a->transform()->position(), {6, 0, 0}) > 0.2f; ++f) {
        engine.Tick(kFrame);
        northmost = std::max(northmost, a->transform()->position().z);
    }
    EXPECT_LE(Planar(a->transform()->position(), {6, 0, 0}), 0.2f);
    EXPECT_GT(northmost, 6.0f) << "it went round the new wall";
}

TEST_F(NavAgents, ObstaclePlacedOnTheWayIsWalkedAround) {
    auto* go = GameObject::Create("rack");
    go->transform()->SetPosition({0, 1, 0});
    // Cuts x from -0.5 to 0.5 and z from -2 to 2 out of the mesh already baked; no second bake is
    // needed.
    go->AddComponent<NavMeshObstacle>()->SetSize({1, 2, 4});
    NavMeshAgent* a = Walker({-6, 0, 0});
    float mostAside = 0;
    EXPECT_GT(WalkTo(a, {6, 0, 0}, 0.2f, 15.0f,
                     [&] {
                         const Vector3 p = a->transform()->position();
                         // Only positions level with the rack count, and there the agent must be
                         // more than 2 m off the line to be clear of it.
                         if (std::fabs(p.x) < 0.5f) mostAside = std::max(mostAside, std::fabs(p.z));
                     }),
              0.0f);
    EXPECT_GT(mostAside, 2.0f);
}

TEST_F(NavAgents, BadValuesAreRefused) {
    LogCapture log;
    NavMeshAgent* a = Walker({0, 0, 0});
    a->SetSpeed(-2);
    // NaN fails every ordered comparison, so a plain check for negative values would let it
    // through.
    a->SetSpeed(NAN);
    a->SetAvoidancePriority(150);
    EXPECT_EQ(a->speed(), 2.0f);
    // A priority out of range is brought to the limit, while a bad speed leaves the old value of 2
    // in place.
    EXPECT_EQ(a->avoidancePriority(), 99);
    EXPECT_FALSE(a->SetDestination({NAN, 0, 0}));
    // One line for each refused or limited value: two speeds, one priority and one destination.
    EXPECT_EQ(log.lines.size(), 4u);
}

} // namespace
