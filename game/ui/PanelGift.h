#pragma once
// The gift visitor's popup. Each time it is shown it rolls a gift set from the day's gift tier
// ("IdGift") and fills its slots; a rewarded video hands out every gift shown. Claiming or
// leaving sends the visitor on its way.
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "game/ui/ListDataGift.h"
#include "game/ui/PopupPanel.h"
#include "game/Utilities/Components/HorizontalAlignmentUI.h"

#include <string>
#include <vector>

namespace Tovanix {

class SlotGift;

class PanelGift final : public PopupPanel {
    ENGINE_COMPONENT(PanelGift)

    static constexpr const char* kKeyTier = "IdGift";
    static constexpr const char* kVideo = "FreeGift";
    static constexpr int kTiers = 5;
    static constexpr int kNoSet = -1;
    static constexpr float kGlowDegreesPerSecond = 30.0f;

    engine::Ref<engine::Image> imgGlow; // turns behind the gifts
    engine::Ref<engine::Button> btnBuyFree;
    std::string sprMoney;  // icon of a money gift
    std::string sprEnergy; // icon of an energy gift
    std::vector<ListDataGift> listDataGifts; // by tier
    std::vector<int> listIdGift;             // the set shown
    std::vector<engine::Ref<SlotGift>> slotGifts;
    engine::Ref<Utilities::Components::HorizontalAlignmentUI> alignSlots; // centres the slots shown
    float rotZ = 0.0f; // the glow's angle, degrees
    int idGift = 0;    // not used

    // Which set of a tier a roll in [0, 100) gives; kNoSet for a tier outside 0 to 4.
    static int SetForRoll(int tier, int roll);

    // Rolls the set for the stored tier and fills the slots (every time the popup is shown).
    void LoadDataGift();
    // The same for a given tier and roll. A tier outside 0 to 4 keeps the set shown last; a set
    // the data lacks shows no gifts.
    void ChooseSet(int tier, int roll);
    // The claim: a rewarded video, then every gift shown.
    void OnClickFreeGift();
    // Sends the visitor home and hides the popup.
    void OnClickExit() override;

    void Awake() override;
    void OnEnable() override;
    void Update() override;

private:
    void FillSlots();
    void GrantGifts();

    int rolls_ = 0; // a video answer counts only for the roll it was asked for
};

} // namespace Tovanix
