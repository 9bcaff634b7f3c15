// Putting one unit from an open box on a rack in the busy store (42 stocked fixtures, 20 boxes):
// the place itself and the saves it asks for, up to the end of its frame's writes. Reports the
// median and the 99th percentile in microseconds.
#include "bench/BenchStore.h"
#include "engine/GameObject.h"
#include "engine/PlayerPrefs.h"
#include "game/world/Box.h"
#include "game/world/DataBox.h"
#include "game/world/GameController.h"
#include "game/world/Rack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace Tovanix;
using bench::BenchStore;

// A customer's take: the slot empties and its unit goes back to the pool.
bool TakeOne(Rack* rack) {
    for (std::size_t i = 0; i < rack->listSlotGoods.size() && i < rack->listGoodsObj.size(); ++i) {
        if (rack->listSlotGoods[i] == GoodsType::Null) continue;
        rack->listSlotGoods[i] = GoodsType::Null;
        if (engine::GameObject* go = rack->listGoodsObj[i].Get()) go->SetActive(false);
        rack->listGoodsObj[i] = nullptr;
        rack->RemoveGoods();
        return true;
    }
    return false;
}

void BM_PutUnitOnRackInBusyStore(benchmark::State& state) {
    BenchStore store;
    store.Load();
    const bench::BusyStore busy = bench::BusyStoreRecords(int(state.range(0)), 20);
    for (const engine::PrefEntry& e : busy.prefs) {
        if (auto* text = std::get_if<std::string>(&e.value)) engine::PlayerPrefs::SetString(e.key, *text);
        else if (auto* n = std::get_if<int>(&e.value)) engine::PlayerPrefs::SetInt(e.key, *n);
    }
    store.h().Restart();
    store.Load();
    store.h().Seconds(1.0);
    GameController* gc = GameController::ins;
    if (!gc || gc->listBox.empty()) return state.SkipWithError("the busy store did not load");
    // The first box, and a full rack of its goods type.
    Box* box = gc->listBox.front().Get();
    Rack* rack = nullptr;
    for (auto& ref : gc->listRack)
        if (Rack* r = ref.Get(); r && box && r->dataRack && r->dataRack->goodsType == box->dataBox->goodsType) {
            rack = r;
            break;
        }
    if (!box || !rack) return state.SkipWithError("no rack of the first box's goods type");
    box->OpenBox();

    std::vector<double> us;
    for (auto _ : state) {
        state.PauseTiming();
        if (!box->HasGoods()) {
            box->dataBox->quantityCurrent = 0;
            box->AddGoods();
            box->OpenBox();
        }
        TakeOne(rack);
        store.h().Frames(1); // the take's own saves are out of the way
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        const bool moved = box->Place(rack);
        engine::PlayerPrefs::Save(); // whatever the place left for later goes to the disk now
        us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (!moved) {
            state.SkipWithError("the unit did not move");
            break;
        }
        state.PauseTiming();
        store.h().Frames(1);
        state.ResumeTiming();
    }
    if (us.empty()) return;
    std::sort(us.begin(), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    state.counters["fixtures"] = busy.fixtures;
    state.counters["fixture_list_kb"] = double(engine::PlayerPrefs::GetString("SaveDataShelves").size()) / 1024.0;
}
BENCHMARK(BM_PutUnitOnRackInBusyStore)->Arg(42)->Iterations(300)->Unit(benchmark::kMicrosecond);

} // namespace
