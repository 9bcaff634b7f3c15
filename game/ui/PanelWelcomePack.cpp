/*
 * Refreshes the money and energy texts whenever it opens; buying hands both amounts to Grant and
 * then hides the popup.
 */
#include "game/ui/PanelWelcomePack.h"

#include <string>

namespace Tovanix {

void PanelWelcomePack::Awake() {
    PopupPanel::Awake();
    Wire(btnBuy, &PanelWelcomePack::OnClickBuy);
}

void PanelWelcomePack::OpenPanel() {
    PopupPanel::OpenPanel();
    SetText(txtMoney, "$" + std::to_string(money));
    SetText(txtEnergy, std::to_string(energy));
}

void PanelWelcomePack::OnClickBuy() {
    Grant(money, energy);
    Hide();
}

} // namespace Tovanix
