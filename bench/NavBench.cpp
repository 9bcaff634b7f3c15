// Navigation in a store-sized layout: a 30 x 30 m shop with a door onto a 60 x 60 m street,
// 40 fixtures carving the floor, 30 walking agents.
#include "engine/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshObstacle.h"
#include "engine/nav/NavMeshSource.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void Box(NavMeshSourceKind kind, const Vector3& centre, const Vector3& size) {
    auto* go = GameObject::Create("source");
    go->transform()->SetPosition(centre);
    NavMeshSource::AddTo(go, kind, size);
}

// The constructor builds the whole scene and bakes it, so each benchmark declares its Engine
// before its Store. The fixed seed makes the points come out the same in each run.
struct Store {
    std::vector<NavMeshObstacle*> fixtures;
    std::mt19937 rng{1234};

    Store() {
        Box(NavMeshSourceKind::Walkable, {0, -0.2f, 0}, {60, 0.1f, 60});   // street, top at -0.15
        Box(NavMeshSourceKind::Walkable, {0, -0.05f, 0}, {30, 0.1f, 30});  // shop floor, top at 0
        const auto wall = NavMeshSourceKind::Blocking;
        Box(wall, {0, 1.5f, 15}, {30, 3, 0.3f});
        Box(wall, {-15, 1.5f, 0}, {0.3f, 3, 30});
        Box(wall, {15, 1.5f, 0}, {0.3f, 3, 30});
        // Each piece is 13.5 m wide and centred 8.25 m from the middle, so it runs from 1.5 to 15
        // m and leaves the door between x = -1.5 and 1.5.
        Box(wall, {-8.25f, 1.5f, -15}, {13.5f, 3, 0.3f}); // south wall with a 3 m door
        Box(wall, {8.25f, 1.5f, -15}, {13.5f, 3, 0.3f});
        // Five rows 4.5 m apart and eight columns 3 m apart, centred on the shop. With fixtures
        // 1.8 m wide, about 1.2 m stays free between neighbours in a row.
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 8; ++col) {
                auto* go = GameObject::Create("fixture");
                go->transform()->SetPosition({-10.5f + 3.0f * float(col), 1, -9.0f + 4.5f * float(row)});
                // Those where row + col divides by 3 are turned by 10 degrees, so that some cuts
                // do not run along the axes.
                go->transform()->SetEulerAngles({0, (row + col) % 3 == 0 ? 10.0f : 0.0f, 0});
                auto* o = go->AddComponent<NavMeshObstacle>();
                o->SetSize({1.8f, 2, 0.6f});
                fixtures.push_back(o);
            }
        // Comes after all sources and obstacles are in place; RandomPoint samples the mesh that is
        // made here.
        NavMeshWorld::Get().Bake();
        NavMeshWorld::Get().FlushCarving();
    }

    // A walkable point in the shop's aisles or out on the street.
    Vector3 RandomPoint() {
        // Draws and rejects: about 70 % of the tries fall in the shop, the rest on the street, and
        // a try that misses the mesh is drawn again. It needs a baked mesh, since the loop ends
        // only on a hit.
        std::uniform_real_distribution<float> shop(-13.5f, 13.5f), street(-28.0f, 28.0f);
        std::bernoulli_distribution inside(0.7);
        for (;;) {
            Vector3 p;
            if (inside(rng)) {
                p = {shop(rng), 0, shop(rng)};
            } else {
                p = {street(rng), -0.15f, street(rng)};
                // Drops street points that lie in the shop's square or within 1.5 m of it (15 +
                // 1.5 = 16.5). Both axes must be inside, so (20, 3) is kept.
                if (std::fabs(p.x) < 16.5f && std::fabs(p.z) < 16.5f) continue;
            }
            NavMeshHit hit;
            if (NavMesh::SamplePosition(p, 0.5f, hit)) return hit.position;
        }
    }
};

