/*
 * Works out from the two employees in GameController which hire to offer, and keeps the answer in
 * status. The texts, the icon and GrantOne all read status, so it must be set before SetTextSlot2
 * runs. Both hire buttons share WithVideo, which runs the chosen grant only after a rewarded video
 * and then closes the panel.
 */
#include "game/ui/PanelStoreEmployee.h"

#include "engine/Log.h"
#include "engine/Random.h"
#include "game/people/BtnStaff.h"
#include "game/people/NPCCleaningStaff.h"
#include "game/people/NPCSalesperson.h"
#include "game/services/AdsController.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"

namespace Tovanix {

namespace {

template <class T>
bool OnDuty(const engine::Ref<T>& employee) {
    // An employee who is on the way home counts as off duty even while the object is still active,
    // so the post can be offered again.
    return employee && employee->gameObject()->activeSelf() && !employee->isGoHome;
}

} // namespace

void PanelStoreEmployee::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnNoThanks.Get()) b->onClick().AddListener([this] { OnClickNoThanks(); });
    if (engine::Button* b = btnHire.Get()) b->onClick().AddListener([this] { OnClickBtnHire(); });
    if (engine::Button* b = btnHireX2.Get()) b->onClick().AddListener([this] { OnClickBtnHireX2(); });
}

void PanelStoreEmployee::ActivePanel() {
    OpenPanel();
    GameController* gc = GameController::ins;
    const bool cashier = gc && OnDuty(gc->npcSalesperson);
    const bool cleaner = gc && OnDuty(gc->npcCleaningStaff);
    if (!(cashier && cleaner)) {
        // The offer is the one who is missing: with only the cleaner on duty status becomes 1, the
        // cashier. Range leaves out its upper bound, so with neither on duty the draw gives 1 or
        // 2.
        if (cleaner) status = 1;
        else if (cashier) status = 2;
        else status = engine::Random::Range(1, 3);
        if (engine::GameObject* both = slot1.Get()) both->SetActive(!cashier && !cleaner);
        SetTextSlot2();
    }
    GameController::ShowBannerAd();
}

void PanelStoreEmployee::SetTextSlot2() {
    if (engine::Text* t = txtNameSlot2.Get()) t->SetText(status == 1 ? "Cashier" : "Pet Sitter");
    if (engine::Image* icon = imgIconSlot2.Get())
        if (engine::SpritePtr s = status == 1 ? sprMale : sprFmale) icon->SetSprite(s);
}

void PanelStoreEmployee::OnClickNoThanks() {
    gameObject()->SetActive(false);
    GameController::HideBannerAd();
}

void PanelStoreEmployee::OnClickExit() { OnClickNoThanks(); }

void PanelStoreEmployee::OnClickBtnHire() { WithVideo(kVideoHire, &PanelStoreEmployee::GrantOne); }

void PanelStoreEmployee::OnClickBtnHireX2() { WithVideo(kVideoHireX2, &PanelStoreEmployee::GrantBoth); }

void PanelStoreEmployee::WithVideo(const char* placement, void (PanelStoreEmployee::*grant)()) {
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning(std::string("Greeters: no ads service for the \"") + placement + "\" video");
        return;
    }
    // The answer may come after the panel has gone, so the callback holds a Ref and tests it
    // before use.
    engine::Ref<PanelStoreEmployee> self(this);
    ads->ShowRewardedVideo(
        [self, grant](bool rewarded) {
            // Without a reward nothing is granted and the panel stays open for another try.
            if (!rewarded || !self) return;
            if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
            ((*self.Get()).*grant)();
            self->OnClickNoThanks();
        },
        {}, placement);
}

void PanelStoreEmployee::GrantOne() {
    // Reads status when the reward arrives, not when the button was tapped.
    if (status == 1) BtnStaff::HireCashier(1, 0);
    else BtnStaff::HireCleaner(0, 1);
}

void PanelStoreEmployee::GrantBoth() {
    BtnStaff::HireCashier(0, 0);
    BtnStaff::HireCleaner(1, 0);
}

} // namespace Tovanix
