#pragma once
// One slot of the gift popup: draws what its gift id stands for and shows it, or hides itself
// when there is nothing to give (id 0, no product or pet to draw, no catalogue entry).
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>
#include <string>

namespace Tovanix {

class SlotGift : public engine::Component {
    ENGINE_COMPONENT(SlotGift)

    // Gift ids.
    static constexpr int kNone = 0;
    static constexpr int kSingleFixture = 1;
    static constexpr int kDoubleFixture = 2;
    static constexpr int kProduct = 3;
    static constexpr int kPet = 4;
    static constexpr int kEnergy = 5;
    static constexpr int kMoney = 6;

    static constexpr float kGoodsIconScale = 0.75f;
    static constexpr float kCurrencyIconScale = 0.35f;

    int quantity = 0;
    int idGift = 0;
    GoodsType goodsType = GoodsType::Null; // ids 1 to 4
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtNumber;
    std::shared_ptr<DataPriceMarket> dataPriceMarket; // the catalogue entry of goodsType

    // Draws this slot's gift from idGift; the sprites are the popup's money and energy icons.
    // False (the slot hidden) when it gives nothing.
    bool LoadData(const std::string& sprMoney, const std::string& sprEnergy);
    // Whether the slot shows a gift that a claim hands out.
    bool gives() const;

private:
    GoodsType DrawGoodsType() const;
    void SetIcon(const std::string& sprite, float scale);
    void Hide();
};

} // namespace Tovanix
