/*
 * Turns a tier and a random roll into a list of gift ids, shows them in the slots and hands them
 * out after a rewarded video. Each showing runs LoadDataGift, ChooseSet and FillSlots in that
 * order. The claim goes from OnClickFreeGift through the video's answer to GrantGifts, which reads
 * the slots, not listIdGift. ChooseSet raises rolls_, and an answer that carries an older number
 * is dropped.
 */
#include "game/ui/PanelGift.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/TextFormat.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "game/people/NPCGift.h"
#include "game/services/AdsController.h"
#include "game/ui/SlotGift.h"
#include "game/ui/UIInGame.h"
#include "game/world/GameController.h"
#include "game/world/MusicController.h"

#include <cmath>

namespace Tovanix {

// The bounds are inclusive. Over rolls 0 to 99, tier 0 gives set 1 on 51 values and set 0 on 49;
// tiers 1 and 2 split 25, 50, 25; tier 3 splits 50, 40, 10; tier 4 splits 30, 30, 20, 20.
int PanelGift::SetForRoll(int tier, int roll) {
    switch (tier) {
    case 0:
        return roll <= 50 ? 1 : 0;
    case 1:
    case 2:
        return roll <= 24 ? 0 : roll <= 74 ? 1 : 2;
    case 3:
        return roll <= 49 ? 0 : roll <= 89 ? 1 : 2;
    case 4:
        return roll <= 29 ? 0 : roll <= 59 ? 1 : roll <= 79 ? 2 : 3;
    default:
        return kNoSet;
    }
}

void PanelGift::Awake() {
    PopupPanel::Awake();
    if (engine::Button* b = btnBuyFree.Get()) b->onClick().AddListener([this] { OnClickFreeGift(); });
}

void PanelGift::OnEnable() { LoadDataGift(); }

void PanelGift::LoadDataGift() {
    const int tier = engine::PlayerPrefs::GetInt(kKeyTier, 0);
    const int roll = engine::Random::Range(0, 100); // drawn for any tier: the draws after it do not depend on the tier
    ChooseSet(tier, roll);
}

void PanelGift::ChooseSet(int tier, int roll) {
    rolls_ += 1;
    const int set = SetForRoll(tier, roll);
    // Tested before any lookup: a negative tier cast to size_t would index far outside the list.
    if (set == kNoSet) {
        engine::Log::Warning(engine::Str("gift: tier ", tier, " is outside 0 to ", kTiers - 1, "; the last set stays"));
    } else if (tier >= int(listDataGifts.size()) || set >= int(listDataGifts[std::size_t(tier)].dataGifts.size())) {
        const std::size_t have = tier < int(listDataGifts.size()) ? listDataGifts[std::size_t(tier)].dataGifts.size() : 0;
        engine::Log::Error(engine::Str("gift: tier ", tier, " has ", have, " gift sets, roll ", roll, " asks for set ", set,
                                       "; no gifts this time"));
        listIdGift.clear();
    } else {
        listIdGift = listDataGifts[std::size_t(tier)].dataGifts[std::size_t(set)].listIdGift;
    }
    FillSlots();
}

void PanelGift::FillSlots() {
    if (listIdGift.size() > slotGifts.size())
        engine::Log::Warning(engine::Str("gift: the set has ", listIdGift.size(), " gifts for ", slotGifts.size(),
                                         " slots; the rest are not offered"));
    bool any = false;
    for (std::size_t k = 0; k < slotGifts.size(); ++k) {
        SlotGift* slot = slotGifts[k].Get();
        if (!slot) continue;
        // Slots beyond the set are set to kNone, or they would keep gifts from an earlier, longer
        // set.
        slot->idGift = k < listIdGift.size() ? listIdGift[k] : SlotGift::kNone;
        // LoadData stands left of the || so that it runs for each slot; the other way round, slots
        // after the first shown gift would not be loaded.
        any = slot->LoadData(sprMoney, sprEnergy) || any;
    }
    if (auto* row = alignSlots.Get()) row->Align();
    // Nothing shown, nothing to watch a video for.
    if (engine::Button* b = btnBuyFree.Get()) b->SetInteractable(any);
}

void PanelGift::Update() {
    // Wrapped at 360 so the angle stays small and keeps its float precision; at 30 degrees per
    // second a turn takes 12 seconds.
    rotZ = std::fmod(rotZ + kGlowDegreesPerSecond * engine::Time::deltaTime(), 360.0f);
    if (engine::Image* glow = imgGlow.Get()) glow->transform()->SetLocalEulerAngles({0.0f, 0.0f, rotZ});
}

void PanelGift::OnClickFreeGift() {
    AdsController* ads = AdsController::instance;
    if (!ads) {
        engine::Log::Warning(engine::Str("gift: no ads service for the \"", kVideo, "\" video"));
        return;
    }
    engine::Ref<PanelGift> self(this);
    const int roll = rolls_;
    ads->ShowRewardedVideo(
        [self, roll](bool rewarded) {
            PanelGift* panel = self.Get();
            // Closed early, a popup gone or already left, or a later roll: nothing to hand out.
            if (!rewarded || !panel || !panel->gameObject()->activeInHierarchy() || panel->rolls_ != roll) return;
            panel->GrantGifts();
        },
        {}, kVideo);
}

void PanelGift::GrantGifts() {
    if (UIInGame* hud = UIInGame::ins) hud->ActiveRemoveAds(0);
    GameController* gc = GameController::ins;
    for (const auto& ref : slotGifts) {
        SlotGift* slot = ref.Get();
        if (!slot || !slot->gives() || !gc) continue;
        switch (slot->idGift) {
        case SlotGift::kEnergy:
            gc->UpdateEnergy(slot->quantity);
            break;
        case SlotGift::kMoney:
            gc->UpdateMoney(float(slot->quantity));
            break;
        // Any other id that gives something is a box of goods; a goods type without a box template
        // is passed over.
        default:
            if (int id = GameController::IdSpawnBox(slot->goodsType); id != GameController::kNoTemplate) gc->SpawnBox(id, 0);
            break;
        }
    }
    // Leaving through OnClickExit sends the visitor home after a claim too, and hides the popup,
    // so a repeated answer for this roll fails the active test.
    OnClickExit();
    if (MusicController* music = MusicController::ins) music->SetSoundInGame(music->confirmMoney);
}

void PanelGift::OnClickExit() {
    PopupPanel::OnClickExit();
    GameController* gc = GameController::ins;
    if (NPCGift* visitor = gc ? gc->npcGift.Get() : nullptr; visitor && visitor->gameObject()->activeSelf())
        visitor->ClickGoHome();
}

} // namespace Tovanix
