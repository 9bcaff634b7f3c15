#include "game/ui/PanelHireCashier.h"

#include "engine/GameObject.h"
#include "game/ui/Tutorial.h"
#include "game/world/GameController.h"

namespace Tovanix {

void PanelHireCashier::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnNoThanks.Get()) b->onClick().AddListener([this] { OnClickNoThanks(); });
}

void PanelHireCashier::ActivePanel() {
    OpenPanel();
    GameController::ShowBannerAd();
}

void PanelHireCashier::OnClickNoThanks() {
    if (Tutorial* tut = Tutorial::Current(); tut && tut->idCacheTut != 0) tut->SetActivePanelTut(tut->idCacheTut);
    gameObject()->SetActive(false);
    GameController::HideBannerAd();
}

} // namespace Tovanix
