/*
 * Shows one suitcase's offer and pays it out after a rewarded video. OpenPanel fixes the suitcase
 * and its id, OnClickBuy asks for the video, and the answer pays only if the same opening is still
 * on screen and the suitcase is still active.
 */
#include "game/ui/PanelGiftVali.h"

#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "game/services/AdsController.h"
#include "game/ui/UIInGame.h"
#include "game/ui/valiMoney.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"

namespace Tovanix {

void PanelGiftVali::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnBuy.Get()) b->onClick().AddListener([this] { OnClickBuy(); });
}

void PanelGiftVali::OpenPanel(valiMoney* suitcase) {
    opens_ += 1;
    valiM = suitcase;
    // sum() and the icons go by this copy, so the amount paid later is chosen by the same id as
    // the amount shown.
    idVali = suitcase ? suitcase->idVali : 0;
    PopupPanel::OpenPanel();
    if (auto* icon = objIconVali1.Get()) icon->SetActive(idVali == 0);
    if (auto* icon = objIconVali2.Get()) icon->SetActive(idVali != 0);
    if (auto* t = txtMoney.Get()) t->SetText("$" + std::to_string(sum()));
}

void PanelGiftVali::OnClickBuy() {
    if (!valiM) {
        engine::Log::Warning("suitcase: the offer has no suitcase behind it; nothing to claim");
        return;
    }
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning(engine::Str("suitcase: no ads service for the \"", kVideo, "\" video"));
        return;
    }
    // The answer may outlive the popup, hence the Ref and the opening's number instead of a bare
    // pointer.
    engine::Ref<PanelGiftVali> self(this);
    const int opened = opens_;
    ads->ShowRewardedVideo(
        [self, opened](bool rewarded) {
            PanelGiftVali* panel = self.Get();
            if (!rewarded || !panel || panel->opens_ != opened || !panel->gameObject()->activeInHierarchy()) return;
            valiMoney* suitcase = panel->valiM.Get();
            // Claimed already (a second answer) or gone with the day: no second payment.
            if (!suitcase || !suitcase->gameObject()->activeInHierarchy()) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            if (GameController* gc = GameController::ins) gc->UpdateMoney(float(panel->sum()));
            panel->OnClickExit();
            if (MusicController* music = MusicController::ins) music->SetSoundInGame(music->confirmMoney);
            // Switching the suitcase off is what makes the active test above reject a second
            // answer.
            suitcase->gameObject()->SetActive(false);
            panel->valiM = nullptr;
        },
        {}, kVideo);
}

} // namespace Tovanix
