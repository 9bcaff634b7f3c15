/*
 * Builds a repeatable store for benchmarks out of the same saved records the game reads when its
 * scene starts. BenchStore owns the harness and the fixed clock, and LoadStocked slips a layout
 * made by Stocked in between loading the scene and running its first frame. BusyStoreRecords works
 * apart from that class: it reads the templates through the scene's singletons and hands back
 * preference entries without storing them, so the caller decides which start gets them. The clock
 * source and the log switch are set through static calls, so two BenchStore objects alive at once
 * would disturb each other.
 */
#pragma once
// The real store scene, headless, for benchmarks: on a fixed local date, quiet, with the tutorial
// done.
#include "engine/Harness.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "game/services/SplashScene.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/GameController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"
#include "scenes/Scenes.h"

#include <map>
#include <memory>
#include <vector>

#include "engine/JsonRecord.h"
#include "game/world/Box.h"
#include "game/world/DataBox.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataPriceGoods.h"
#include "game/world/DataRack.h"
#include "game/world/DataShelves.h"
#include "game/world/GameController.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace bench {

class BenchStore {
public:
    // The scenes are registered and the clock is installed before the harness exists, so nothing
    // the harness starts can read the real date. The tutorial keys are written last but still
    // ahead of any Load, which is when the scene can first look at them.
    explicit BenchStore(float frameStep = 1.0f / 60.0f) {
        scenes::RegisterAll();
        engine::Log::SetStderrEnabled(false);
        clock_ = std::make_shared<engine::FixedClock>(*engine::DateTime::FromCivil(2024, 6, 15, 10, 0), 0);
        engine::WallClock::SetSource(clock_);
        engine::Harness::Options options;
        options.frameStep = frameStep;
        h_ = std::make_unique<engine::Harness>(options);
        engine::PlayerPrefs::SetInt("Tutorials", 1);
        engine::PlayerPrefs::SetInt("SaveNumberTut", 0);
    }
    // The harness goes first, while the fixed clock is still the source, so the game's teardown
    // sees the same date as its run. After that the global clock source and the log output are put
    // back for whatever runs next in the process.
    ~BenchStore() {
        h_.reset();
        engine::WallClock::SetSource(nullptr);
        engine::Log::SetStderrEnabled(true);
    }
    // A copy's destructor would reset the clock source and the log under the object still in use.
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    engine::Harness& h() { return *h_; }
    // Returns after the first frame, so the scene has started by then. LoadStocked repeats these
    // two calls itself because its layout has to be written between them.
    void Load() {
        h_->Load(SplashScene::kGameScene);
        h_->Frames(1);
    }

    // A fixture standing at `pos`, turned by `yaw`, of the template a fixture box names.
    struct Fixture {
        // Index into the pool's listShelves; a fixture whose index is out of range is left out of
        // the layout.
        int fixtureTemplate = 0;
        engine::Vector3 pos{0.0f};
        float yaw = 0.0f;
    };

    // Load() with these fixtures standing in place of the saved floor, every rack full (each
    // family's kinds dealt out in turn, at catalogue prices, pets happy) and the store open.
    void LoadStocked(const std::vector<Fixture>& fixtures) {
        h_->Load(SplashScene::kGameScene);
        // The saved world is read when the scene starts: the templates are there already.
        if (PoolingObj* pool = PoolingObj::ins) {
            Tovanix::DataControlerShelves layout = Stocked(*pool, fixtures);
            // Must come before the first frame below: a layout written later would miss the
            // scene's start and the old floor would stand.
            engine::PlayerPrefs::SetString("SaveDataShelves", engine::JsonUtility::ToJson(layout, true));
        }
        h_->Frames(1);
        if (Tovanix::GameController* gc = Tovanix::GameController::ins) {
            gc->statusStore = 1;
            gc->SetStatusStore();
        }
    }

