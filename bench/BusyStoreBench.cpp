// A busy day in the headless store: twelve stocked fixtures carving the floor, the customer cap
// raised to 30, shoppers walking in, taking goods, queueing at a counter nobody serves and
// wandering while the queue is full, pedestrians on the street. One iteration is one frame of
// the whole game; the median and the 99th percentile are what a player feels.
#include "bench/BenchStore.h"
#include "engine/GameObject.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshAgent.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/world/GameController.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using bench::BenchStore;
using Tovanix::GameController;
using Tovanix::NPC;

constexpr int kShoppers = 30;
constexpr float kFloor = -0.153f;

// Three rows across the store, the counter's corner and the way from the door left free.
std::vector<BenchStore::Fixture> TwelveFixtures() {
    return {
        // Along the back wall, fronts to the door.
        {1, {0.8f, kFloor, 6.6f}, 180.0f},
        {3, {3.8f, kFloor, 6.6f}, 180.0f},
        {1, {6.8f, kFloor, 6.6f}, 180.0f},
        {5, {9.8f, kFloor, 6.6f}, 180.0f},
        {0, {12.6f, kFloor, 6.6f}, 180.0f},
        // Back to back in the middle.
        {0, {1.5f, kFloor, 3.7f}, 0.0f},
        {2, {4.5f, kFloor, 3.7f}, 0.0f},
        {0, {7.5f, kFloor, 3.7f}, 0.0f},
        {2, {10.5f, kFloor, 3.7f}, 0.0f},
        {1, {3.0f, kFloor, 2.6f}, 180.0f},
        {3, {7.0f, kFloor, 2.6f}, 180.0f},
        {5, {11.0f, kFloor, 2.6f}, 180.0f},
    };
}

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0.0;
    const std::size_t k = std::min(v.size() - 1, std::size_t(q * double(v.size())));
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(k), v.end());
    return v[k];
}

// What the customers in the store are doing at the end.
struct Census {
    int shopping = 0; // not yet queued or leaving
    int walking = 0;  // on the mesh and moving
    int pathChecks = 0; // asking every frame whether their stand point can still be reached
};

Census Count() {
    Census c;
    for (NPC* npc : engine::FindObjectsOfType<NPC>()) {
        if (npc->isPedestrian || npc->isGoHome) continue;
        if (npc->IsShopping()) ++c.shopping;
        engine::NavMeshAgent* agent = npc->navMesh.Get();
        if (agent && agent->enabled() && glm::length(agent->velocity()) > 0.1f) ++c.walking;
        if (npc->shelvesSlect && !npc->isPath && npc->navMesh && npc->navMesh->enabled()) ++c.pathChecks;
    }
    return c;
}

void BM_BusyStoreFrame(benchmark::State& state) {
    BenchStore store;
    store.LoadStocked(TwelveFixtures());
    GameController* gc = GameController::ins;
    if (!gc || gc->listShelves.size() != 12 || gc->statusStore != 1) {
        state.SkipWithError("the store did not open with its twelve fixtures");
        return;
    }
    gc->numberNPCMax = kShoppers;
    // The spawner lets one in every 1.5 s: after the argument's seconds of play (60) the cap is
    // full and the first have their bags full and queue or wander.
    store.h().Seconds(double(state.range(0)));

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        store.h().Frames(1);
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        state.SetIterationTime(s);
        ms.push_back(s * 1e3);
    }
    engine::NavMeshWorld& nav = engine::NavMeshWorld::Get();
    const double median = Percentile(ms, 0.5), p99 = Percentile(ms, 0.99);
    const int queued = Tovanix::CheckOut::ins ? int(std::count_if(Tovanix::CheckOut::ins->listSlotsNPC.begin(),
                                                                  Tovanix::CheckOut::ins->listSlotsNPC.end(),
                                                                  [](const auto& s) { return bool(s); }))
                                              : 0;
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["agents"] = nav.attachedAgentCount();
    state.counters["obstacles"] = nav.carvedObstacleCount();
    const Census census = Count();
    state.counters["shopping"] = census.shopping;
    state.counters["walking"] = census.walking;
    state.counters["queued"] = queued;
    std::printf("busy store: %zu frames, median %.3f ms, p99 %.3f ms; %d navigation agents, %d carved obstacles; "
                "%d customers shopping, %d walking, %d checking their path, %d queued (goal: median <= 1 ms, "
                "p99 <= 2 ms)\n",
                ms.size(), median, p99, nav.attachedAgentCount(), nav.carvedObstacleCount(), census.shopping,
                census.walking, census.pathChecks, queued);
}
// Then 20 s of play at 60 frames a second.
BENCHMARK(BM_BusyStoreFrame)->Arg(60)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1200);

} // namespace
