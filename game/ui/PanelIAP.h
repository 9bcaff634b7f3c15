#pragma once
// The catalogue's reward page (tab 3; the HUD's plus buttons open it): fourteen slots that hand
// out money or energy, and the remove-ads button. The cooldowns of its two free slots are counted
// by PanelShop, which runs while the page is hidden.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"

#include <optional>
#include <string>
#include <vector>

namespace Tovanix {

class SlotIAP;

class PanelIAP final : public engine::Component {
    ENGINE_COMPONENT(PanelIAP)

    static constexpr const char* kOwned = "Owned";

    std::string spr_green;  // free slots' background
    std::string spr_purple; // money packs'
    std::string spr_orange; // energy packs'
    std::string spr_Gray;   // a free slot's button while cooling down
    std::string spr_Blue;   // and while it can be claimed
    std::vector<int> listMoney;         // per slot: the amount shown (and granted by the packs)
    std::vector<std::string> listIcon;  // per slot: its icon
    std::vector<engine::Ref<SlotIAP>> slotIAPs; // the fourteen slots in order
    engine::Ref<engine::Button> btnRemoveADS;   // its first child holds its label

    // The slot's main label for `amount` ("Free money", "$" + amount, or the energy amount),
    // with the leading blanks that place it beside the icon.
    static std::string SlotText(int slot, int amount);
    // The amount listed for the slot; nullopt (logged) when the list is too short for it.
    std::optional<int> Amount(int slot) const;
    SlotIAP* Slot(int slot) const;

    void LoadData();
    void ScaleBtnRemoveADS();
    // With ads removed the button cannot be pressed and reads "Owned".
    void SetActiveBtnRemoveAds();
    // Opens the remove-ads offer.
    void OnClickRemoveADS();

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
};

} // namespace Tovanix
