// The headless store's frame with a large saved world: 10 to 1,000 boxes lying about and 10 to 300
// fixtures standing, each re-saving on its own timer. Reports the median and 95th percentile of
// one frame in microseconds.
#include "bench/BenchStore.h"
#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "game/world/Box.h"
#include "game/world/DataBox.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataInGame.h"
#include "game/world/DataRack.h"
#include "game/world/DataShelves.h"
#include "game/world/GameController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Shelves.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::BenchStore;
using engine::PlayerPrefs;
using namespace Tovanix;

constexpr float kFloorTop = -0.15f;
constexpr float kWarmUpSeconds = 4.0f; // past every timer's first round
constexpr int kFramesMeasured = 600;   // ten seconds of play

// What the scene's pool offers: box templates of plain goods, and each fixture template's rack count.
struct Templates {
    std::vector<std::pair<int, GoodsType>> boxes;
    std::vector<std::size_t> racks;
};

Templates ReadTemplates() {
    Templates t;
    PoolingObj* pool = PoolingObj::ins;
    if (!pool) return t;
    for (std::size_t i = 0; i < pool->listBoxPref.size(); ++i) {
        auto* go = pool->listBoxPref[i].Get();
        Box* box = go ? go->GetComponent<Box>() : nullptr;
        if (!box || !box->dataBox) continue;
        GoodsType type = box->dataBox->goodsType;
        if (type == GoodsType::Null || IsFixtureType(type) || GameController::IsPet(type)) continue;
        t.boxes.emplace_back(int(i), type);
    }
    for (const auto& ref : pool->listShelves) {
        auto* go = ref.Get();
        Shelves* s = go ? go->GetComponent<Shelves>() : nullptr;
        t.racks.push_back(s ? s->listRack.size() : 0);
    }
    return t;
}

// Boxes at rest on the floor, 4 cm by 3 cm apart: the unexpanded store (clear of the counter
// and the door) and the room past its side wall.
DataControllerBox Boxes(int n, const Templates& t) {
    DataControllerBox list;
    constexpr int kInside = 21, kColumns = 48, kRows = 22;
    for (int i = 0; i < n && i < kColumns * kRows; ++i) {
        auto b = std::make_shared<DataBox>();
        b->index = i + 1;
        const auto& [id, type] = t.boxes[std::size_t(i) % t.boxes.size()];
        b->indexGoods = id;
        b->goodsType = type;
        const int column = i % kColumns, row = i / kColumns;
        const float x = column < kInside ? 0.5f + 0.64f * float(column) : 14.8f + 0.64f * float(column - kInside);
        b->pos = {x, kFloorTop + 0.18f, -3.6f + 0.53f * float(row)};
        list.dataBoxes.push_back(b);
    }
    list.sumIndexBox = int(list.dataBoxes.size());
    return list;
}

// Fixtures of every kind in rows outside the store, 3 m by 1.5 m apart; racks empty.
DataControlerShelves Fixtures(int n, const Templates& t) {
    DataControlerShelves list;
    constexpr int kColumns = 20;
    for (int i = 0; i < n; ++i) {
        auto s = std::make_shared<DataShelves>();
        s->index = i + 1;
        s->indexShelves = i % int(t.racks.size());
        s->pos = {40.0f + 3.0f * float(i % kColumns), kFloorTop, -10.0f + 1.5f * float(i / kColumns)};
        s->rot = {0.0f, 180.0f, 0.0f};
        for (std::size_t r = 0; r < t.racks[std::size_t(s->indexShelves)]; ++r)
            s->dataRacks.push_back(std::make_shared<DataRack>());
        list.dataShelves.push_back(s);
    }
    list.sumIndexShelves = n;
    return list;
}

// Arguments: boxes, fixtures.
void BM_StoreFrameWithSavedWorld(benchmark::State& state) {
    const int boxes = int(state.range(0)), fixtures = int(state.range(1));
    BenchStore store;
    store.Load(); // a first run, for the pool's templates
    const Templates t = ReadTemplates();
    if (t.boxes.empty() || t.racks.empty()) {
        state.SkipWithError("the store's pool has no box or fixture templates");
        return;
    }
    PlayerPrefs::SetString("SaveDataBox", engine::JsonUtility::ToJson(Boxes(boxes, t), true));
    PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(Fixtures(fixtures, t), true));
    store.h().Restart();
    store.Load();
    GameController* gc = GameController::ins;
    if (!gc || int(gc->listBox.size()) != boxes || int(gc->listShelves.size()) != fixtures) {
        state.SkipWithError("the saved world did not load whole");
        return;
    }
    // Boxes and fixtures of a world played for a while came at different times: their timers
    // run out spread over the interval, not all in one frame.
    for (std::size_t i = 0; i < gc->listBox.size(); ++i)
        if (Box* b = gc->listBox[i].Get()) b->timeSaveData = Box::kSaveInterval * float(i) / float(boxes);
    for (std::size_t i = 0; i < gc->listShelves.size(); ++i)
        if (Shelves* s = gc->listShelves[i].Get()) s->timeSaveData = Shelves::kSaveInterval * float(i) / float(fixtures);
    store.h().Seconds(kWarmUpSeconds);

    int boxWrites = 0, fixtureWrites = 0;
    DataInGame::ins->onListWritten = [&](const std::string& key) {
        if (key == DataInGame::ins->nameDataBox) ++boxWrites;
        else if (key == DataInGame::ins->nameDataShelves) ++fixtureWrites;
    };
    std::vector<double> us;
    us.reserve(kFramesMeasured);
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        store.h().Frames(1);
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    DataInGame::ins->onListWritten = nullptr;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p95_us"] = us[std::min(us.size() - 1, us.size() * 95 / 100)];
    state.counters["boxes"] = double(gc->listBox.size());
    state.counters["fixtures"] = double(gc->listShelves.size());
    // How often each whole list went to the store while measured.
    state.counters["box_list_writes"] = boxWrites;
    state.counters["fixture_list_writes"] = fixtureWrites;
}
BENCHMARK(BM_StoreFrameWithSavedWorld)
    ->Args({10, 10})
    ->Args({100, 10})
    ->Args({1000, 10})
    ->Args({10, 100})
    ->Args({10, 300})
    ->Iterations(kFramesMeasured)
    ->Unit(benchmark::kMicrosecond);

} // namespace