// Takes a copy because nth_element reorders it, and the caller's samples keep their order. For an
// even count it gives the upper of the two middle values: index 2 of 4.
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    // With 100 samples and q = 0.95 this is index 95; the limit keeps q = 1 on the last sample
    // instead of one past it.
    const std::size_t k = std::min(v.size() - 1, std::size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

using Clock = std::chrono::steady_clock;

// One crowd update with 30 agents (obstacle sync, carving check, crowd, transforms written).
void BM_CrowdStep(benchmark::State& state) {
    Engine e;
    Store store;
    NavMeshWorld& world = NavMeshWorld::Get();
    const int n = int(state.range(0));
    std::vector<NavMeshAgent*> agents;
    std::vector<Vector3> goals;
    for (int i = 0; i < n; ++i) {
        auto* go = GameObject::Create("walker");
        go->transform()->SetPosition(store.RandomPoint());
        auto* a = go->AddComponent<NavMeshAgent>();
        a->SetSpeed(2);
        // Thirty agents get the priorities 30 to 59, each its own, so that they differ in who
        // gives way.
        a->SetAvoidancePriority(30 + i % 40);
        agents.push_back(a);
        goals.push_back(store.RandomPoint());
        a->SetDestination(goals.back());
    }
    // Let paths settle and the crowd spread out before measuring.
    for (int f = 0; f < 120; ++f) world.Step(kFrame);

    std::vector<double> micros;
    for (auto _ : state) {
        // Untimed: a walker within 0.4 m of its goal gets a new one, so the crowd keeps moving
        // through the whole run. The distance leaves out height. Every agent's destination is set
        // again on each pass, changed or not.
        for (int i = 0; i < n; ++i) {
            NavMeshAgent* a = agents[std::size_t(i)];
            const Vector3 p = a->transform()->position();
            if (std::hypot(p.x - goals[std::size_t(i)].x, p.z - goals[std::size_t(i)].z) < 0.4f)
                goals[std::size_t(i)] = store.RandomPoint();
            a->SetDestination(goals[std::size_t(i)]);
        }
        // Only the step lies between the two clock readings. UseManualTime makes the benchmark
        // report the seconds given to SetIterationTime, not the time of the whole loop body.
        const auto t0 = Clock::now();
        world.Step(kFrame);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
    }
    state.counters["median_us"] = Median(micros);
    state.counters["p95_us"] = Percentile(micros, 0.95);
    state.counters["agents"] = world.attachedAgentCount();
    state.counters["carved"] = world.carvedObstacleCount();
}
// 3000 steps of 1/60 s are 50 s of walking.
BENCHMARK(BM_CrowdStep)->Arg(30)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(3000);

// "Is there a complete path from A to B" between random shop and street points.
void BM_CompletePathQuery(benchmark::State& state) {
    Engine e;
    Store store;
    std::vector<std::pair<Vector3, Vector3>> pairs;
    // Drawn beforehand, as finding a point samples the mesh itself. The 20,000 queries go through
    // the 512 pairs about 39 times.
    for (int i = 0; i < 512; ++i) pairs.emplace_back(store.RandomPoint(), store.RandomPoint());
    std::vector<double> micros;
    NavMeshPath path;
    std::size_t k = 0;
    int complete = 0;
    for (auto _ : state) {
        const auto& [a, b] = pairs[k++ % pairs.size()];
        const auto t0 = Clock::now();
        NavMesh::CalculatePath(a, b, path);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        // Partial and failed paths count as nothing here, but their time is still among the
        // samples.
        complete += path.status == NavMeshPathStatus::Complete ? 1 : 0;
        state.SetIterationTime(s);
        micros.push_back(s * 1e6);
    }
    state.counters["median_us"] = Median(micros);
    state.counters["p95_us"] = Percentile(micros, 0.95);
    state.counters["complete_share"] = double(complete) / double(std::max<std::size_t>(1, micros.size()));
}
BENCHMARK(BM_CompletePathQuery)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20000);

// A fixture put down somewhere else: its old cut removed, the new one made, tiles rebuilt.
void BM_FixtureMoveRecarve(benchmark::State& state) {
    Engine e;
    Store store;
    NavMeshWorld& world = NavMeshWorld::Get();
    // Row 1, column 5 (1 * 8 + 5), at x = 4.5, z = -4.5, and one of the turned ones. Moved by 1.5
    // m it stands at z = -3, still clear of the next row at z = 0.
    NavMeshObstacle* f = store.fixtures[13];
    const Vector3 home = f->transform()->position();
    bool away = false;
    for (auto _ : state) {
        // Goes to and fro between two places, so that each pass is a real move and the layout does
        // not drift.
        f->transform()->SetPosition(away ? home : home + Vector3(0, 0, 1.5f));
        away = !away;
        // No time passes in this step; it is there for the world to take in the new place before
        // the carving is flushed.
        world.Step(0.0f);
        world.FlushCarving();
    }
}
BENCHMARK(BM_FixtureMoveRecarve)->Unit(benchmark::kMicrosecond);

// Store has already baked once in its constructor, so the loop times repeated bakes of an
// unchanged layout, without the building of the scene.
void BM_BakeStore(benchmark::State& state) {
    Engine e;
    Store store;
    for (auto _ : state) {
        NavMeshWorld::Get().Bake();
        NavMeshWorld::Get().FlushCarving();
    }
    state.counters["tiles"] = NavMeshWorld::Get().tileCount();
}
BENCHMARK(BM_BakeStore)->Unit(benchmark::kMillisecond);

// The same bake at a later start, its tiles read back from the cache file in the data directory.
void BM_BakeStoreFromCache(benchmark::State& state) {
    // mkdtemp writes the final name over the X's in place, so it needs the string's own buffer.
    std::string dir = (std::filesystem::temp_directory_path() / "petshop-nav-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return state.SkipWithError("no temporary directory");
    // Set before the Store is built, so that its first bake can fill the cache. The inner block
    // ends the engine before the directory is removed.
    NavMeshWorld::SetCacheDirectory(dir);
    {
        Engine e;
        Store store; // bakes once and writes the cache
        for (auto _ : state) {
            NavMeshWorld::Get().Bake();
            NavMeshWorld::Get().FlushCarving();
        }
        state.counters["tiles"] = NavMeshWorld::Get().tileCount();
        // Tells of the last bake only: 1 if its tiles came from the cache, which shows that the
        // figure measures what it is meant to.
        state.counters["from_cache"] = NavMeshWorld::Get().lastBakeFromCache() ? 1 : 0;
    }
    // The setting is static and would carry over to benchmarks run later in the same process, so
    // it is reset before the directory goes.
    NavMeshWorld::SetCacheDirectory({});
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_BakeStoreFromCache)->Unit(benchmark::kMillisecond);

} // namespace
