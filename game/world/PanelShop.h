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

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The lists as the owned licences make them, for a saved text that cannot be read.
    void RebuildFromOwnedLicenses();
};

} // namespace Tovanix
