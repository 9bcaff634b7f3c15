/*
 * A press on a slot either asks for a rewarded video or pays a pack out at once. Pack amounts come
 * from the page, while the free grants use this class's constants. Whether a free slot is cooling
 * down is asked of PanelShop each time: Update uses the answer for the timer and marker, and
 * GrantFree checks it before paying. timeReward is only the copy of the time left that goes to the
 * timer text.
 */
#include "game/ui/SlotIAP.h"

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "game/services/AdsController.h"
#include "game/ui/PanelIAP.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/GameExtension.h"
#include "game/world/MusicController.h"
#include "game/world/PanelShop.h"

#include <optional>
#include <string>

namespace Tovanix {

namespace {

constexpr int kMoneyPacksFirst = 1, kMoneyPacksLast = 6;
// The ranges leave out 7, a free slot: OnClickBtn deals with free slots first, and an index in
// neither range is ignored.
constexpr int kEnergyPacksFirst = 8, kEnergyPacksLast = 13;

void ConfirmSound() {
    if (MusicController* m = MusicController::ins) m->SetSoundInGame(m->confirmMoney);
}

} // namespace

bool SlotIAP::IsFreeSlot(int index) {
    return index == PanelShop::kFreeMoneySlot || index == PanelShop::kFreeEnergySlot;
}

// The page that laid the slot out wins; otherwise the HUD's page is used. Null when neither
// exists, so callers check it.
PanelIAP* SlotIAP::page() const {
    if (PanelIAP* p = panelIAP.Get()) return p;
    return UIInGame::ins ? UIInGame::ins->panelIAP.Get() : nullptr;
}

void SlotIAP::Start() {
    // The listener holds a Ref and looks it up at the press, so a press after the slot is gone
    // does nothing.
    engine::Ref<SlotIAP> self(this);
    if (engine::Button* b = btnIAP.Get())
        b->onClick().AddListener([self] {
            if (SlotIAP* s = self.Get()) s->OnClickBtn();
        });
    LoadTimeReward();
    if (isFree() && imgInfor) GameExtension::DoScaleObj(imgInfor->transform(), 1.0f, 0.85f, 1.0f);
}

void SlotIAP::OnEnable() {
    if (isFree() && !PanelShop::IsRewardCooling(indexSlot)) ActiveBtnFree();
}

void SlotIAP::Update() {
    if (!isFree()) return;
    // Refreshes the timer only while the slot is cooling; the marker below shows exactly when it
    // is not.
    SaveTimeReward();
    if (imgInfor) imgInfor->gameObject()->SetActive(!PanelShop::IsRewardCooling(indexSlot));
}

void SlotIAP::ActiveBtnFree() {
    if (txtTimer) txtTimer->gameObject()->SetActive(false);
    if (objFreeADS) objFreeADS->SetActive(true);
    if (engine::Button* b = btnIAP.Get()) {
        if (PanelIAP* p = page()) b->image()->SetSprite(p->spr_Blue);
        b->image()->SetRaycastTarget(true);
    }
}

void SlotIAP::SaveStatusBtn() {
    engine::PlayerPrefs::SetInt(PanelShop::RewardFlagKey(indexSlot), 1);
    engine::PlayerPrefs::Save();
    if (engine::Button* b = btnIAP.Get()) {
        b->image()->SetRaycastTarget(false);
        if (PanelIAP* p = page()) b->image()->SetSprite(p->spr_Gray);
    }
    if (objFreeADS) objFreeADS->SetActive(false);
    if (txtTimer) txtTimer->gameObject()->SetActive(true);
}

void SlotIAP::AddTime() {
    // Without a shop, timeReward keeps its last value.
    if (!isFree() || !PanelShop::ins) return;
    timeReward = PanelShop::ins->RewardTimeLeft(indexSlot);
}

void SlotIAP::LoadTimeReward() {
    if (!PanelShop::IsRewardCooling(indexSlot)) return;
    AddTime();
    GameExtension::SetTimer(txtTimer.Get(), timeReward);
}

void SlotIAP::SaveTimeReward() { LoadTimeReward(); }

void SlotIAP::OnClickBtn() {
    GameController* gc = GameController::ins;
    if (isFree()) {
        AdsController* ads = AdsController::instance;
        if (!ads) {
            engine::Log::Warning("SlotIAP: no ads service for the free reward");
            return;
        }
        engine::Ref<SlotIAP> self(this);
        // The reward comes later through the callback, when the slot may be gone, hence the Ref; a
        // video that ends unrewarded pays nothing.
        ads->ShowRewardedVideo(
            [self](bool rewarded) {
                if (SlotIAP* s = self.Get(); s && rewarded) s->GrantFree();
            },
            {}, indexSlot == PanelShop::kFreeMoneySlot ? kVideoFreeMoney : kVideoFreeEnergy);
        return;
    }
    const bool money = indexSlot >= kMoneyPacksFirst && indexSlot <= kMoneyPacksLast;
    const bool energy = indexSlot >= kEnergyPacksFirst && indexSlot <= kEnergyPacksLast;
    if (!money && !energy) return;
    PanelIAP* p = page();
    // With no page there is no amount either, so a missing page, an unlisted slot and a missing
    // controller all end in the error below, before anything is paid.
    const std::optional<int> amount = p ? p->Amount(indexSlot) : std::nullopt;
    if (!amount || !gc) {
        engine::Log::Error(engine::Str("SlotIAP: slot ", indexSlot, " has nothing to grant"));
        return;
    }
    if (money) gc->UpdateMoney(float(*amount));
    else gc->UpdateEnergy(*amount);
    ConfirmSound();
}

void SlotIAP::GrantFree() {
    GameController* gc = GameController::ins;
    if (!gc) return;
    // A second completion (or one for a slot claimed meanwhile) must not pay twice.
    if (PanelShop::IsRewardCooling(indexSlot)) {
        engine::Log::Warning(engine::Str("SlotIAP: slot ", indexSlot, " is already cooling down; no second reward"));
        return;
    }
    if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
    {
        // The grant, the flag and the cooldown's first time land together.
        engine::PlayerPrefs::FlushScope flush;
        if (indexSlot == PanelShop::kFreeMoneySlot) gc->UpdateMoney(kFreeMoney);
        else gc->UpdateEnergy(kFreeEnergy);
        // Stores the flag inside the scope, so it is written together with the balance and the
        // cooldown's start.
        SaveStatusBtn();
        if (PanelShop* shop = PanelShop::ins) {
            shop->StartRewardCooldown(indexSlot);
        } else {
            // With no shop to start the cooldown, its start time is stored here under the shop's
            // own key.
            const std::string now = engine::WallClock::LocalNow().ToIsoString();
            engine::PlayerPrefs::SetString(PanelShop::RewardStampKey(indexSlot), now);
        }
    }
    // Read only after the cooldown has started, so that the timer shows the new time left.
    AddTime();
    GameExtension::SetTimer(txtTimer.Get(), timeReward);
    ConfirmSound();
}

} // namespace Tovanix
