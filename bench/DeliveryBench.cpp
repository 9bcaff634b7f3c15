// The delivery queue at scale in the headless store: an instant delivery with 1,000 orders waiting,
// and the start-up catch-up of 300 orders that fell due while the game was closed.
#include "bench/BenchStore.h"
#include "engine/JsonRecord.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/world/DataInGame.h"
#include "game/world/DeliveryTime.h"
#include "game/world/GameController.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using bench::BenchStore;
using engine::PlayerPrefs;
using Tovanix::DataInGame;
using Tovanix::DeliveryTime;
using Tovanix::GameController;
using Tovanix::GoodsType;
using Tovanix::ItemsPurchased;

ItemsPurchased Orders(int n, float seconds) {
    ItemsPurchased q;
    q.itemsPurchaseds.assign(std::size_t(n), {GoodsType::Fish, seconds, 4});
    return q;
}

// One press of the energy button with 1,000 orders queued (one box drops, 999 stay queued).
void BM_InstantDeliveryOf1000Queued(benchmark::State& state) {
    BenchStore store;
    store.Load();
    store.h().Seconds(0.2); // past the start-up catch-up
    DeliveryTime* delivery = DeliveryTime::ins;
    GameController* gc = GameController::ins;
    if (!delivery || !gc) {
        state.SkipWithError("no delivery queue in the store");
        return;
    }
    const ItemsPurchased queued = Orders(1000, 60.0f);
    for (auto _ : state) {
        state.PauseTiming();
        delivery->itemsPurchased = queued;
        delivery->SaveDataItemsPurchased();
        gc->energyCurrent = 1000;
        state.ResumeTiming();
        delivery->OnClickBtnSpeedUp();
    }
    state.counters["boxes"] = double(DataInGame::ins->dataControllerBox.dataBoxes.size());
}
// Few iterations: every press leaves one more box lying in the store.
BENCHMARK(BM_InstantDeliveryOf1000Queued)->Iterations(20)->Unit(benchmark::kMillisecond);

// From the first frame of the scene until the catch-up has delivered all 300 due orders (0.02 s
// of play apart): the catch-up's own writes plus every frame's work with the boxes piling up.
// The argument is the frame rate: 60, and 10 for a device that keeps up only a tenth of a second.
void BM_CatchUpOf300Orders(benchmark::State& state) {
    const float frameStep = 1.0f / float(state.range(0));
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<BenchStore>(frameStep);
        PlayerPrefs::SetString(DeliveryTime::kQueueKey, engine::JsonUtility::ToJson(Orders(300, 10.0f), true));
        PlayerPrefs::SetString(DeliveryTime::kStampKey, engine::WallClock::LocalNow().AddDays(-1).ToIsoString());
        PlayerPrefs::Save();
        store->Load();
        state.ResumeTiming();
        int n = 0;
        while (n < 5 || (DeliveryTime::ins && DeliveryTime::ins->isCatchingUp())) {
            store->h().Frames(1);
            if (++n > 100000) break;
        }
        state.PauseTiming();
        frames = n;
        if (!DeliveryTime::ins || !DeliveryTime::ins->itemsPurchased.itemsPurchaseds.empty())
            state.SkipWithError("the catch-up left orders queued");
        store.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_CatchUpOf300Orders)->Arg(60)->Arg(10)->Iterations(2)->Unit(benchmark::kMillisecond);

} // namespace
