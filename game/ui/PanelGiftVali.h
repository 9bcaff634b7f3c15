#pragma once
// The money suitcase's popup: the suitcase's picture and sum; a rewarded video pays the sum and
// takes that suitcase away. Leaving keeps the suitcase for a later tap.
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "game/ui/PopupPanel.h"

namespace Tovanix {

class valiMoney;

class PanelGiftVali final : public PopupPanel {
    ENGINE_COMPONENT(PanelGiftVali)

    static constexpr const char* kVideo = "FreeGiftVali";

    engine::Ref<valiMoney> valiM; // the suitcase on offer
    int idVali = 0;
    engine::Ref<engine::GameObject> objIconVali1;
    engine::Ref<engine::GameObject> objIconVali2;
    int money1 = 0; // the sum of suitcase 0
    int money2 = 0; // the sum of any other
    engine::Ref<engine::Text> txtMoney;
    engine::Ref<engine::Button> btnBuy;

    // Shows the offer for `suitcase` (none: suitcase 0's look, and a claim pays nothing).
    void OpenPanel(valiMoney* suitcase);
    void OpenPanel() override { OpenPanel(nullptr); }
    void OnClickBuy();

    void Awake() override;

private:
    int sum() const { return idVali != 0 ? money2 : money1; }
    int opens_ = 0; // a video answer counts only for the opening it was asked in
};

} // namespace Tovanix
