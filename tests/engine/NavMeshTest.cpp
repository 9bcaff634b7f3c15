// The baked mesh, carving obstacles and path queries.
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"

#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace engine;

namespace {

// Mostly used for single ticks here, between changing an object and asking the mesh about it.
constexpr float kFrame = 1.0f / 60.0f;

using testsupport::LogCapture;

// The size is the full extent around the centre. A source only takes part in bakes made after it
// is created; adding one does not change a mesh that is already there.
GameObject* SourceBox(NavMeshSourceKind kind, const Vector3& centre, const Vector3& size) {
    auto* go = GameObject::Create(kind == NavMeshSourceKind::Walkable ? "floor" : "wall");
    go->transform()->SetPosition(centre);
    NavMeshSource::AddTo(go, kind, size);
    return go;
}

// A floor slab whose top is at y = top.
GameObject* Floor(float x, float z, float sizeX, float sizeZ, float top = 0.0f) {
    // The centre sits half the 0.1 m thickness below the top, so a top of -0.15 puts it at y =
    // -0.2.
    return SourceBox(NavMeshSourceKind::Walkable, {x, top - 0.05f, z}, {sizeX, 0.1f, sizeZ});
}

// The centre is half way up: centre y 1 with height 2 stands on a floor at 0.
GameObject* Wall(const Vector3& centre, const Vector3& size) {
    return SourceBox(NavMeshSourceKind::Blocking, centre, size);
}

// Unlike a wall, an obstacle cuts the mesh that is already baked. The object is placed and turned
// before the component is added, and tests may query straight afterwards without a tick.
NavMeshObstacle* Obstacle(const Vector3& at, const Vector3& size, float yaw = 0.0f) {
    auto* go = GameObject::Create("fixture");
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles({0.0f, yaw, 0.0f});
    auto* o = go->AddComponent<NavMeshObstacle>();
    o->SetSize(size);
    return o;
}

// The return value is dropped because it is true for partial paths as well; the status tells the
// two apart.
NavMeshPathStatus PathStatus(const Vector3& from, const Vector3& to) {
    NavMeshPath p;
    NavMesh::CalculatePath(from, to, p);
    return p.status;
}

// Two 11 x 10 m rooms joined by a 3 m wide, 2 m long corridor through a wall at x = 0.
class NavTwoRooms : public ::testing::Test {
protected:
    // The floor spans x -12 to 12 and z -5 to 5. Each wall covers x -1 to 1 and runs from |z| =
    // 1.5 to the floor's edge, so the corridor is the only link between the rooms.
    void SetUp() override {
        Floor(0, 0, 24, 10);
        Wall({0, 1, 3.25f}, {2, 2, 3.5f});
        Wall({0, 1, -3.25f}, {2, 2, 3.5f});
        ASSERT_TRUE(NavMeshWorld::Get().Bake());
    }
    // One point in each room, both on the corridor's centre line, so a path between them is
    // straight unless something is in the way.
    const Vector3 inA{-6, 0, 0}, inB{6, 0, 0};
    Engine engine;
};

TEST_F(NavTwoRooms, PathStatusByEnds) {
    struct Case {
        const char* what;
        Vector3 from, to;
        NavMeshPathStatus status;
    };
    const Case cases[] = {
        {"within a room", {-8, 0, -3}, {-3, 0, 3}, NavMeshPathStatus::Complete},
        {"through the corridor", {-6, 0, 0}, {6, 0, 0}, NavMeshPathStatus::Complete},
        {"target a little above the floor", {-6, 0, 0}, {6, 0.3f, 2}, NavMeshPathStatus::Complete},
        // The end polygon is found, but its nearest point is a metre from the target.
        {"target inside a wall", {-6, 0, 0}, {0, 0, 2.0f}, NavMeshPathStatus::Partial},
        {"target high above the mesh", {-6, 0, 0}, {6, 20, 0}, NavMeshPathStatus::Invalid},
        {"start far off the mesh", {60, 0, 0}, {6, 0, 0}, NavMeshPathStatus::Invalid},
    };
    // A fresh path for each case, so nothing left by the one before can satisfy the checks.
    for (const auto& c : cases) {
        NavMeshPath path;
        const bool found = NavMesh::CalculatePath(c.from, c.to, path);
        EXPECT_EQ(path.status, c.status) << c.what;
        // Partial counts as found: the call returns false, and leaves no corners, only when the
        // path is invalid.
        EXPECT_EQ(found, c.status != NavMeshPathStatus::Invalid) << c.what;
        EXPECT_EQ(path.corners.empty(), c.status == NavMeshPathStatus::Invalid) << c.what;
    }
}

TEST_F(NavTwoRooms, CornersRunFromStartToTargetThroughTheCorridor) {
    NavMeshPath path;
    // At z = 4 the straight line would run through the wall, which covers z from 1.5 to 5.
    ASSERT_TRUE(NavMesh::CalculatePath({-6, 0, 4}, {6, 0, 4}, path));
    ASSERT_EQ(path.status, NavMeshPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u); // it has to bend into the corridor
    EXPECT_NEAR(path.corners.front().x, -6, 0.05f);
    EXPECT_NEAR(path.corners.back().x, 6, 0.05f);
    EXPECT_NEAR(path.corners.back().z, 4, 0.05f);
    for (auto& c : path.corners) {
        EXPECT_NEAR(c.y, 0.0f, 0.06f);
        // Within the wall's thickness, x from -1 to 1, only the corridor is open, so a corner
        // there must have |z| below 1.5.
        if (std::fabs(c.x) < 1.0f) {
            EXPECT_LT(std::fabs(c.z), 1.5f) << "a corner inside the wall";
        }
    }
}

TEST_F(NavTwoRooms, ObstacleAcrossTheCorridorCutsThePathUntilRemoved) {
    // At 3.2 m it is wider than the 3 m corridor and reaches 0.1 m into each wall, so no gap is
    // left at its ends.
    NavMeshObstacle* block = Obstacle({0, 1, 0}, {0.4f, 2, 3.2f});
    NavMeshPath path;
    ASSERT_TRUE(NavMesh::CalculatePath(inA, inB, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    EXPECT_LT(path.corners.back().x, 0.0f) << "a partial path ends on the near side";

    // Each switch is followed directly by a query. Enabling, disabling and activating must show in
    // the next answer without waiting for a frame.
    block->SetEnabled(false);
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Complete);
    block->SetEnabled(true);
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    block->gameObject()->SetActive(false);
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Complete);
    block->gameObject()->SetActive(true);
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    Destroy(block->gameObject());
    // Destroying gets a tick before the query, unlike the switches above.
    engine.Tick(kFrame);
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Complete);
}

