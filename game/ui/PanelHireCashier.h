#pragma once
// The morning hire offer: a cashier or a cleaner for the rest of the day, for a rewarded video.
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class PanelHireCashier final : public PopupPanel {
    ENGINE_COMPONENT(PanelHireCashier)

    static constexpr const char* kVideoCashier = "HireCashierNewDay";
    static constexpr const char* kVideoCleaner = "CleanerNewDay";

    engine::Ref<engine::Button> btnHireCashierADS;
    engine::Ref<engine::Button> btnHireCleanerADS;
    engine::Ref<engine::Button> btnNoThanks;

    // Shows the offer with the banner; it counts as showing while its object is active.
    void ActivePanel();
    // A video that is not watched to the end changes nothing and leaves the offer up.
    void OnClickHireCashierADS();
    void OnClickCleanerADS();
    // Closes it; a tutorial message it covered comes back.
    void OnClickNoThanks();

    void Awake() override;

private:
    void WithVideo(const char* placement, void (*hire)());
};

} // namespace Tovanix
