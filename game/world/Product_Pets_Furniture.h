#pragma once
// The catalogue pages (products, pets, fixtures) and the cart: the rows, their total, the 20 %
// coupon bought with a rewarded video, and the purchase that queues one delivery per box.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/world/GoodsType.h"
#include "game/world/InventoryShop.h"

#include <string>
#include <vector>

namespace Tovanix {

class SlotsItems;
class BtnWaitingBuyGoods;
class BtnSelectGoodType;

class Product_Pets_Furniture : public engine::Component {
    ENGINE_COMPONENT(Product_Pets_Furniture)

    static constexpr float kCoupon = 0.2f;

    // Set at creation, cleared when the component is destroyed.
    static inline Product_Pets_Furniture* ins = nullptr;

    std::vector<GoodsType> listGoodsTypesProduct; // not read
    std::vector<GoodsType> listGoodsTypesPet;     // not read
    std::vector<GoodsType> listGoodsTypesFurniture;

    std::vector<engine::Ref<SlotsItems>> listSlotsItems;
    std::vector<engine::Ref<BtnWaitingBuyGoods>> listWaitingBuyGoods; // in the order added
    std::vector<InventoryShop> inventoryShops;                       // one per goods type in the cart

    std::vector<engine::Ref<BtnSelectGoodType>> listBtnSelectGoodTypes;
    std::vector<engine::Ref<engine::GameObject>> listObjPage;

    engine::Ref<engine::GameObject> slotsItemsPref;
    engine::Ref<engine::GameObject> btnWaitingBuyGoodsPref;
    engine::Ref<engine::Transform> page_Cart;
    engine::Ref<engine::Transform> page_Product;
    engine::Ref<engine::Transform> page_Pet;
    engine::Ref<engine::Transform> page_Furniture;

    engine::Ref<engine::Text> txtTotalMonetBought;
    engine::Ref<engine::Text> txtBeforeCoupon;
    engine::Ref<engine::Text> txtAfterCoupon;
    std::string sprDry;    // badge of dry racks and cages
    std::string sprFridge; // badge of fridges
    float totalBuy = 0.0f;
    engine::Ref<engine::Button> btnClear;
    engine::Ref<engine::Button> btnBuy;
    engine::Ref<engine::Button> btnCoupon;

    // `ins`, or the panel's own when this one has not been shown yet.
    static Product_Pets_Furniture* Current();

    void OnClickBtnSelectGoodType(int id);
    void SpawnWaitingBuyGoods(SlotsItems* tile);
    void AddItemSlotWaitingBuyGoods(GoodsType goodsType, int quantity, SlotsItems* tile);
    void RemoveItemSlotWaitingBuyGoods(int delta, BtnWaitingBuyGoods* row);
    void TotalMoneyBought();
    void OnClickClear(bool isTut);
    void ClearData();
    void OnClickBuy();
    void Buy();
    void OnClickCoupon();
    // One unlocked tile per listed type under `parent`.
    void LoadDataSlotItems(const std::vector<GoodsType>& types, engine::Transform* parent);
    void ResetSlot();
    void SpawnSlot();

    // A tile of `type` under `parent`, filled from the catalogue and listed; null, logged, when
    // there is no template or no catalogue row of the type.
    SlotsItems* MakeSlot(GoodsType type, engine::Transform* parent);
    // The cart entry of a type; null when the type is not in the cart.
    InventoryShop* Entry(GoodsType type);
    float CouponTotal() const { return totalBuy - totalBuy * kCoupon; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
};

} // namespace Tovanix