TEST_F(NavTwoRooms, MovingTheObstacleMovesTheCut) {
    NavMeshObstacle* block = Obstacle({0, 1, 0}, {0.4f, 2, 3.2f});
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    // Carried into room B: the corridor opens, and the spot it now stands on is cut instead.
    block->transform()->SetPosition({6, 1, 0});
    // A moved transform is noticed during a tick, so the query has to come after one.
    engine.Tick(kFrame);
    EXPECT_EQ(PathStatus(inA, {-3, 0, 0}), NavMeshPathStatus::Complete);
    // This target is in room B but clear of the block, which now covers x from 5.8 to 6.2, so a
    // complete path shows that the corridor is open.
    EXPECT_EQ(PathStatus(inA, {3, 0, 0}), NavMeshPathStatus::Complete);
    // The target itself now lies under the block, so the path can only end beside it.
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    EXPECT_TRUE(block->isCarved());
    block->transform()->SetPosition({0, 1, 0});
    engine.Tick(kFrame);
    EXPECT_EQ(PathStatus(inA, {3, 0, 0}), NavMeshPathStatus::Partial);
}

TEST_F(NavTwoRooms, TurningTheObstacleTurnsTheCut) {
    // A 4 m bar: across the corridor it closes it, turned along it leaves room on both sides.
    NavMeshObstacle* bar = Obstacle({0, 1, 0}, {0.2f, 2, 4});
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    bar->transform()->SetEulerAngles({0, 90, 0});
    engine.Tick(kFrame);
    // Turned, it is only 0.2 m across the corridor, which leaves 1.4 m on each side before the
    // clearance agents need.
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Complete);
    // A turn below the threshold is not worth a rebuild.
    bar->transform()->SetEulerAngles({0, 91, 0});
    engine.Tick(kFrame);
    // No cut is waiting to be redone, so the one degree turn was ignored and not just put off.
    EXPECT_TRUE(NavMeshWorld::Get().carvingUpToDate());
}

