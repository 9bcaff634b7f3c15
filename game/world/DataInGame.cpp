#include "game/world/DataInGame.h"

#include "engine/GameObject.h"
#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/WallClock.h"
#include "engine/physics/Collider.h"
#include "game/world/Box.h"
#include "game/world/BoxReward.h"
#include "game/world/GameController.h"
#include "game/world/Garbage.h"
#include "game/world/PoolingObj.h"
#include "game/world/Rack.h"
#include "game/world/Shelves.h"

#include <algorithm>
#include <cstddef>

namespace Tovanix {

namespace {

template <class T>
void Store(const std::string& key, const T& record) {
    engine::PlayerPrefs::SetString(key, engine::JsonUtility::ToJson(record, true));
    engine::PlayerPrefs::Save();
}

// The stored text of `key`, parsed. Absent or empty text is a normal empty list (nullopt with
// `absent` set); text that does not parse is set aside and also gives nullopt.
template <class T>
std::optional<T> Read(const std::string& key, bool& absent) {
    std::string text = engine::PlayerPrefs::GetString(key, "");
    absent = text.empty();
    if (absent) return std::nullopt;
    auto stored = engine::JsonUtility::FromJson<T>(text);
    if (!stored) {
        std::string aside = DataInGame::AsideKey(key);
        engine::PlayerPrefs::SetString(aside, text);
        engine::PlayerPrefs::Save();
        engine::Log::Error(engine::Str("DataInGame: \"", key, "\" cannot be read; its text is kept under \"", aside,
                                       "\" and the game goes on without it"));
    }
    return stored;
}

// A record that points outside its template list is dropped from the live list; the whole
// stored text is kept aside first so the record is not lost.
void SetAsideOnce(const std::string& key, bool& done) {
    if (done) return;
    done = true;
    std::string aside = DataInGame::AsideKey(key);
    engine::PlayerPrefs::SetString(aside, engine::PlayerPrefs::GetString(key, ""));
    engine::PlayerPrefs::Save();
    engine::Log::Error(engine::Str("DataInGame: \"", key, "\" holds records the game cannot rebuild; the stored text is kept under \"",
                                   aside, "\""));
}

bool InRange(int id, std::size_t size) { return id >= 0 && std::size_t(id) < size; }

void Place(engine::GameObject* obj, engine::Transform* parent, const engine::Vector3& pos, const engine::Vector3& rot) {
    obj->transform()->SetParent(parent, true);
    obj->transform()->SetPosition(pos);
    obj->transform()->SetEulerAngles(rot);
}

} // namespace

std::string DataInGame::AsideKey(const std::string& key) {
    return key + "_Unreadable_" + engine::WallClock::LocalNow().ToIsoString();
}

void DataInGame::Awake() { ins = this; }

void DataInGame::Start() {
    LoadDataPriceCurrent();
    LoadDataBox();
    LoadDataShelvesByJson();
    LoadDataGarbage();
    LoadDataBoxReward();
}

void DataInGame::LoadDataPriceCurrent() {
    GameController* gc = GameController::ins;
    auto* catalogue = gc ? gc->dataPriceGoods.get() : nullptr;
    bool absent = false;
    auto stored = Read<DataPriceCurrent>(kKeyPriceCurrent, absent);
    if (absent) {
        if (!catalogue) return;
        for (const auto& row : catalogue->priceGoods)
            if (row.priceMarket) AddDataPriceCurrent(row.goodsType, row.priceMarket->priceCurrent);
        return;
    }
    if (!stored) return; // unreadable: the catalogue's prices stand, the text is kept aside
    dataPriceCurrent = std::move(*stored);
    if (!catalogue) return;
    for (auto& row : catalogue->priceGoods) {
        if (!row.priceMarket) continue;
        auto& list = dataPriceCurrent.priceCurrents;
        auto it = std::find_if(list.begin(), list.end(), [&](const PriceCurrent& p) { return p.goodsType == row.goodsType; });
        if (it != list.end()) row.priceMarket->priceCurrent = it->priceCurrent;
    }
}

void DataInGame::LoadDataBox() {
    bool absent = false;
    auto stored = Read<DataControllerBox>(nameDataBox, absent);
    if (!stored) return;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listBoxPref.size() : 0;
    bool asideDone = false;
    dataControllerBox.sumIndexBox = stored->sumIndexBox;
    dataControllerBox.dataBoxes.clear();
    for (auto& record : stored->dataBoxes) {
        if (!record) continue;
        if (!InRange(record->indexGoods, templates)) {
            SetAsideOnce(nameDataBox, asideDone);
            engine::Log::Error(engine::Str("DataInGame: box ", record->index, " names box template ", record->indexGoods,
                                           " of ", templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetBox(record->indexGoods);
        Box* box = obj ? obj->GetComponent<Box>() : nullptr;
        if (!box) {
            engine::Log::Error(engine::Str("DataInGame: box template ", record->indexGoods, " gave no box"));
            continue;
        }
        dataControllerBox.dataBoxes.push_back(record);
        box->dataBox = record;
        Place(obj, transform(), record->pos, record->rot);
        obj->SetActive(true);
        box->ResetOpenBox();
        box->AddGoods();
        box->ActiveVfxBox(record->indexBoxRW != 0);
    }
}

void DataInGame::LoadDataShelvesByJson() {
    bool absent = false;
    auto stored = Read<DataControlerShelves>(nameDataShelves, absent);
    if (absent) {
        LoadDataShelvesStart();
        return;
    }
    if (!stored) return;
    dataControlerShelves = std::move(*stored);
    LoadDataShelves();
}

void DataInGame::LoadDataShelvesStart() {
    auto rack = [](int indexGoods, int max, int current, int happiness, GoodsType type) {
        auto r = std::make_shared<DataRack>();
        r->indexGoods = indexGoods;
        r->quantityMax = max;
        r->quantityCurrent = current;
        r->idPetHappiness = happiness;
        r->goodsType = type;
        return r;
    };
    auto first = std::make_shared<DataShelves>();
    first->index = 1;
    first->indexShelves = 5;
    first->pos = {5.285f, -0.153f, 4.5f};
    first->rot = {0.0f, 180.0f, 0.0f};
    first->dataRacks = {rack(38, 1, 1, 90, GoodsType::Capybara), rack(39, 1, 1, 90, GoodsType::Chihuahua)};
    auto second = std::make_shared<DataShelves>();
    second->index = 2;
    second->indexShelves = 5;
    second->pos = {7.7f, -0.153f, 4.5f};
    second->rot = {0.0f, 180.0f, 0.0f};
    second->dataRacks = {std::make_shared<DataRack>(), std::make_shared<DataRack>()};
    dataControlerShelves.dataShelves = {first, second};
    dataControlerShelves.sumIndexShelves = 2;

    // The layout goes into the store before the starter box is saved, so the box's own flush
    // writes both at once: a quit at any moment leaves either neither or both.
    engine::PlayerPrefs::SetString(nameDataShelves, engine::JsonUtility::ToJson(dataControlerShelves, true));
    if (GameController* gc = GameController::ins) gc->SpawnBox(GameController::IdSpawnBox(GoodsType::Capybara), 0);
    LoadDataShelves();
    SaveDataShelves();
}

void DataInGame::LoadDataShelves() {
    GameController* gc = GameController::ins;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listShelves.size() : 0;
    bool asideDone = false;
    auto& list = dataControlerShelves.dataShelves;
    std::vector<std::shared_ptr<DataShelves>> kept;
    for (auto& record : list) {
        if (!record) continue;
        if (!InRange(record->indexShelves, templates)) {
            SetAsideOnce(nameDataShelves, asideDone);
            engine::Log::Error(engine::Str("DataInGame: fixture ", record->index, " names fixture template ",
                                           record->indexShelves, " of ", templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetShelves(record->indexShelves);
        Shelves* shelves = obj ? obj->GetComponent<Shelves>() : nullptr;
        if (!shelves) {
            engine::Log::Error(engine::Str("DataInGame: fixture template ", record->indexShelves, " gave no fixture"));
            continue;
        }
        kept.push_back(record);
        if (gc) gc->listShelves.emplace_back(shelves);
        Place(obj, transform(), record->pos, record->rot);
        obj->SetActive(true);
        shelves->LoadDataShelves();
        shelves->dataShelves = record;
        // A record with fewer racks than its fixture gets empty ones, so every rack saves.
        if (record->dataRacks.size() < shelves->listRack.size()) record->dataRacks.resize(shelves->listRack.size());
        for (std::size_t i = 0; i < shelves->listRack.size(); ++i) {
            Rack* rack = shelves->listRack[i].Get();
            if (!rack) continue;
            if (!record->dataRacks[i]) record->dataRacks[i] = std::make_shared<DataRack>();
            rack->dataRack = record->dataRacks[i];
            rack->SpawnGoods(rack->dataRack->idPetHappiness, rack->dataRack->quantityExcrement);
            if (gc) gc->listRack.emplace_back(rack);
        }
    }
    list = std::move(kept);
}

void DataInGame::LoadDataGarbage() {
    bool absent = false;
    auto stored = Read<DataControllerGarbage>(nameDataGarbage, absent);
    if (!stored) return;
    GameController* gc = GameController::ins;
    PoolingObj* pool = PoolingObj::ins;
    std::size_t templates = pool ? pool->listGarbage.size() : 0;
    bool asideDone = false;
    dataControllerGarbage.dataGarbages.clear();
    int loaded = 0;
    for (auto& record : stored->dataGarbages) {
        if (!record) continue;
        if (!InRange(record->idGarbage, templates)) {
            SetAsideOnce(nameDataGarbage, asideDone);
            engine::Log::Error(engine::Str("DataInGame: a garbage pile names template ", record->idGarbage, " of ",
                                           templates, "; it is left out"));
            continue;
        }
        engine::GameObject* obj = pool->GetGarbage(record->idGarbage);
        Garbage* pile = obj ? obj->GetComponent<Garbage>() : nullptr;
        if (!pile) continue;
        dataControllerGarbage.dataGarbages.push_back(record);
        obj->transform()->SetParent(transform(), true);
        obj->transform()->SetPosition(record->pos);
        obj->SetActive(true);
        if (gc) gc->listGarbage.emplace_back(pile);
        pile->dataGarbage = record;
        pile->LoadData();
        ++loaded;
    }
    // Not floored: cleaning a pile later raises the cap back by one.
    if (gc) gc->numberNPCMax -= loaded;
}

void DataInGame::LoadDataBoxReward() {
    bool absent = false;
    auto stored = Read<ListDataBoxReward>(nameDataBoxReward, absent);
    if (!stored) return;
    // The stored list is ours from now on: a crate saved later must not overwrite the others.
    listDataBoxReward = std::move(*stored);
    GameController* gc = GameController::ins;
    engine::GameObject* tmpl = gc ? gc->boxRewardPref.Get() : nullptr;
    for (const auto& record : listDataBoxReward.dataBoxRewards) {
        if (record.idADS == 0) continue;
        if (!tmpl) {
            engine::Log::Warning("DataInGame: a reward crate waits but the scene has no crate template");
            break;
        }
        engine::GameObject* obj = engine::Instantiate(tmpl, record.pos, engine::Quaternion(1.0f, 0.0f, 0.0f, 0.0f));
        if (auto* crate = obj->GetComponent<BoxReward>()) crate->Restore(record);
    }
}

void DataInGame::OnDestroy() {
    if (ins == this) ins = nullptr;
}

void DataInGame::AddDataBox(const std::shared_ptr<DataBox>& d) {
    auto& list = dataControllerBox.dataBoxes;
    if (d && std::none_of(list.begin(), list.end(), [&](const auto& b) { return b && b->index == d->index; }))
        list.push_back(d);
    SaveDataBox();
}

void DataInGame::SaveDataBox() { Store(nameDataBox, dataControllerBox); }

void DataInGame::AddDataShelves(const std::shared_ptr<DataShelves>& d) {
    auto& list = dataControlerShelves.dataShelves;
    if (d && std::none_of(list.begin(), list.end(), [&](const auto& s) { return s && s->index == d->index; })) {
        dataControlerShelves.sumIndexShelves += 1;
        list.push_back(d);
    }
    SaveDataShelves();
}

void DataInGame::SaveDataShelves() { Store(nameDataShelves, dataControlerShelves); }

void DataInGame::AddDataGarbage(const std::shared_ptr<DataGarbage>& d) {
    if (d) dataControllerGarbage.dataGarbages.push_back(d);
    SaveDataGarbage();
}

void DataInGame::SaveDataGarbage() { Store(nameDataGarbage, dataControllerGarbage); }

void DataInGame::AddDataProductPurchased(GoodsType g, float price) {
    dataProductPurchased.dataProducts.push_back({g, price});
    SaveDataProductPurchased();
}

void DataInGame::RemoveProductPurchased(GoodsType g) {
    auto& list = dataProductPurchased.dataProducts;
    auto it = std::find_if(list.begin(), list.end(), [g](const auto& p) { return p.goodsType == g; });
    if (it != list.end()) list.erase(it);
    SaveDataProductPurchased();
}

void DataInGame::SaveDataProductPurchased() { Store(kKeyProductPurchased, dataProductPurchased); }

void DataInGame::AddDataPriceCurrent(GoodsType g, float price) {
    auto& list = dataPriceCurrent.priceCurrents;
    auto it = std::find_if(list.begin(), list.end(), [g](const auto& p) { return p.goodsType == g; });
    if (it != list.end()) {
        it->goodsType = g;
        it->priceCurrent = price;
    } else {
        list.push_back({g, price});
    }
    SaveDataPriceCurrent();
}

void DataInGame::SaveDataPriceCurrent() { Store(kKeyPriceCurrent, dataPriceCurrent); }

void DataInGame::AddDataBoxReward(const DataBoxReward& d) {
    auto& list = listDataBoxReward.dataBoxRewards;
    if (std::none_of(list.begin(), list.end(), [&](const DataBoxReward& r) { return r.id == d.id; })) list.push_back(d);
    SaveDataBoxReward();
}

void DataInGame::SaveDataBoxReward() { Store(nameDataBoxReward, listDataBoxReward); }

void DataInGame::LoadDataProductPurchased() {
    std::string text = engine::PlayerPrefs::GetString(kKeyProductPurchased, "");
    if (text.empty()) return;
    auto stored = engine::JsonUtility::FromJson<ListDataProductPurchased>(text);
    if (!stored) {
        engine::Log::Warning("DataInGame: the stored unpaid goods are unreadable; no credit given");
        return;
    }
    if (stored->dataProducts.empty()) return;
    float sum = 0.0f;
    for (const auto& p : stored->dataProducts) sum += p.price;
    if (GameController::ins) GameController::ins->UpdateMoney(sum);
    dataProductPurchased.dataProducts.clear();
    SaveDataProductPurchased();
}

} // namespace Tovanix
