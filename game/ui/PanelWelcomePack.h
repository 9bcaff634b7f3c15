#pragma once
// The welcome-back offer after a gap of days: money and energy together, taken at once.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelWelcomePack final : public PopupPanel {
    ENGINE_COMPONENT(PanelWelcomePack)

    engine::Ref<engine::Button> btnBuy;
    int money = 0;
    int energy = 0;
    engine::Ref<engine::Text> txtMoney;
    engine::Ref<engine::Text> txtEnergy;

    void OpenPanel() override;
    void OnClickBuy();

    void Awake() override;
};

} // namespace Tovanix
