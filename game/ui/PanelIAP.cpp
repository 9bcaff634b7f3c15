/*
 * Fills the reward page's slots from parallel lists of amounts and icons, and keeps the remove-ads
 * button in step with the stored setting. Start calls LoadData, which gives each slot present its
 * index and a reference back to the page, then dresses it as a free slot, a money pack or an
 * energy pack. Amount and Slot are range-checked lookups by that same index. Enabling the page
 * again refreshes only the remove-ads button, not the slots.
 */
#include "game/ui/PanelIAP.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Transform.h"
#include "engine/Tween.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"
#include "game/services/Config.h"
#include "game/ui/PanelRemoveADS.h"
#include "game/ui/SlotIAP.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameExtension.h"
#include "game/world/PanelShop.h"

#include <algorithm>

namespace Tovanix {

namespace {

// Both ends are included: slots 1 to 6 are money packs here and in LoadData, and a slot that is
// neither one of these nor free counts as energy.
constexpr int kMoneyPacksFirst = 1, kMoneyPacksLast = 6;

void Show(engine::GameObject* go, bool on) {
    if (go) go->SetActive(on);
}
template <class T>
void Show(const engine::Ref<T>& c, bool on) {
    if (c) c->gameObject()->SetActive(on);
}

} // namespace

std::string PanelIAP::SlotText(int slot, int amount) {
    if (slot == PanelShop::kFreeMoneySlot) return "         Free money";
    if (slot == PanelShop::kFreeEnergySlot) return "        Free energy";
    if (slot >= kMoneyPacksFirst && slot <= kMoneyPacksLast) {
        // Longer amounts further along start further left, so the figures stay beside the icon.
        std::string text = std::string(19, ' ') + "$";
        // Slot 1 drops nothing and keeps 19 blanks, slot 6 drops five and keeps 14; the dollar
        // sign at the end is never reached.
        text.erase(0, std::min<std::size_t>(std::size_t(slot - 1), text.size()));
        return text + std::to_string(amount);
    }
    return std::string(24, ' ') + std::to_string(amount);
}

// Checks the index against listMoney alone, so a slot can have an amount while its icon is
// missing. Callers must handle nullopt separately from an amount of zero.
std::optional<int> PanelIAP::Amount(int slot) const {
    if (slot < 0 || slot >= int(listMoney.size())) {
        engine::Log::Error(engine::Str("PanelIAP: slot ", slot, " has no amount (", listMoney.size(), " listed)"));
        return std::nullopt;
    }
    return listMoney[std::size_t(slot)];
}

// Null for an index out of range, and also for a listed slot whose reference is empty.
SlotIAP* PanelIAP::Slot(int slot) const {
    if (slot < 0 || slot >= int(slotIAPs.size())) return nullptr;
    return slotIAPs[std::size_t(slot)].Get();
}

void PanelIAP::Start() {
    LoadData();
    engine::Ref<PanelIAP> self(this);
    if (engine::Button* b = btnRemoveADS.Get())
        b->onClick().AddListener([self] {
            if (PanelIAP* p = self.Get()) p->OnClickRemoveADS();
        });
    // The tween starts first so that SetActiveBtnRemoveAds can stop it when ads are already
    // removed; the other way round an owned button would be left animating.
    ScaleBtnRemoveADS();
    SetActiveBtnRemoveAds();
}

void PanelIAP::OnDestroy() {
    // The tween works on the button's transform, so it is stopped before the page goes away.
    if (engine::Button* b = btnRemoveADS.Get()) engine::Tweens::KillTweensOf(b->transform());
}

void PanelIAP::OnEnable() {
    // Ads may have been removed since the page last showed.
    SetActiveBtnRemoveAds();
}

void PanelIAP::LoadData() {
    // A length mismatch is logged once for the whole page; the loop then goes by slotIAPs and
    // checks each of the other lists before indexing it.
    if (listIcon.size() != slotIAPs.size() || listMoney.size() != slotIAPs.size())
        engine::Log::Error(engine::Str("PanelIAP: ", slotIAPs.size(), " slots, ", listMoney.size(), " amounts, ",
                                       listIcon.size(), " icons; a slot without its entries is left out"));
    for (int i = 0; i < int(slotIAPs.size()); ++i) {
        SlotIAP* slot = slotIAPs[std::size_t(i)].Get();
        if (!slot) continue;
        slot->indexSlot = i;
        slot->panelIAP = engine::Ref<PanelIAP>(this);
        if (engine::Image* icon = slot->imgIcon.Get(); icon && i < int(listIcon.size())) {
            icon->SetSprite(listIcon[std::size_t(i)]);
            icon->SetNativeSize();
        }
        // Read directly instead of through Amount, which would log again for each slot past the
        // end of the list.
        const std::optional<int> amount = i < int(listMoney.size()) ? std::optional<int>(listMoney[std::size_t(i)])
                                                                     : std::nullopt;
        if (slot->isFree()) {
            // The grant is fixed; only the label comes from the list.
            const int fixed = i == PanelShop::kFreeMoneySlot ? int(SlotIAP::kFreeMoney) : SlotIAP::kFreeEnergy;
            // A free slot stays usable without a list entry: its label falls back to the fixed
            // grant.
            const int shown = amount ? *amount : fixed;
            if (slot->textMoneyFree) slot->textMoneyFree->SetText("+" + std::to_string(shown));
            Show(slot->textMoneyFree, true);
            Show(slot->textMoney, true);
            if (slot->imgIcon) slot->imgIcon->transform()->SetLocalScale(engine::Vector3(0.5f));
            // A stored 1 means the slot is cooling down, so the timer takes the place of
            // objFreeADS. A key not written yet reads as 0, which shows the slot as ready.
            if (engine::PlayerPrefs::GetInt(PanelShop::RewardFlagKey(i), 0) == 1) {
                Show(slot->objFreeADS.Get(), false);
                Show(slot->txtTimer, true);
                if (slot->btnIAP) {
                    slot->btnIAP->image()->SetSprite(spr_Gray);
                    // The button is blocked through its image, which no longer catches taps, so
                    // the ready branch has to turn the raycast target back on.
                    slot->btnIAP->image()->SetRaycastTarget(false);
                }
            } else {
                Show(slot->txtTimer, false);
                Show(slot->objFreeADS.Get(), true);
                if (slot->btnIAP) {
                    slot->btnIAP->image()->SetSprite(spr_Blue);
                    slot->btnIAP->image()->SetRaycastTarget(true);
                }
            }
            if (slot->imgPanel) slot->imgPanel->SetSprite(spr_green);
            // For the two free slots SlotText returns fixed words and ignores the number, which
            // appears in textMoneyFree instead.
            if (slot->textMoney) slot->textMoney->SetText(SlotText(i, shown));
            continue;
        }
        Show(slot->objFreeADS.Get(), false);
        Show(slot->textMoneyFree, false);
        if (!amount) {
            // A pack with nothing to grant is not offered.
            slot->gameObject()->SetActive(false);
            continue;
        }
        // Slot 3 is money and hides the energy icon; slot 8, if it is not free, is energy and
        // shows it.
        const bool money = i >= kMoneyPacksFirst && i <= kMoneyPacksLast;
        Show(slot->imgIconEnergy, !money);
        if (slot->textMoney) slot->textMoney->SetText(SlotText(i, *amount));
        if (slot->imgPanel) slot->imgPanel->SetSprite(money ? spr_purple : spr_orange);
    }
}

void PanelIAP::ScaleBtnRemoveADS() {
    if (engine::Button* b = btnRemoveADS.Get()) GameExtension::DoScaleObj(b->transform(), 1.0f, 0.95f, 1.0f);
}

void PanelIAP::SetActiveBtnRemoveAds() {
    engine::Button* b = btnRemoveADS.Get();
    if (!b || !Config::GetRemoveAd()) return;
    b->SetInteractable(false);
    // A still button says it is done with.
    engine::Tweens::KillTweensOf(b->transform());
    // Reset only after the tween is killed, because the kill can leave the button partway through
    // its scaling and a live tween would overwrite this value.
    b->transform()->SetLocalScale(engine::Vector3(1.0f));
    // GetChild(0) needs a child, so a button without one is disabled but gets no label.
    if (b->transform()->childCount() == 0) return;
    if (auto* label = b->transform()->GetChild(0)->gameObject()->GetComponent<engine::Text>()) label->SetText(kOwned);
}

void PanelIAP::OnClickRemoveADS() {
    if (Config::GetRemoveAd()) return;
    UIInGame* hud = UIInGame::ins;
    // A missing HUD and a HUD without the offer end in the same warning.
    PanelRemoveADS* offer = hud ? hud->panelRemoveADS.Get() : nullptr;
    if (!offer) {
        engine::Log::Warning("PanelIAP: no remove-ads offer to open");
        return;
    }
    offer->OpenPanel();
}

} // namespace Tovanix
