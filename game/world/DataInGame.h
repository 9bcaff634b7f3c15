#pragma once
// The saved picture of the store's floor: boxes, fixtures with their racks, garbage piles, reward
// crates, selling prices and the goods customers carry unpaid. Each list is one record kept in
// memory and stored as JSON text under its own key; every change is saved and flushed at once.
// For now: the lists, their add and save operations and the start-up credit for unpaid goods.
#include "engine/Component.h"
#include "game/world/DataControlerShelves.h"
#include "game/world/DataControllerBox.h"
#include "game/world/DataControllerGarbage.h"
#include "game/world/DataPriceCurrent.h"
#include "game/world/GoodsType.h"
#include "game/world/ListDataBoxReward.h"
#include "game/world/ListDataProductPurchased.h"

#include <memory>
#include <string>

namespace Tovanix {

class DataInGame : public engine::Component {
    ENGINE_COMPONENT(DataInGame)

    // Set at creation, cleared when this component is destroyed.
    static inline DataInGame* ins = nullptr;

    DataControllerBox dataControllerBox;
    DataControlerShelves dataControlerShelves;
    DataControllerGarbage dataControllerGarbage;
    ListDataProductPurchased dataProductPurchased;
    DataPriceCurrent dataPriceCurrent;
    ListDataBoxReward listDataBoxReward;
    std::string nameDataBox = "SaveDataBox";
    std::string nameDataShelves = "SaveDataShelves";
    std::string nameDataGarbage = "SaveDataGarbage";
    std::string nameDataBoxReward = "SaveDataBoxReward";

    static constexpr const char* kKeyProductPurchased = "SaveProductPurchased";
    static constexpr const char* kKeyPriceCurrent = "SavePriceCurrent";

    // Appends unless a record with the same index is listed; saves either way.
    void AddDataBox(const std::shared_ptr<DataBox>& d);
    void SaveDataBox();
    // A new index is counted and appended; a listed one only saves.
    void AddDataShelves(const std::shared_ptr<DataShelves>& d);
    void SaveDataShelves();
    void AddDataGarbage(const std::shared_ptr<DataGarbage>& d);
    void SaveDataGarbage();
    void AddDataProductPurchased(GoodsType g, float price);
    // Removes the first record of `g`, if any; saves either way.
    void RemoveProductPurchased(GoodsType g);
    void SaveDataProductPurchased();
    void AddDataPriceCurrent(GoodsType g, float price);
    void SaveDataPriceCurrent();
    // Appends unless a record with the same id is listed; saves either way.
    void AddDataBoxReward(const DataBoxReward& d);
    void SaveDataBoxReward();

    // Goods carried unpaid when the game closed are paid for now: one credit of their sum.
    void LoadDataProductPurchased();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace Tovanix
