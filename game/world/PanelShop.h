#pragma once
// The catalogue window: its tabs (catalogue and cart, licences, rewards), the tiles made from
// the licence rows, which of them the owned licences unlock, and the saved list of orderable
// goods ("SaveDataGoodsProduct_Shop") from which random product rewards are drawn.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/WallClock.h"
#include "engine/ui/Selectable.h"
#include "game/world/DataSaveGoodsInLicenses.h"
#include "game/world/GoodsType.h"

#include <string>
#include <vector>

namespace Tovanix {

class BtnPageInShop;
class Product_Pets_Furniture;
class Licenses_Expansion_Store;

// The panel's fields, apart so the component can copy them and still alias its own list.
struct PanelShopFields {
    std::vector<engine::Ref<BtnPageInShop>> listBtnPageInShops; // position = tab id
    std::vector<engine::Ref<engine::GameObject>> listPageObj;    // the same positions
    engine::Ref<engine::Button> btnExit;
    engine::Ref<engine::Button> btnClear; // not read: the cart's own buttons are on the product
    engine::Ref<engine::Button> btnBuy;   // not read
    std::vector<GoodsType> listGoodsTypesProduct; // only for SpawnSlot and UnlockBtnPet
    std::vector<GoodsType> listGoodsTypesPet;
    DataSaveGoodsInLicenses dataSaveGoodsInLicenses;
    engine::Ref<Product_Pets_Furniture> product;
    engine::Ref<Licenses_Expansion_Store> licenses;
    engine::Ref<engine::GameObject> objPanelShop; // the window that is shown and hidden
    std::vector<GoodsType> listLicenses;    // every type of every goods licence row, in row order
    std::vector<GoodsType> listPetLicenses; // the same for the pet licence rows

    // The two free rewards' cooldowns (counted by the rewards page).
    float timeConfigMoneyIAP = 0.0f;
    float startTimeConfigMoney = 0.0f;
    float timeConfigEnergyIAP = 0.0f;
    float startTimeConfigEnergy = 0.0f;
    engine::DateTime dateTimeMoney;
    engine::DateTime dateTimeEnergy;
};

class PanelShop : public engine::Component, public PanelShopFields {
    ENGINE_COMPONENT(PanelShop)

    static constexpr const char* kSaveKey = "SaveDataGoodsProduct_Shop";
    static constexpr float kFreeRewardCooldown = 300.0f;
    // The reward page's two free slots: money and energy.
    static constexpr int kFreeMoneySlot = 0;
    static constexpr int kFreeEnergySlot = 7;
    // "SlotIAP" + slot: 1 while the slot cools down. "SaveTimeIAPReward" + slot: the local time
    // (ISO-8601) of the last frame its cooldown was counted; present exactly while it cools down.
    static std::string RewardFlagKey(int slot);
    static std::string RewardStampKey(int slot);
    static bool IsRewardCooling(int slot);

    // Set at creation, cleared when the panel is destroyed.
    static inline PanelShop* ins = nullptr;

    PanelShop() = default;
    PanelShop(const PanelShop& other) : engine::Component(other), PanelShopFields(other) {}

    // The orderable products (never pets): the saved record's own list under its older name.
    std::vector<GoodsType>& listLicensesProduct = dataSaveGoodsInLicenses.listLicensesProduct;

    void LoadDataGoodsProduct();
    void SpawnPet_Product();
    void UpdateUnlockSlotGoods();
    void SaveDataGoodsProduct();
    // A random orderable product; Null (logged) when there is none.
    GoodsType SelectGoodsType() const;
    void OnClickBtnPage(int id);
    void EnableLicenses();
    void OnClickExit();
    void UnlockBtnPet();

    // The free rewards' cooldowns. They are counted here, every frame, whether the window is
    // open or not; across a restart only the time the game was closed counts.
    void LoadTimeRewardEnergy();
    void LoadTimeRewardMoney();
    void SaveTimeRewardIAPEnergy();
    void SaveTimeRewardIAPMoney();
    void RemoveDataRewardEnergy();
    void RemoveDataRewardMoney();
    // A claim: the slot's cooldown starts in full, stamped now (the caller holds the flush).
    void StartRewardCooldown(int slot);
    // Seconds left of the slot's cooldown; 0 for a slot that is not cooling or not free.
    float RewardTimeLeft(int slot) const;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    struct RewardClock {
        float* left;
        float* full;
        engine::DateTime* stamp;
    };
    RewardClock ClockOf(int slot);
    void LoadTimeReward(int slot);
    void SaveTimeReward(int slot);
    void RemoveDataReward(int slot);

    // The lists as the owned licences make them, for a saved text that cannot be read.
    void RebuildFromOwnedLicenses();
};

} // namespace Tovanix
