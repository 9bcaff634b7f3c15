#pragma once
// The price panel: sets the selling price of one goods type, for every rack of the type at once.
// At or below the market price pricing is free; above it costs up to 10 energy, charged on Set.
//
// Amounts are compared in whole cents, so a price a float cannot hold exactly (10.01) costs what
// the player reads on screen.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/world/DataPriceMarket.h"
#include "game/world/GoodsType.h"

#include <memory>

namespace Tovanix {

class Rack;

class PanelChangePrice : public engine::Component {
    ENGINE_COMPONENT(PanelChangePrice)

    static constexpr float kOpenSeconds = 0.35f;
    static constexpr int kMaxEnergy = 10;
    static constexpr int kToastNoEnergy = 16;

    engine::Ref<Rack> rackHit; // the rack it was opened for
    engine::Ref<engine::Image> img; // the body, scaled in on opening
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Button> btnExit;
    engine::Ref<engine::Text> txtNameItems;
    engine::Ref<engine::Text> txtCost;
    engine::Ref<engine::Text> txtProfit;
    engine::Ref<engine::Text> txtPrice;
    engine::Ref<engine::Text> txtMarketPrice;
    engine::Ref<engine::Text> txtEnergy;
    engine::Ref<engine::Button> btnSetPrice;
    engine::Ref<engine::Button> btnMinus;
    engine::Ref<engine::Button> btnPlus;
    engine::Ref<engine::Slider> slider;
    engine::Vector4 colorRed{0.93f, 0.30f, 0.25f, 1.0f};
    engine::Vector4 colorGreen{0.35f, 0.85f, 0.40f, 1.0f};
    int countSliderMax = 0;
    int countSlideCurrent = 0;
    // The panel's copy of the entry, in dollars; priceCurrent is the price being chosen.
    float UnitPrice = 0.0f;
    float marketPrice = 0.0f;
    float priceCurrent = 0.0f;
    float priceMin = 0.0f;
    float priceMax = 0.0f;
    int energy = 0; // what the chosen price costs, 0 to 10

    // What the panel prices, fixed when it opens: a customer may empty the rack meanwhile.
    GoodsType goodsType = GoodsType::Null;
    std::shared_ptr<DataPriceMarket> entry;

    // The energy a price costs: 0 at or below the market price (or when the band above it is
    // empty), else one per tenth of the band started, at most 10. All in whole cents.
    static int EnergyFor(float price, float market, float max);

    // Opens the panel for a rack holding one unit or more of a catalogued type; false (logged)
    // and nothing changes otherwise, or while the panel is already open.
    bool Open(Rack* rack);
    bool isOpen() const { return gameObject()->activeSelf(); }

    void OpenPanel();
    void LoadSlider(float x);
    void OnClickMinus();
    void OnClickPlus();
    void OnClickSetPrice();
    void OnClickExit();
    void LoadDataPriceInRack(float priceCurrent, float UnitPrice, float marketPrice);
    void SetEnergy();
    void AddRack(Rack* r);

    void Awake() override;
    void OnEnable() override;

private:
    void Close();
    void StepPrice(int cents);
    bool configuring_ = false; // the slider is being set up: its events are not the player's
};

} // namespace Tovanix
