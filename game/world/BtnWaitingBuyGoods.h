#pragma once
// One cart row: boxes of one goods type at the import price.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

class BtnWaitingBuyGoods : public engine::Component {
    ENGINE_COMPONENT(BtnWaitingBuyGoods)

    int indexBtn = 0;
    GoodsType goodsType = GoodsType::Null;
    std::shared_ptr<DataPriceMarket> dataPrice; // the tile's entry
    int quantity = 0;
    float totalPrice = 0.0f; // importPrice x quantity

    engine::Ref<engine::Text> txtNameItems;
    engine::Ref<engine::Text> txtQuantity;
    engine::Ref<engine::Text> txtSumPrice;
    engine::Ref<engine::Button> btnMinus;
    engine::Ref<engine::Button> btnPlus;

    void UpdatePrice(int quantity);
    void SetPrice();
    void OnClickPlus();
    void OnClickMinus();
    void ResetQuantity();
    // During tutorial steps 16 to 27 the guided rows lose their plus and minus.
    void ApplyTutorialLock();

    void Start() override;
    void OnEnable() override;
};

} // namespace Tovanix
