#pragma once
// One slot of the catalogue's reward page. Slots 0 and 7 are the free rewards (100 money, 10
// energy) for a rewarded video, then cooling down; slots 1-6 grant money and 8-13 energy at a
// press, the amount the page lists for them.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace Tovanix {

class PanelIAP;

class SlotIAP final : public engine::Component {
    ENGINE_COMPONENT(SlotIAP)

    // The free rewards are the game's, whatever the slot's label says.
    static constexpr float kFreeMoney = 100.0f;
    static constexpr int kFreeEnergy = 10;
    static constexpr const char* kVideoFreeMoney = "FreeMoney";
    static constexpr const char* kVideoFreeEnergy = "FreeEnergy";

    int indexSlot = 0; // its place on the page
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Image> imgPanel;      // the coloured background
    engine::Ref<engine::Image> imgInfor;      // the free slots' pulsing marker: it can be claimed
    engine::Ref<engine::Image> imgIconEnergy; // shown on the energy packs
    engine::Ref<engine::Text> textMoney;
    engine::Ref<engine::Text> textMoneyFree; // the free slots' "+" label
    engine::Ref<engine::Text> txtTimer;      // the free slots' cooldown, mm:ss
    engine::Ref<engine::GameObject> objFreeADS; // the video badge of a claimable free slot
    engine::Ref<engine::Button> btnIAP;
    float timeReward = 0.0f; // the cooldown left, as shown
    engine::Ref<PanelIAP> panelIAP; // the page that lays it out

    static bool IsFreeSlot(int index);
    bool isFree() const { return IsFreeSlot(indexSlot); }

    void OnClickBtn();
    // The cooling look, and the flag stored (flushed with whatever the caller's scope holds).
    void SaveStatusBtn();
    // The claimable look.
    void ActiveBtnFree();
    void AddTime();
    void LoadTimeReward();
    void SaveTimeReward();

    void Start() override;
    void OnEnable() override;
    void Update() override;

private:
    // A watched video's reward; nothing for a slot that is already cooling down.
    void GrantFree();
    PanelIAP* page() const;
};

} // namespace Tovanix