TEST(NavMeshObstacleTest, YawTurnsTheCutTheWayTheTransformTurns) {
    Engine engine;
    Floor(0, 0, 12, 12);
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    // +45 degrees of yaw points the bar's length along +x+z; the other diagonal stays free.
    Obstacle({0, 1, 0}, {0.2f, 2, 4}, 45.0f);
    NavMeshHit hit;
    // The point is about 1.7 m from the centre, inside the bar's half length of 2 m. The 0.3 m
    // search is longer than the bar's half width of 0.1 m, so it comes up empty only because the
    // cut also includes clearance around the bar.
    EXPECT_FALSE(NavMesh::SamplePosition({1.2f, 0, 1.2f}, 0.3f, hit));
    EXPECT_FALSE(NavMesh::SamplePosition({-1.2f, 0, -1.2f}, 0.3f, hit));
    // These two would be the ones cut if the yaw were applied the wrong way round.
    EXPECT_TRUE(NavMesh::SamplePosition({-1.2f, 0, 1.2f}, 0.3f, hit));
    EXPECT_TRUE(NavMesh::SamplePosition({1.2f, 0, -1.2f}, 0.3f, hit));
}

TEST(NavMeshObstacleTest, ManyObstaclesAtOnceAllCut) {
    // More than the tile cache takes in one go, over more tiles than it queues at once; each
    // one must still cut its spot.
    Engine engine;
    NavMeshSettings small;
    // Smaller tiles give more of them on the same floor. The settings go in before the bake, and
    // the tile count is checked after it so the test cannot quietly lose its point.
    small.tileSize = 24;
    NavMeshWorld::Get().SetSettings(small);
    Floor(0, 0, 40, 40);
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    ASSERT_GT(NavMeshWorld::Get().tileCount(), 100);
    std::vector<Vector3> spots;
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) spots.push_back({-18.0f + 4.0f * float(i), 1, -18.0f + 4.0f * float(j)});
    // The 100 boxes stand 4 m apart from -18 to 18, so all of them are on the floor and one's cut
    // cannot hide another's absence.
    for (auto& s : spots) Obstacle(s, {1, 2, 1});
    // A single tick has to work through all of them, however many rounds that takes inside.
    engine.Tick(kFrame);
    NavMeshHit hit;
    int cut = 0;
    // A box reaches 0.5 m from its centre, so the search finds mesh only where the cut is missing.
    for (auto& s : spots) cut += NavMesh::SamplePosition({s.x, 0, s.z}, 0.5f, hit) ? 0 : 1;
    EXPECT_EQ(cut, int(spots.size()));
    // The count of carved obstacles has to agree with what the mesh itself shows.
    EXPECT_EQ(NavMeshWorld::Get().carvedObstacleCount(), int(spots.size()));
}

TEST(NavMeshSample, FindsTheNearestMeshPointWithinTheDistance) {
    Engine engine;
    Floor(0, 0, 10, 10);
    Floor(20, 0, 4, 4, -0.15f); // a lower pad, as the street outside is
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    NavMeshHit hit;
    ASSERT_TRUE(NavMesh::SamplePosition({1, 0.5f, 2}, 1.0f, hit));
    EXPECT_TRUE(hit.hit);
    EXPECT_NEAR(hit.position.x, 1, 0.01f);
    EXPECT_NEAR(hit.position.z, 2, 0.01f);
    EXPECT_NEAR(hit.position.y, 0, 0.03f);
    // The point is 0.5 m above the floor, so the whole distance is vertical. The same point with a
    // limit of 0.3 finds nothing.
    EXPECT_NEAR(hit.distance, 0.5f, 0.03f);
    EXPECT_FALSE(NavMesh::SamplePosition({1, 0.5f, 2}, 0.3f, hit));
    // The earlier success left this true; a failed search has to clear it.
    EXPECT_FALSE(hit.hit);
    ASSERT_TRUE(NavMesh::SamplePosition({20, 0, 0}, 0.5f, hit));
    EXPECT_NEAR(hit.position.y, -0.15f, 0.03f);
    // The floors end at x = 5 and begin again at x = 18, so from 12 the nearest edge is 6 m away.
    EXPECT_FALSE(NavMesh::SamplePosition({12, 0, 0}, 1.0f, hit)) << "the gap between the floors";
}

TEST(NavMeshBake, StepWithinClimbIsWalkableAndHigherBlocks) {
    Engine engine;
    // The two slabs of this pair meet at x = 0. The pair further down meets at x = 5 and lies 4 m
    // away in z, so neither pair offers a way round the other's step.
    Floor(-5, 0, 10, 6);
    Floor(5, 0, 10, 6, 0.25f); // a 0.25 m step: climbable
    Floor(0, 10, 10, 6);
    Floor(10, 10, 10, 6, 0.45f); // too high
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    EXPECT_EQ(PathStatus({-7, 0, 0}, {7, 0.25f, 0}), NavMeshPathStatus::Complete);
    // Partial and not invalid: both slabs have mesh, but the 0.45 m edge does not join them.
    EXPECT_EQ(PathStatus({-2, 0, 10}, {12, 0.45f, 10}), NavMeshPathStatus::Partial);
}

