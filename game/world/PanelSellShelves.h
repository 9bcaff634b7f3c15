#pragma once
// The popup that sells the carried fixture back for half its import price. Goods and pets on
// it are lost without payment.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Tween.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Tovanix {

class Shelves;

class PanelSellShelves : public engine::Component {
    ENGINE_COMPONENT(PanelSellShelves)

    static constexpr float kOpenSeconds = 0.35f;
    static constexpr float kPulseSeconds = 0.5f;
    static constexpr float kPulseLow = 0.75f;

    engine::Ref<engine::GameObject> img; // the body, scaled in on opening
    engine::Ref<engine::Button> btnSell;
    engine::Ref<engine::Button> btnExit;
    engine::Ref<engine::Text> txtPriceSell;
    engine::Ref<engine::GameObject> objScale; // pulses while shown
    float priceSell = 0.0f;
    engine::Ref<Shelves> shelves;

    // Shown first by the caller; takes the player's input until it closes.
    void OpenPanel(Shelves* shelves);
    void OnClickExit();
    void OnClickSell();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::TweenHandle pulse_;
};

} // namespace Tovanix
