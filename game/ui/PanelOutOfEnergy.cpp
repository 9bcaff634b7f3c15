#include "game/ui/PanelOutOfEnergy.h"

#include "engine/Log.h"
#include "game/ui/UIInGame.h"

namespace Tovanix {

void PanelOutOfEnergy::Awake() {
    PopupPanel::Awake();
    Wire(btnBuy, &PanelOutOfEnergy::OnClickBtnBuy);
}

void PanelOutOfEnergy::OnClickBtnBuy() {
    // Closed first: closing hands the world's input back, and the reward page takes it again.
    Hide();
    if (UIInGame* hud = UIInGame::ins) hud->OnClickShowPanelIAP();
    else engine::Log::Warning("offer: no HUD to open the reward page from");
}

} // namespace Tovanix