TEST(NavMeshBake, LowBlockingBoxStillBlocks) {
    // A blocker lower than the climb height would merge into walkable floor if it were not kept apart.
    Engine engine;
    Floor(0, 0, 12, 4);
    // At 0.2 m it is lower than the 0.25 m step that counts as climbable, and at 4 m it spans the
    // floor's full width, so there is no way round it.
    Wall({0, 0.1f, 0}, {1, 0.2f, 4});
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    EXPECT_EQ(PathStatus({-4, 0, 0}, {4, 0, 0}), NavMeshPathStatus::Partial);
}

TEST(NavMeshBake, RotatedAndScaledSourcesBakeWhereTheyAre) {
    Engine engine;
    // A 2 x 20 m plank turned 90 degrees lies along x; scaled by 2 it is 4 m wide.
    auto* plank = Floor(0, 0, 2, 20);
    plank->transform()->SetEulerAngles({0, 90, 0});
    // Scale acts along the plank's own axes before the turn: its 2 m width doubles, and after the
    // turn it covers z from -2 to 2.
    plank->transform()->SetLocalScale({2, 1, 1});
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    // Without the scale the plank would end at z = 1, right at this target, so a complete path
    // needs the wider one.
    EXPECT_EQ(PathStatus({-8, 0, 0}, {8, 0, 1}), NavMeshPathStatus::Complete);
    NavMeshHit hit;
    // An unturned plank would reach z = 10 and cover this point; turned, its edge is 4 m away.
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 6}, 1.0f, hit));
}

TEST(NavMeshBake, BadInputIsRefusedWithAWarning) {
    Engine engine;
    LogCapture log;
    // There are no sources yet, so the bake has nothing to build from, and the queries below must
    // cope with having no mesh.
    EXPECT_FALSE(NavMeshWorld::Get().Bake()) << "nothing walkable";
    EXPECT_FALSE(NavMeshWorld::Get().isBaked());
    NavMeshPath path;
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 1}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);

    auto* bad = Floor(0, 0, 10, 10);
    bad->GetComponent<NavMeshSource>()->SetSize({-1, 0.1f, 10});
    // A good floor beside the bad one, so the bake still succeeds and only the bad box is missing.
    Floor(20, 0, 10, 10);
    EXPECT_TRUE(NavMeshWorld::Get().Bake());
    EXPECT_TRUE(log.Contains("bad size"));
    EXPECT_EQ(PathStatus({0, 0, 0}, {20, 0, 0}), NavMeshPathStatus::Invalid) << "the bad box was left out";

    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({20, 0, 0}, -1.0f, hit));
    // The mesh exists by now, so the refusal is due to the NaN and not to a missing mesh.
    EXPECT_FALSE(NavMesh::CalculatePath({NAN, 0, 0}, {20, 0, 0}, path));
    NavMeshSettings s;
    // Both values are out of range. They are brought within limits when set, so the stored
    // settings can still be baked with.
    s.cellSize = 0.0f;
    s.tileSize = 1000;
    NavMeshWorld::Get().SetSettings(s);
    EXPECT_GT(NavMeshWorld::Get().settings().cellSize, 0.0f);
    EXPECT_LE(NavMeshWorld::Get().settings().tileSize, 250);
    EXPECT_TRUE(NavMeshWorld::Get().Bake());
}

TEST(NavMeshBake, FailedRebakeKeepsThePreviousMesh) {
    Engine engine;
    LogCapture log;
    auto* floor = Floor(0, 0, 10, 10);
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    // Leaves no active walkable source, so the next bake fails while the old mesh is still in use.
    floor->SetActive(false);
    EXPECT_FALSE(NavMeshWorld::Get().Bake());
    EXPECT_TRUE(NavMeshWorld::Get().isBaked());
    EXPECT_EQ(PathStatus({-3, 0, 0}, {3, 0, 0}), NavMeshPathStatus::Complete);
}

