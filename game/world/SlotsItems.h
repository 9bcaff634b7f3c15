#pragma once
// One catalogue tile: a goods type, its price and the number of boxes (1 to 10) to put into the
// cart. Product and pet tiles start locked until a licence lists their type; fixture tiles never lock.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

class Product_Pets_Furniture;

class SlotsItems : public engine::Component {
    ENGINE_COMPONENT(SlotsItems)

    static constexpr int kMaxQuantity = 10;

    int indexBtn = 0;
    GoodsType goodsType = GoodsType::Null;
    std::shared_ptr<DataPriceMarket> dataPrice; // null until AddData finds the catalogue row
    int quantity = 1;
    engine::Ref<Product_Pets_Furniture> product;
    bool isUnlock = true; // the tile's own licence state, restored after the tutorial's locks

    engine::Ref<engine::Text> txtNameItems;
    engine::Ref<engine::Text> txtNumberSlot;
    engine::Ref<engine::Text> txtUnitPrice;
    engine::Ref<engine::Text> txtQuantity;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtLicenses;
    engine::Ref<engine::Button> btnPrice; // adds to the cart
    engine::Ref<engine::Button> btnMinus;
    engine::Ref<engine::Button> btnPlus;
    engine::Ref<engine::Image> imgType; // shelf-family badge
    engine::Ref<engine::Image> imgIcon;

    // Takes the catalogue entry of `type` (the last row of it wins); false, logged, when the
    // catalogue has none, and the tile then shows nothing.
    bool AddData(GoodsType type);
    void LoadData();
    void LockBtn();
    void UnlockBtn();
    void SetPrice();
    void ResetQuantity();
    void OnClickPlus();
    void OnClickMinus();
    void OnClickBuy();
    // The tutorial's button locks for steps 16 to 27; at other steps the tile's own state.
    void ApplyTutorialLock();

    void Start() override;
    void OnEnable() override;

private:
    void SetButtons(bool minusPlus, bool price);
};

} // namespace Tovanix
