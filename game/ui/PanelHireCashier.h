#pragma once
// The morning hire offer. For now it opens over the HUD and closes again; the hires for a video
// come later.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelHireCashier final : public PopupPanel {
    ENGINE_COMPONENT(PanelHireCashier)

    engine::Ref<engine::Button> btnNoThanks;

    // Shows the offer with the banner; it counts as showing while its object is active.
    void ActivePanel();
    // Closes it; a tutorial message it covered comes back.
    void OnClickNoThanks();

    void Awake() override;
};

} // namespace Tovanix