    static Tovanix::DataControlerShelves Stocked(PoolingObj& pool, const std::vector<Fixture>& fixtures) {
        using namespace Tovanix;
        // Racks dealt so far for each shelf type, kept across fixtures so that a second fixture of
        // a type carries on where the first stopped.
        std::map<TypeShelves, std::size_t> dealt;
        DataControlerShelves layout;
        for (const Fixture& f : fixtures) {
            if (f.fixtureTemplate < 0 || std::size_t(f.fixtureTemplate) >= pool.listShelves.size()) continue;
            const engine::GameObject* tmpl = pool.listShelves[std::size_t(f.fixtureTemplate)].Get();
            const Shelves* shelves = tmpl ? tmpl->GetComponent<Shelves>() : nullptr;
            if (!shelves) continue;
            auto record = std::make_shared<DataShelves>();
            // Numbered from 1 and counted after the skips above, so the indices have no gaps and
            // the sum ends equal to the number of records.
            record->index = ++layout.sumIndexShelves;
            record->indexShelves = f.fixtureTemplate;
            record->pos = f.pos;
            record->rot = {0.0f, f.yaw, 0.0f};
            for (const auto& rack : shelves->listRack) {
                auto r = std::make_shared<DataRack>();
                if (rack && !rack->listGoodsLocation.empty()) {
                    const auto& kinds = rack->listGoodsLocation;
                    // With three kinds, successive racks of one shelf type get kinds 0, 1, 2, 0
                    // and so on. The emptiness check above also keeps the modulo from dividing by
                    // zero.
                    const GoodsLocation& kind = kinds[dealt[shelves->typeShelves]++ % kinds.size()];
                    r->goodsType = kind.goodsType;
                    r->quantityMax = int(kind.listPoint.size());
                    r->quantityCurrent = r->quantityMax;
                    r->idPetHappiness = GameController::IsPet(kind.goodsType) ? 100 : 0;
                }
                // Added even when the rack has no kinds, so that records stay in step with the
                // template's listRack by position.
                record->dataRacks.push_back(r);
            }
            layout.dataShelves.push_back(record);
        }
        return layout;
    }

private:
    std::shared_ptr<engine::FixedClock> clock_;
    std::unique_ptr<engine::Harness> h_;
};

// A busy store, as stored keys for the next start: the floor expanded to its largest, `fixtures`
// fixtures of every kind in rows down the room, every rack full of a goods type it takes (kinds
// taken in turn), and `boxes` closed boxes of plain goods in the aisle by the door. Reads the
// templates and the catalogue of the store scene loaded now; empty when it has none.
struct BusyStore {
    std::vector<engine::PrefEntry> prefs;
    // Here goods and pets count single items, not racks; racks includes those left empty.
    int fixtures = 0, racks = 0, goods = 0, pets = 0, boxes = 0;
};

