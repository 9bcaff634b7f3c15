// Headless frames: the bare loop with many scripts, and the real store, starter and busy, frame
// by frame (median, 99th percentile and worst frame in microseconds); and the store's start.
#include "bench/BenchStore.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "engine/audio/AudioClip.h"
#include "engine/nav/NavMesh.h"
#include "game/world/GameController.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::BenchStore;

struct Ticker : engine::Component {
    ENGINE_COMPONENT(Ticker)
    float acc = 0;
    void Update() override { acc += engine::Time::deltaTime(); }
};

void BM_FrameWithActiveComponents(benchmark::State& state) {
    engine::Engine e;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) engine::GameObject::Create("t")->AddComponent<Ticker>();
    e.Tick(1.0f / 60.0f); // starts
    for (auto _ : state) e.Tick(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_FrameWithActiveComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);

constexpr float kWarmUpSeconds = 5.0f; // past the start-up work and every timer's first round

// Times each frame alone; the figures go into the counters.
void TimeFrames(benchmark::State& state, BenchStore& store) {
    std::vector<double> us;
    us.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.h().Frames(1);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["max_us"] = us.back();
}

// The store as a new player finds it, past the tutorial.
void BM_StarterStoreFrame(benchmark::State& state) {
    BenchStore store;
    store.Load();
    store.h().Seconds(kWarmUpSeconds);
    TimeFrames(state, store);
}
// 1,200 frames: 20 s of play, long enough for every periodic save to come round several times.
BENCHMARK(BM_StarterStoreFrame)->Iterations(1200)->Unit(benchmark::kMicrosecond);

// The busy store: `fixtures` stocked fixtures and `boxes` boxes on the largest floor.
void BM_BusyStoreFrame(benchmark::State& state) {
    BenchStore store;
    store.Load(); // a first run, for the pool's templates
    const bench::BusyStore busy = bench::BusyStoreRecords(int(state.range(0)), int(state.range(1)));
    if (busy.fixtures == 0) return state.SkipWithError("the store has no fixture templates");
    for (const engine::PrefEntry& e : busy.prefs) {
        if (auto* text = std::get_if<std::string>(&e.value)) engine::PlayerPrefs::SetString(e.key, *text);
        else if (auto* n = std::get_if<int>(&e.value)) engine::PlayerPrefs::SetInt(e.key, *n);
    }
    store.h().Restart();
    store.Load();
    Tovanix::GameController* gc = Tovanix::GameController::ins;
    if (!gc || int(gc->listShelves.size()) != busy.fixtures) return state.SkipWithError("the busy store did not load");
    store.h().Seconds(kWarmUpSeconds);
    TimeFrames(state, store);
    state.counters["fixtures"] = busy.fixtures;
    state.counters["goods"] = busy.goods + busy.pets;
    state.counters["boxes"] = busy.boxes;
}
BENCHMARK(BM_BusyStoreFrame)->Args({22, 10})->Args({42, 20})->Iterations(1200)->Unit(benchmark::kMicrosecond);

// From nothing to the store's first frame, headless: the scene built, every start run, the
// navigation mesh made, no clip synthesized that nothing plays. Argument 0: a first start on a new
// data directory; 1: a later start on it, the baked tiles read back from its cache.
void BM_StoreStart(benchmark::State& state) {
    const bool later = state.range(0) == 1;
    scenes::RegisterAll();
    engine::Log::SetStderrEnabled(false);
    engine::WallClock::SetSource(
        std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0));
    std::string dir = (std::filesystem::temp_directory_path() / "petshop-start-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) return state.SkipWithError("no temporary directory");
    engine::NavMeshWorld::SetCacheDirectory(dir);
    engine::Harness::Options options;
    options.dataDir = dir;
    auto start = [&] {
        auto h = std::make_unique<engine::Harness>(options);
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
        h->Load(SplashScene::kGameScene);
        h->Frames(1);
        return h;
    };
    if (later) start().reset(); // fills the cache
    for (auto _ : state) {
        state.PauseTiming();
        engine::AudioClips::Clear();
        if (!later)
            for (const auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().extension() == ".cache") std::filesystem::remove(e.path());
        state.ResumeTiming();
        auto h = start();
        state.PauseTiming();
        state.counters["nav_bake_ms"] = engine::NavMeshWorld::Get().lastBakeMilliseconds();
        state.counters["nav_from_cache"] = engine::NavMeshWorld::Get().lastBakeFromCache() ? 1 : 0;
        h.reset();
        state.ResumeTiming();
    }
    engine::NavMeshWorld::SetCacheDirectory({});
    engine::WallClock::SetSource(nullptr);
    engine::Log::SetStderrEnabled(true);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreStart)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
