/*
 * Keeps the offer's button in step with the ads-removed flag in Config. Opening and buying both go
 * through SetActiveBtnRemoveAds, which does nothing until that flag is set. Start begins the
 * button's pulse, and it ends either there or in OnDestroy.
 */
#include "game/ui/PanelRemoveADS.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/services/Config.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameExtension.h"

namespace Tovanix {

void PanelRemoveADS::Awake() {
    PopupPanel::Awake();
    Wire(btnBuy, &PanelRemoveADS::OnClickBuy);
}

void PanelRemoveADS::Start() {
    engine::Button* b = btnBuy.Get();
    // The flag is checked here too, or a button already switched off by OpenPanel would start
    // pulsing again.
    if (b && !Config::GetRemoveAd()) GameExtension::DoScaleObj(b->transform(), 0.9f, 1.0f, 1.0f);
}

void PanelRemoveADS::OnDestroy() {
    if (engine::Button* b = btnBuy.Get()) engine::Tweens::KillTweensOf(b->transform());
}

void PanelRemoveADS::OpenPanel() {
    PopupPanel::OpenPanel();
    SetActiveBtnRemoveAds();
}

void PanelRemoveADS::SetActiveBtnRemoveAds() {
    if (!Config::GetRemoveAd()) return;
    if (engine::Button* b = btnBuy.Get()) {
        b->SetInteractable(false);
        // A still button says it is done with.
        engine::Tweens::KillTweensOf(b->transform());
        b->transform()->SetLocalScale(engine::Vector3(1.0f));
    }
}

void PanelRemoveADS::OnClickBuy() {
    if (Config::GetRemoveAd()) return;
    // The flag has to be set before the call below, because SetActiveBtnRemoveAds returns early
    // while Config still reports the ads as present.
    Config::SetRemoveAd();
    engine::Log::Info("offer: the ads are removed");
    SetActiveBtnRemoveAds();
    UIInGame* hud = UIInGame::ins;
    if (PanelIAP* page = hud ? hud->panelIAP.Get() : nullptr) page->SetActiveBtnRemoveAds();
    Hide();
}

void PanelRemoveADS::OnClickExit() {
    if (UIInGame* hud = UIInGame::ins) hud->OpenPackMoney_Energy();
    Hide();
}

} // namespace Tovanix