inline BusyStore BusyStoreRecords(int fixtures, int boxes) {
    using namespace Tovanix;
    BusyStore out;
    PoolingObj* pool = PoolingObj::ins;
    GameController* gc = GameController::ins;
    if (!pool || !gc || pool->listShelves.empty()) return out;
    // Returns a fresh copy of the market price for each rack, so no two records share one with
    // each other or with the catalogue; null when the type has no priced row.
    auto catalogueEntry = [gc](GoodsType type) -> std::shared_ptr<DataPriceMarket> {
        if (gc->dataPriceGoods)
            for (const PriceGoods& row : gc->dataPriceGoods->priceGoods)
                if (row.goodsType == type && row.priceMarket) return std::make_shared<DataPriceMarket>(*row.priceMarket);
        return nullptr;
    };

    DataControlerShelves shelves;
    constexpr int kPerRow = 11;
    int turn = 0; // which of a rack's kinds comes next
    for (int i = 0; i < fixtures; ++i) {
        const int templateIndex = i % int(pool->listShelves.size());
        engine::GameObject* tmpl = pool->listShelves[std::size_t(templateIndex)].Get();
        Shelves* fixture = tmpl ? tmpl->GetComponent<Shelves>() : nullptr;
        if (!fixture) continue;
        auto s = std::make_shared<DataShelves>();
        s->index = i + 1;
        s->indexShelves = templateIndex;
        // Eleven fixtures to a row: i = 13 is column 2 of row 1, giving x = 1.5 + 5.6 = 7.1 and z
        // = -2.6 + 3.0 = 0.4.
        s->pos = {1.5f + 2.8f * float(i % kPerRow), -0.15f, -2.6f + 3.0f * float(i / kPerRow)};
        s->rot = {0.0f, 180.0f, 0.0f};
        for (const auto& rackRef : fixture->listRack) {
            auto r = std::make_shared<DataRack>();
            const Rack* rack = rackRef.Get();
            std::vector<const GoodsLocation*> kinds;
            // Keeps the kinds that have at least one place to stand and a box template, since the
            // record needs both a quantity and an indexGoods.
            if (rack)
                for (const GoodsLocation& l : rack->listGoodsLocation)
                    if (!l.listPoint.empty() && GameController::IdSpawnBox(l.goodsType) != GameController::kNoTemplate)
                        kinds.push_back(&l);
            if (!kinds.empty()) {
                // One turn counter serves every rack of every fixture and moves on only when a
                // rack has kinds to choose from.
                const GoodsLocation& l = *kinds[std::size_t(turn++) % kinds.size()];
                r->goodsType = l.goodsType;
                r->indexGoods = GameController::IdSpawnBox(l.goodsType);
                r->quantityMax = r->quantityCurrent = int(l.listPoint.size());
                r->dataPriceMarket = catalogueEntry(l.goodsType);
                if (GameController::IsPet(l.goodsType)) {
                    r->idPetHappiness = 90;
                    out.pets += r->quantityCurrent;
                } else {
                    out.goods += r->quantityCurrent;
                }
            }
            s->dataRacks.push_back(r);
            ++out.racks;
        }
        shelves.dataShelves.push_back(s);
    }
    shelves.sumIndexShelves = int(shelves.dataShelves.size());
    out.fixtures = int(shelves.dataShelves.size());

    std::vector<std::pair<int, GoodsType>> plain; // box templates of plain goods
    for (std::size_t i = 0; i < pool->listBoxPref.size(); ++i) {
        engine::GameObject* go = pool->listBoxPref[i].Get();
        Box* box = go ? go->GetComponent<Box>() : nullptr;
        if (!box || !box->dataBox) continue;
        const GoodsType type = box->dataBox->goodsType;
        if (type != GoodsType::Null && !IsFixtureType(type) && !GameController::IsPet(type))
            plain.emplace_back(int(i), type);
    }
    DataControllerBox list;
    // Without any plain template the loop never runs, which also guards the modulo below.
    for (int n = 0; n < boxes && !plain.empty(); ++n) {
        auto b = std::make_shared<DataBox>();
        b->index = n + 1;
        std::tie(b->indexGoods, b->goodsType) = plain[std::size_t(n) % plain.size()];
        // Twenty boxes to a row: n = 25 is column 5 of row 1, at x = 0.6 + 3.2 = 3.8 and z = 1.45
        // + 0.53 = 1.98.
        b->pos = {0.6f + 0.64f * float(n % 20), 0.03f, 1.45f + 0.53f * float(n / 20)};
        list.dataBoxes.push_back(b);
    }
    list.sumIndexBox = int(list.dataBoxes.size());
    out.boxes = int(list.dataBoxes.size());

    out.prefs.push_back({"SaveDataShelves", engine::JsonUtility::ToJson(shelves, true)});
    out.prefs.push_back({"SaveDataBox", engine::JsonUtility::ToJson(list, true)});
    out.prefs.push_back({"SaveExpansionStore", 3});
    return out;
}

} // namespace bench
