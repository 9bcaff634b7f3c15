/*
 * Trades a watched rewarded video for a hire. Both offer buttons go through WithVideo, which takes
 * the placement name and the hire to run; a rewarded answer does the hire and then closes through
 * OnClickNoThanks. The object's active state doubles as the mark of an unanswered offer, so
 * closing has to deactivate it.
 */
#include "game/ui/PanelHireCashier.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "game/people/BtnStaff.h"
#include "game/services/AdsController.h"
#include "game/ui/Tutorial.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"

namespace Tovanix {

void PanelHireCashier::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnNoThanks.Get()) b->onClick().AddListener([this] { OnClickNoThanks(); });
    if (engine::Button* b = btnHireCashierADS.Get()) b->onClick().AddListener([this] { OnClickHireCashierADS(); });
    if (engine::Button* b = btnHireCleanerADS.Get()) b->onClick().AddListener([this] { OnClickCleanerADS(); });
}

void PanelHireCashier::ActivePanel() {
    OpenPanel();
    GameController::ShowBannerAd();
}

void PanelHireCashier::OnClickHireCashierADS() {
    WithVideo(kVideoCashier, [] { BtnStaff::HireCashier(1, 0); });
}

void PanelHireCashier::OnClickCleanerADS() {
    WithVideo(kVideoCleaner, [] { BtnStaff::HireCleaner(0, 1); });
}

void PanelHireCashier::WithVideo(const char* placement, void (*hire)()) {
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning(std::string("Morning offer: no ads service for the \"") + placement + "\" video");
        return;
    }
    // The answer can come long after this call has returned, so the callback holds a Ref it can
    // test instead of a bare this.
    engine::Ref<PanelHireCashier> self(this);
    ads->ShowRewardedVideo(
        [self, hire](bool rewarded) {
            // Answered already (a second tap while the first video played): one hire only.
            if (!rewarded || !self || !self->gameObject()->activeSelf()) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            hire();
            // Closing makes activeSelf false, which is what turns away a later answer at the test
            // above.
            self->OnClickNoThanks();
        },
        {}, placement);
}

void PanelHireCashier::OnClickNoThanks() {
    // An idCacheTut of 0 means no message is waiting to be restored.
    if (Tutorial* tut = Tutorial::Current(); tut && tut->idCacheTut != 0) tut->SetActivePanelTut(tut->idCacheTut);
    gameObject()->SetActive(false);
    GameController::HideBannerAd();
}

} // namespace Tovanix
