/*
 * Writes the pack's amounts into its texts at each opening; buying grants both through PopupPanel
 * and hides the popup.
 */
#include "game/ui/PanelStarterPack.h"

#include <string>

namespace Tovanix {

void PanelStarterPack::Awake() {
    PopupPanel::Awake();
    Wire(btnBuy, &PanelStarterPack::OnClickBuy);
}

void PanelStarterPack::OpenPanel() {
    PopupPanel::OpenPanel();
    SetText(txtMoney, "$" + std::to_string(money));
    SetText(txtEnergy, std::to_string(energy));
}

void PanelStarterPack::OnClickBuy() {
    Grant(money, energy);
    Hide();
}

} // namespace Tovanix