TEST_F(NavTwoRooms, RebakeWithNewWallsReplacesTheMeshAndKeepsObstacles) {
    // Covers x from -7 to -5 and z from 2 to 4, away from the line between the rooms, so it has no
    // part in the path checks.
    Obstacle({-6, 1, 3}, {2, 2, 2});
    NavMeshHit hit;
    EXPECT_FALSE(NavMesh::SamplePosition({-6, 0, 3}, 0.5f, hit));
    // The expansion closes the corridor.
    Wall({0, 1, 0}, {2, 2, 3});
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Complete) << "walls count from the next bake";
    ASSERT_TRUE(NavMeshWorld::Get().Bake());
    EXPECT_EQ(PathStatus(inA, inB), NavMeshPathStatus::Partial);
    EXPECT_FALSE(NavMesh::SamplePosition({-6, 0, 3}, 0.5f, hit)) << "the obstacle cuts the new mesh too";
    // Still one after the rebake: the obstacle is cut again and not counted twice.
    EXPECT_EQ(NavMeshWorld::Get().carvedObstacleCount(), 1);
}

TEST(NavMeshScenes, UnloadingTheBakedSceneDropsItsMesh) {
    SceneManager::Register("NavTestStore", [](Scene&) {
        Floor(0, 0, 10, 10);
        NavMeshWorld::Get().Bake();
    });
    SceneManager::Register("NavTestLazy", [](Scene&) {
        // The floor has to come before the agent, because the bake that the agent sets off uses
        // the sources present at that moment.
        Floor(0, 0, 10, 10);
        GameObject::Create("walker")->AddComponent<NavMeshAgent>(); // bakes on first use
    });
    SceneManager::Register("NavTestEmpty", [](Scene&) { GameObject::Create("nothing"); });
    Engine engine;
    LogCapture log;
    engine.LoadSceneNow("NavTestStore");
    EXPECT_TRUE(NavMeshWorld::Get().isBaked());
    // Loading the empty scene replaces the one that was baked, and its mesh has to go with it.
    // Otherwise agents could walk on a floor that is no longer there.
    engine.LoadSceneNow("NavTestEmpty");
    EXPECT_FALSE(NavMeshWorld::Get().isBaked());
    engine.LoadSceneNow("NavTestLazy");
    // Nothing in this scene calls Bake(), so the mesh can only come from adding the agent.
    EXPECT_TRUE(NavMeshWorld::Get().isBaked());
    EXPECT_TRUE(FindObjectOfType<NavMeshAgent>()->isOnNavMesh());
}

} // namespace

// --- the bake cache -------------------------------------------------------------------------------

namespace {

// A temporary cache directory for one test; the default (no cache without a held data directory)
// comes back after it.
class NavBakeCache : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X's in place, so it needs a writable string, which afterwards
        // holds the real path. It returns null on failure.
        std::string pattern = (std::filesystem::temp_directory_path() / "petshop-navcache-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        NavMeshWorld::SetCacheDirectory(dir_);
    }
    void TearDown() override {
        // The world lets go of the directory before it is deleted, so no later bake is pointed at
        // a path that is gone.
        NavMeshWorld::SetCacheDirectory({});
        std::filesystem::remove_all(dir_);
    }
    // Counts only files with the cache extension. Directory order is unspecified, so callers
    // either expect a single file or search by name.
    std::vector<std::filesystem::path> CacheFiles() const {
        std::vector<std::filesystem::path> out;
        for (const auto& e : std::filesystem::directory_iterator(dir_))
            if (e.path().extension() == ".cache") out.push_back(e.path());
        return out;
    }

    // The two rooms of NavTwoRooms, the corridor `corridor` m wide; bakes and says where paths go.
    struct Result {
        bool fromCache = false;
        int tiles = 0;
        std::vector<std::vector<Vector3>> paths;
    };
    // Each call has its own engine and builds the rooms from scratch, standing in for a separate
    // start of the program. Only the files in the cache directory are meant to link one call to
    // the next.
    Result BakeRooms(float corridor = 3.0f, float cellSize = 0.15f) {
        Engine engine;
        Floor(0, 0, 24, 10);
        // What is left of the 10 m is shared between two walls. A 3 m corridor gives 3.5 m each,
        // centred at z = 3.25 and -3.25, the same rooms as in NavTwoRooms.
        const float wall = (10.0f - corridor) / 2.0f;
        Wall({0, 1, 5.0f - wall / 2.0f}, {2, 2, wall});
        Wall({0, 1, -5.0f + wall / 2.0f}, {2, 2, wall});
        NavMeshSettings s = NavMeshWorld::Get().settings();
        // Set on every call, so a finer cell size used by one call does not carry over into the
        // next.
        s.cellSize = cellSize;
        NavMeshWorld::Get().SetSettings(s);
        Result r;
        // A failed bake returns the defaults: not from the cache, no tiles and no paths.
        if (!NavMeshWorld::Get().Bake()) return r;
        r.fromCache = NavMeshWorld::Get().lastBakeFromCache();
        r.tiles = NavMeshWorld::Get().tileCount();
        // Three routes, all through the corridor, two of them diagonal, so their corners depend on
        // where the walls are.
        for (auto [from, to] : {std::pair{Vector3(-6, 0, 0), Vector3(6, 0, 0)}, std::pair{Vector3(-10, 0, 4), Vector3(10, 0, -4)},
                                std::pair{Vector3(1.5f, 0, 4.5f), Vector3(-11, 0, -4.5f)}}) {
            NavMeshPath p;
            NavMesh::CalculatePath(from, to, p);
            r.paths.push_back(p.corners);
        }
        return r;
    }
    std::filesystem::path dir_;
};

} // namespace

