#pragma once
// The offer at an energy shortage after the first of a run: a way to the reward page.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelOutOfEnergy final : public PopupPanel {
    ENGINE_COMPONENT(PanelOutOfEnergy)

    engine::Ref<engine::Button> btnBuy;

    // Closes and opens the catalogue on its reward page.
    void OnClickBtnBuy();

    void Awake() override;
};

} // namespace Tovanix
