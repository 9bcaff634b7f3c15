#pragma once
// The remove-ads offer. Its buy button breathes while it can be taken; once the ads are gone it
// and the reward page's button take no more taps. Leaving it runs the pack check.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelRemoveADS final : public PopupPanel {
    ENGINE_COMPONENT(PanelRemoveADS)

    engine::Ref<engine::Button> btnBuy;

    void OpenPanel() override;
    // With the ads removed the buy button takes no taps.
    void SetActiveBtnRemoveAds();
    void OnClickBuy();
    void OnClickExit() override;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

} // namespace Tovanix