TEST_F(NavBakeCache, ASecondStartTakesTheSameTilesFromTheCache) {
    const Result first = BakeRooms();
    EXPECT_FALSE(first.fromCache);
    ASSERT_EQ(CacheFiles().size(), 1u);
    const Result second = BakeRooms();
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.tiles, first.tiles);
    // The corners are compared exactly, with no tolerance: tiles from the cache must give the same
    // mesh as tiles just built.
    EXPECT_EQ(second.paths, first.paths);
}

TEST_F(NavBakeCache, AChangedSourceOrSettingBakesAgain) {
    const Result wide = BakeRooms(3.0f);
    const Result narrow = BakeRooms(1.0f);
    EXPECT_FALSE(narrow.fromCache) << "a moved wall must not reuse the old tiles";
    EXPECT_NE(narrow.paths, wide.paths);
    const Result fine = BakeRooms(3.0f, 0.1f);
    EXPECT_FALSE(fine.fromCache) << "another cell size must not reuse the old tiles";
    // By now other inputs have been baked since, and the narrow rooms must still be found under
    // their own name.
    EXPECT_TRUE(BakeRooms(1.0f).fromCache) << "each input keeps its own file";
    EXPECT_EQ(BakeRooms(1.0f).paths, narrow.paths);
    // Wide, narrow and fine make one file each; the two repeats of the narrow rooms add none.
    EXPECT_EQ(CacheFiles().size(), 3u);
}

TEST_F(NavBakeCache, ADamagedOrForeignCacheFileIsLoggedAndBakedAgain) {
    const Result fresh = BakeRooms();
    ASSERT_EQ(CacheFiles().size(), 1u);
    // Noted while there is only one file, so it is certain which one belongs to these rooms.
    const std::filesystem::path file = CacheFiles()[0];
    std::string good;
    {
        std::ifstream in(file, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that the edits below, at byte 20, at a third and in the middle, fall inside real
    // content.
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* what;
        std::string bytes;
        bool logged;
    };
    // A whole, good file of other sources under this input's name.
    BakeRooms(1.0f);
    std::string foreign;
    for (const auto& f : CacheFiles())
        if (f != file) {
            std::ifstream in(f, std::ios::binary);
            foreign.assign(std::istreambuf_iterator<char>(in), {});
        }
    ASSERT_FALSE(foreign.empty());
    std::string flipped = good, otherKey = good;
    // A single bit changes and the length stays the same, so checking the size alone would not
    // notice it.
    flipped[good.size() / 2] ^= 0x20;
    otherKey[20] ^= 0x01; // in the stored bake input; its checksum no longer matches either
    const Case cases[] = {
        {"empty", "", true},
        {"cut short", good.substr(0, good.size() / 3), true},
        {"one bit flipped", flipped, true},
        {"another bake's input", otherKey, true},
        {"not a cache file at all", std::string(good.size(), 'x'), true},
        {"a good file of other sources", foreign, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before the bake opens it.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.bytes;
        LogCapture log;
        const Result r = BakeRooms();
        EXPECT_FALSE(r.fromCache);
        // Same paths as the first bake, so nothing from the damaged file reached the mesh.
        EXPECT_EQ(r.paths, fresh.paths);
        EXPECT_EQ(log.Contains("navigation cache"), c.logged);
        // This second start proves that the file was replaced, and it leaves a good one in place
        // for the next case to overwrite.
        EXPECT_TRUE(BakeRooms().fromCache) << "the bake wrote a good file in its place";
    }
}
