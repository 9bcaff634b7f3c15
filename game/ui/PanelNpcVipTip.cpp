/*
 * Offers a tip for a rewarded video and holds the guest until the player answers. AddData sets the
 * guest and the tip, enabling the object plays the pop-in, and both answers finish in
 * OnClickNoThanks, which releases the guest and hides the popup. The npc reference is the shared
 * state: while it is set the tip is open, and a reward that arrives after it is cleared pays
 * nothing.
 */
#include "game/ui/PanelNpcVipTip.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TextFormat.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "game/people/CheckOut.h"
#include "game/people/NPC.h"
#include "game/services/AdsController.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"

#include <cmath>

namespace Tovanix {

std::string PanelNpcVipTip::TipText(float tip) {
    if (std::trunc(tip) == tip) return "$" + engine::FormatWhole(tip);
    return "$" + engine::FormatFixed(tip, 2);
}

void PanelNpcVipTip::Awake() {
    if (engine::Button* b = btnVipAds.Get()) b->onClick().AddListener([this] { OnClickTip(); });
    if (engine::Button* b = btnNoThanks.Get()) b->onClick().AddListener([this] { OnClickNoThanks(); });
}

void PanelNpcVipTip::OnEnable() { OpenPanel(); }

void PanelNpcVipTip::AddData(float bill, NPC* guest) {
    npc = guest;
    // A bill of 12.50 stores 37.5, and this one value is both what the label shows and what a
    // watched video pays.
    totalMoney = bill * 3.0f;
    if (engine::Text* t = txtTotalVip.Get()) t->SetText(TipText(totalMoney));
}

void PanelNpcVipTip::OpenPanel() {
    engine::Image* body = img.Get();
    if (!body) return;
    engine::Transform* t = body->transform();
    engine::Tweens::KillTweensOf(t);
    t->SetLocalScale(engine::Vector3(0.0f));
    engine::Tweens::Scale(t, 1.0f, 0.35f).SetEase(engine::Ease::OutBack);
}

void PanelNpcVipTip::OnClickTip() {
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning("VIP tip: no ads to show a video; the popup stays");
        return;
    }
    engine::Ref<PanelNpcVipTip> self(this);
    ads->ShowRewardedVideo(
        [self](bool rewarded) {
            // The popup may be gone by the time the video ends, so it is looked up again through
            // the Ref.
            PanelNpcVipTip* p = self.Get();
            // A second tap while the first video played asks again: only one tip per guest.
            if (!rewarded || !p || !p->npc) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            if (GameController* gc = GameController::ins) gc->UpdateMoney(p->totalMoney);
            if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->confirmMoney);
            // Comes after the payment because it clears npc, which closes the tip to later
            // answers.
            p->OnClickNoThanks();
        },
        {}, kPlacement);
}

void PanelNpcVipTip::OnClickNoThanks() {
    // The guest is released first, since the next line drops the popup's reference to it.
    if (CheckOut* checkOut = CheckOut::ins) checkOut->ReleaseVipGuest(npc.Get());
    npc = nullptr;
    if (UIInGame* hud = UIInGame::ins)
        if (engine::Button* leave = hud->btnLeaveCheckOut.Get()) leave->gameObject()->SetActive(true);
    gameObject()->SetActive(false);
}

} // namespace Tovanix
