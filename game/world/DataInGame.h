#pragma once
// The saved picture of the store's floor: boxes, fixtures with their racks, garbage piles, reward
// crates, selling prices and the goods customers carry unpaid. Each list is one record kept in
// memory and stored as JSON text under its own key; every change is saved and flushed at once.
// When the scene starts the lists are read back and the floor is rebuilt from the pool.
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

    // The start step, after the hub's: prices, boxes, fixtures, garbage, reward crates.
    void LoadDataPriceCurrent();
    void LoadDataBox();
    void LoadDataShelvesByJson();
    void LoadDataShelves();
    // The first-run floor: two starter cages, the first holding the capybara and the chihuahua.
    void LoadDataShelvesStart();
    void LoadDataGarbage();
    void LoadDataBoxReward();

    // A stored text that cannot be used is kept under this key (with the time it was set
    // aside) so that nothing the player had is lost with it.
    static std::string AsideKey(const std::string& key);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace Tovanix
