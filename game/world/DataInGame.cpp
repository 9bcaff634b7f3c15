#include "game/world/DataInGame.h"

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "game/world/GameController.h"

#include <algorithm>

namespace Tovanix {

namespace {

template <class T>
void Store(const std::string& key, const T& record) {
    engine::PlayerPrefs::SetString(key, engine::JsonUtility::ToJson(record, true));
    engine::PlayerPrefs::Save();
}

} // namespace

void DataInGame::Awake() { ins = this; }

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
